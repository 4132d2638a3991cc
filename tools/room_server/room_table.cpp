/*
 * Runs game after game for one connected player against computer players, with a timer thread for
 * what happens later. After Start the cycle is BeginReadyRound, MarkReady, StartGame, ScheduleTurn
 * for the turns, Settle and ChangeComputers, each step leading to the next by a call or a delayed
 * task. Run executes those tasks with lock_ held, and Start, OnPlayerMessage and OnPlayerGone take
 * the same lock, so the helpers they call expect it held and must not lock it again.
 */
#include "tools/room_server/room_table.h"

#include <utility>

#include "tools/room_server/computer_player.h"

namespace rp = room_protocol;
using show_hand::Action;
using show_hand::kSeats;

namespace {

struct Computer {
  const char* name;
  bool male;
};

const Computer kComputers[] = {
    {"电脑小明", true}, {"电脑阿芳", false}, {"电脑老王", true},
    {"电脑小丽", false}, {"电脑大刘", true}, {"电脑阿珍", false},
};
constexpr std::uint64_t kComputerIdBase = 900000;

std::uint64_t FreshSeed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) | device();
}

}  // namespace

// options_ is declared ahead of own_, game_ and random_, which are built from it. The thread
// starts last, when the members Run uses are ready. own_ must be 0 to 3, as it indexes seats_.
RoomTable::RoomTable(TableLink* link, TableOptions options, rp::Player player)
    : link_(link), options_(std::move(options)), own_(options_.seat), game_(options_.rules),
      random_(options_.seed != 0 ? options_.seed : FreshSeed()) {
  player.seat = static_cast<std::int16_t>(own_);
  player.wealth = options_.startingChips;
  seats_[own_] = Occupant{player, false, false};
  thread_ = std::thread(&RoomTable::Run, this);
}

RoomTable::~RoomTable() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RoomTable::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!stop_) {
    if (tasks_.empty()) {
      wake_.wait(guard);
      continue;
    }
    auto first = tasks_.begin();
    Clock::time_point due = first->first;  // a copy: the task may go while we wait
    if (Clock::now() < due) {
      wake_.wait_until(guard, due);
      continue;
    }
    // Moved out and erased first, as the task itself may change tasks_ through After.
    std::function<void()> task = std::move(first->second);
    tasks_.erase(first);
    if (!gone_) task();
  }
}

// The caller holds lock_. The wake-up makes Run look again, since the new task may be due before
// the one it waits for.
void RoomTable::After(int ms, std::function<void()> task) {
  tasks_.emplace(Clock::now() + std::chrono::milliseconds(ms), std::move(task));
  wake_.notify_all();
}

void RoomTable::SendLine(const std::string& text) { link_->SendPacket(rp::kSystemMessage, rp::SystemMessage(text)); }

void RoomTable::Start() {
  std::lock_guard<std::mutex> guard(lock_);
  Send(rp::kTableInfo, rp::TableInfo(options_.tableNumber));
  Send(rp::kFloodLimits, rp::FloodLimits(options_.chatInterval, options_.emoteInterval));
  for (const auto& [kind, url] : options_.webUrls) Send(rp::kWebUrl, rp::WebUrl(kind, url));
  // The player's own entry first: the others' seats are placed relative to it.
  Enter(own_);
  // Seats are filled onward from the player's and wrap round: own seat 2 with three computers
  // gives 3, 0, 1. The bound k < kSeats keeps them off the player's own seat.
  for (int k = 1; k <= options_.computers && k < kSeats; ++k) SeatComputer((own_ + k) % kSeats);
  Send(show_hand::kMsgTableInfo, wire::Writer().U8(kSeats).Zeros(16).Take());
  SendLine("欢迎来到本地梭哈房间");
  BeginReadyRound();
}

void RoomTable::Enter(int seat) { Send(rp::kPlayerEnter, rp::UserInfo(seats_[seat]->player)); }

void RoomTable::SeatComputer(int seat) {
  // nextComputer_ only grows, so newcomers get fresh ids while the names go round the six entries:
  // the seventh gets id 900006 and the first name again.
  const Computer& who = kComputers[nextComputer_ % std::size(kComputers)];
  rp::Player player;
  player.id = kComputerIdBase + static_cast<std::uint64_t>(nextComputer_++);
  player.name = who.name;
  player.male = who.male;
  player.seat = static_cast<std::int16_t>(seat);
  player.wealth = options_.startingChips;
  seats_[seat] = Occupant{player, true, false};
  Enter(seat);
  link_->Report("seat " + std::to_string(seat) + ": computer player " + std::to_string(player.id) + " entered");
}

void RoomTable::BeginReadyRound() {
  for (auto& occupant : seats_) {
    if (occupant) occupant->ready = false;
  }
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s] || !seats_[s]->computer) continue;
    std::uint64_t id = seats_[s]->player.id;
    // With readyDelayMs 1000 this is 200 plus 0 to 500, so 200 to 700 ms, ahead of the countdown
    // at 1000. The + 1 keeps the divisor above zero when the delay is 0.
    int delay = options_.readyDelayMs / 5 + static_cast<int>(random_() % (options_.readyDelayMs / 2 + 1));
    After(delay, [this, s, id] {
      if (seats_[s] && seats_[s]->player.id == id) MarkReady(s);
    });
  }
  After(options_.readyDelayMs, [this] {
    // When all are ready by 300 ms, the game starts at 800, and the start prompt must not follow
    // it.
    if (game_.running()) return;
    Send(show_hand::kMsgCanStart, {0});
    Send(rp::kShowStart, rp::ShowStart());
    Send(rp::kStartCountdown, rp::StartCountdown(static_cast<std::uint8_t>(own_), options_.countdownSeconds));
    countdownEnds_ = Clock::now() + std::chrono::seconds(options_.countdownSeconds);
  });
}

void RoomTable::MarkReady(int seat) {
  // A repeated ready is dropped, or it would be announced again and could schedule a second start.
  if (game_.running() || !seats_[seat] || seats_[seat]->ready) return;
  seats_[seat]->ready = true;
  if (seat == own_) countdownEnds_ = {};
  Send(rp::kPlayerReady, rp::PlayerReady(seats_[seat]->player.id));
  int present = 0;
  for (const auto& occupant : seats_) {
    if (!occupant) continue;
    if (!occupant->ready) return;
    ++present;
  }
  if (present >= 2) After(options_.readyDelayMs / 2, [this] { StartGame(); });
}

void RoomTable::StartGame() {
  std::array<std::optional<std::int64_t>, kSeats> chips;
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s]) continue;
    // Someone may have sat down since this start was scheduled; the newcomer's own MarkReady then
    // leads to another.
    if (!seats_[s]->ready || game_.running()) return;
    chips[s] = seats_[s]->player.wealth;
  }
  // A fixed seed of 100 gives the games seeds 100, 101, 102 and so on, so they differ within a run
  // yet repeat in the next.
  std::uint64_t seed = options_.seed != 0 ? options_.seed + static_cast<std::uint64_t>(games_) : FreshSeed();
  ++games_;
  link_->Report("game " + std::to_string(games_) + ": seed " + std::to_string(seed));
  Send(rp::kGameStarted, rp::Flag(1));
  if (!game_.Start(chips, seed)) {
    link_->Report("game " + std::to_string(games_) + ": fewer than two players with chips");
    // Takes back the started flag sent above.
    Send(rp::kPlayingFlag, rp::Flag(0));
    After(options_.nextGameDelayMs, [this] { ChangeComputers(); });
    return;
  }
  Flush();
  ScheduleTurn();
}

// A negative toSeat addresses the whole table. Messages for a computer's seat are dropped, since
// only the player has a connection.
void RoomTable::Flush() {
  for (show_hand::Outgoing& out : game_.TakeOutbox()) {
    if (out.toSeat < 0 || out.toSeat == own_) Send(out.id, out.body);
  }
}

void RoomTable::ScheduleTurn() {
  // The clock of the turn before lapses, also when this action ended the game: else it would
  // end it again.
  const int serial = ++turnSerial_;
  if (!game_.running()) {
    Settle();
    return;
  }
  link_->Report("game " + std::to_string(games_) + ": turn of seat " + std::to_string(game_.turn()) + ", actions " +
                std::to_string(game_.AllowedActions(game_.turn())));
  if (seats_[game_.turn()]->computer) {
    After(options_.actDelayMs, [this, serial] { ComputerTurn(serial); });
    return;
  }
  // One second more than the rules allow, so 30 seconds become 31000 ms. If the player acts first,
  // turnSerial_ has moved on, say from 5 to 6, and this task does nothing.
  After(static_cast<int>(options_.rules.turnSeconds) * 1000 + 1000, [this, serial] {
    if (serial != turnSerial_) return;
    link_->Report("seat " + std::to_string(own_) + ": turn timed out");
    game_.ActOnTimeOut();
    Flush();
    ScheduleTurn();
  });
}

void RoomTable::ComputerTurn(int serial) {
  if (serial != turnSerial_ || !game_.running()) return;
  int seat = game_.turn();
  if (random_() % 10 == 0) Send(show_hand::kMsgPeek, {static_cast<std::uint8_t>(seat), 4, 0});
  show_hand::Choice choice = show_hand::ChooseAction(game_, seat, random_);
  // Giving up stands in for a refused choice, so that the game does not stay at this turn.
  if (!game_.Act(seat, choice.action, choice.level)) game_.Act(seat, show_hand::kGiveUp);
  Flush();
  ScheduleTurn();
}

// Needs a finished game, as it dereferences the settlement. Scores are changes: a losing seat with
// 10000 and a score of -300 ends with 9700 and one more loss. Seats outside the game keep their
// record.
void RoomTable::Settle() {
  const show_hand::Settlement& result = *game_.settlement();
  std::string line = "game " + std::to_string(games_) + ": winner seat " + std::to_string(result.winner) + ", scores";
  for (int s = 0; s < kSeats; ++s) {
    line += " " + std::to_string(result.scores[s]);
    if (!seats_[s] || !game_.InGame(s)) continue;
    rp::Player& player = seats_[s]->player;
    player.wealth += result.scores[s];
    ++(s == result.winner ? player.wins : player.losses);
  }
  link_->Report(line);
  Send(rp::kPlayingFlag, rp::Flag(0));
  // As a room server does, every seated player's record comes again with the settled wealth
  // and results, so the player list follows them.
  std::string wealth = "game " + std::to_string(games_) + ": wealth";
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s]) continue;
    Enter(s);
    wealth += " " + std::to_string(seats_[s]->player.id) + "=" + std::to_string(seats_[s]->player.wealth);
  }
  link_->Report(wealth);
  After(options_.nextGameDelayMs, [this] { ChangeComputers(); });
}

// Broke computer players leave, and now and then one leaves anyway; a new one takes the seat.
void RoomTable::ChangeComputers() {
  std::int64_t least = options_.rules.base * 10;
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s] || !seats_[s]->computer) continue;
    // With a base of 10 the floor is 100 chips. Only those at or above it draw from random_, and
    // one in eight of them leaves.
    if (seats_[s]->player.wealth >= least && random_() % 8 != 0) continue;
    Send(rp::kPlayerLeave, rp::PlayerLeave(seats_[s]->player.id));
    link_->Report("seat " + std::to_string(s) + ": computer player " + std::to_string(seats_[s]->player.id) + " left");
    seats_[s].reset();
    After(options_.readyDelayMs, [this, s] {
      if (seats_[s] || game_.running()) return;
      SeatComputer(s);
      After(options_.readyDelayMs / 2, [this, s] { MarkReady(s); });
    });
  }
  rp::Player& own = seats_[own_]->player;
  // The player is topped up instead of replaced, and Enter sends the new wealth.
  if (own.wealth < least) {
    own.wealth = options_.startingChips;
    Enter(own_);
    SendLine("你的筹码已补足");
  }
  BeginReadyRound();
}

void RoomTable::OnPlayerMessage(std::uint16_t id, const wire::Bytes& body) {
  std::lock_guard<std::mutex> guard(lock_);
  if (gone_) return;
  switch (id) {
    case rp::kChat:
      OnChat(body);
      break;
    case rp::kPlayerReady:
      if (body.size() == rp::kReadySize && rp::IdOf(body) == seats_[own_]->player.id) MarkReady(own_);
      break;
    case rp::kEmote:
      OnEmote(body);
      break;
    case show_hand::kMsgAction:
      OnAction(body);
      break;
    case show_hand::kMsgPeek:
      OnPeek(body);
      break;
    case show_hand::kMsgRelinkRequest:
      game_.Relink(own_);
      Flush();
      break;
    default:
      link_->Report("message " + std::to_string(id) + " ignored");
      break;
  }
}

void RoomTable::OnChat(const wire::Bytes& body) {
  if (body.size() != rp::kChatSize) return;
  Clock::time_point now = Clock::now();
  if (options_.chatInterval > 0 && lastChat_ != Clock::time_point{} &&
      now - lastChat_ < std::chrono::seconds(options_.chatInterval)) {
    link_->Report("chat refused: faster than one line in " + std::to_string(options_.chatInterval) + " s");
    return;
  }
  lastChat_ = now;
  const rp::Player& own = seats_[own_]->player;
  Send(rp::kChat, rp::Chat(own.member ? rp::kMemberColour : rp::kPlainColour, own.name + ": ", rp::ChatText(body)));
}

void RoomTable::OnEmote(wire::Bytes body) {
  if (body.size() != rp::kEmoteSize) return;
  body[1] = static_cast<std::uint8_t>(own_ + 1);  // the server names the sender's seat
  Send(rp::kEmote, body);
}

void RoomTable::OnAction(const wire::Bytes& body) {
  if (body.size() != 6) return;
  wire::Reader in(body);
  auto action = static_cast<Action>(in.U8());
  in.U8();
  std::uint32_t amount = in.U32();
  int level = 0;
  if (action == show_hand::kRaise) {
    const auto& m = options_.rules.multipliers;
    // The client names a raise by its amount, while Act takes a level: an amount equal to the
    // second multiplier gives level 1. Without a match, Act gets -1.
    level = -1;
    for (int k = 0; k < 3 && level < 0; ++k) {
      if (m[static_cast<std::size_t>(k)] == amount) level = k;
    }
  }
  if (!game_.Act(own_, action, level)) {
    link_->Report("action " + std::to_string(action) + " refused");
    return;
  }
  Flush();
  ScheduleTurn();
}

void RoomTable::OnPeek(const wire::Bytes& body) {
  if (body.size() == 3 && body[2] == 0) Send(show_hand::kMsgPeek, {static_cast<std::uint8_t>(own_), 4, 0});
}

void RoomTable::OnPlayerGone() {
  std::lock_guard<std::mutex> guard(lock_);
  if (gone_) return;
  gone_ = true;
  // The client ends itself when its start countdown runs out; its clock started a little later.
  if (countdownEnds_ != Clock::time_point{} && Clock::now() + std::chrono::seconds(2) >= countdownEnds_) {
    link_->Report("seat " + std::to_string(own_) + ": the start countdown of " +
                  std::to_string(options_.countdownSeconds) + " s ran out before the player pressed start");
  }
  if (game_.running()) {
    std::int64_t loss = game_.Leave(own_);
    link_->Report("seat " + std::to_string(own_) + ": left during the game, losing " + std::to_string(loss));
  }
  // Nobody is left to receive the outbox, and dropping the tasks ends the cycle; the thread itself
  // waits on for the destructor.
  game_.TakeOutbox();
  tasks_.clear();
}

/*
 * Plays a game of show hand as a state machine without threads or timers of its own. Start takes
 * the antes and deals; an accepted action goes through AfterAction, which passes the turn, closes
 * the round or finishes the game. Messages collect in outbox_ until the caller fetches them. After
 * a finish running_ is false and settlement_ holds the result. Index 1 of a seat's cards is the
 * hole card, and dealing, hiding and ranking the showing all rely on that.
 */
#include "tools/room_server/show_hand_game.h"

#include <algorithm>

namespace show_hand {

using wire::Writer;

bool Game::Start(const std::array<std::optional<std::int64_t>, kSeats>& chips, std::uint64_t seed) {
  int players = 0;
  std::int64_t cap = 0;
  for (const auto& c : chips) {
    // A stack below the base sits out and does not lower the cap: with a base of 10, stacks of 5,
    // 800 and 10000 give a cap of 800.
    if (!c || *c < rules_.base) continue;
    cap = players == 0 ? *c : std::min(cap, *c);
    ++players;
  }
  if (players < 2) return false;
  // Everyone can cover every bet up to the smallest stack, so there are never side pots.
  cap_ = cap;
  deck_.emplace(seed);
  settlement_.reset();
  running_ = true;
  raises_ = 0;
  for (int s = 0; s < kSeats; ++s) {
    seats_[s] = SeatState{};
    seats_[s].inGame = chips[s] && *chips[s] >= rules_.base;
  }
  Send(-1, kMsgInitGame, {0});
  Writer options;
  options.U8(0).U8(rules_.multipliers[0]).U8(rules_.multipliers[1]).U8(rules_.multipliers[2]).U32(rules_.base);
  Send(-1, kMsgRaiseOptions, options.Take());
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s].inGame) continue;
    // The ante goes into committed but not into roundBet, so nobody has anything to follow when
    // the first round opens.
    Put(s, rules_.base);
    SendAction(kToPot, s, rules_.base);
  }
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s].inGame) continue;
    Card hole = deck_->Draw();
    Card up = deck_->Draw();
    seats_[s].cards = {up, hole};
  }
  SendDeal();
  turn_ = FirstToAct();
  if (turn_ < 0) {  // the antes took every stack: nobody is left to bet
    // Start returns true here although the game is already over, so the caller has to check
    // whether it is still running.
    RunOutAndShow();
    return true;
  }
  SendTurn();
  return true;
}

bool Game::CanAct(int seat) const {
  const SeatState& s = seats_[seat];
  return s.inGame && !s.folded && !s.allIn;
}

// All-in seats count here, as they still compete for the pot.
int Game::Active() const {
  return static_cast<int>(std::count_if(seats_.begin(), seats_.end(),
                                        [](const SeatState& s) { return s.inGame && !s.folded; }));
}

// A folded seat's bet still counts, so a player who leaves does not lower what the others must
// match.
std::int64_t Game::MaxRoundBet() const {
  std::int64_t most = 0;
  for (const SeatState& s : seats_) {
    if (s.inGame) most = std::max(most, s.roundBet);
  }
  return most;
}

std::int64_t Game::ToFollow(int seat) const { return MaxRoundBet() - seats_[seat].roundBet; }

bool Game::SomeoneAllIn() const {
  return std::any_of(seats_.begin(), seats_.end(), [](const SeatState& s) { return s.inGame && !s.folded && s.allIn; });
}

std::uint32_t Game::AllowedActions(int seat) const {
  if (!running_ || seat != turn_ || !CanAct(seat)) return 0;
  // After an all-in the others can only go all-in themselves or give up.
  if (SomeoneAllIn()) return kCanGiveUp | kCanAllIn;
  std::uint32_t flags = kCanGiveUp | kCanFollow | kCanAllIn;
  if (raises_ < rules_.raisesPerRound && Remaining(seat) > ToFollow(seat)) flags |= kCanRaise;
  return flags;
}

void Game::Put(int seat, std::int64_t amount) {
  SeatState& s = seats_[seat];
  s.committed += amount;
  if (Remaining(seat) <= 0) s.allIn = true;
}

bool Game::Act(int seat, Action action, int level) {
  // Indexed by action, so the range check must come before the lookup. The 0 for kToPot makes Act
  // refuse it; Start announces the antes with it.
  static constexpr std::uint32_t kNeeds[] = {kCanGiveUp, kCanFollow, kCanRaise, kCanAllIn, 0};
  if (action > kToPot || (action == kRaise && (level < 0 || level > 2))) return false;
  std::uint32_t allowed = AllowedActions(seat);
  if ((allowed & kNeeds[action]) == 0) return false;
  SeatState& s = seats_[seat];
  std::int64_t amount = 0;
  if (action == kGiveUp) {
    s.folded = true;
  } else if (action == kFollow) {
    amount = std::min(ToFollow(seat), Remaining(seat));
  } else if (action == kRaise) {
    // With a base of 10, a multiplier of 5, a highest bet of 20 and an own bet of 10, the target
    // is 70 and the seat adds 60, or whatever it has left if that is less.
    std::int64_t target = MaxRoundBet() + rules_.multipliers[static_cast<std::size_t>(level)] * rules_.base;
    amount = std::min(target - s.roundBet, Remaining(seat));
    ++raises_;
  } else {
    amount = Remaining(seat);
  }
  if (action == kRaise || action == kAllIn) {
    // The other seats must answer a raise or an all-in, so their marks are cleared. The actor's
    // own mark goes too and is set again below, before AfterAction looks for the next seat.
    for (SeatState& other : seats_) other.acted = false;
  }
  s.roundBet += amount;
  Put(seat, amount);
  s.acted = true;
  SendAction(action, seat, amount);
  AfterAction(seat);
  return true;
}

void Game::ActOnTimeOut() {
  if (turn() < 0) return;
  int seat = turn_;
  // Passing costs nothing when there is no bet to follow. With a bet open, or after an all-in, the
  // seat gives up.
  if (ToFollow(seat) == 0 && (AllowedActions(seat) & kCanFollow) != 0) {
    Act(seat, kFollow);
  } else {
    Act(seat, kGiveUp);
  }
}

std::int64_t Game::Leave(int seat) {
  if (!running_ || !InGame(seat)) return 0;
  SeatState& s = seats_[seat];
  if (!s.folded) {
    s.folded = true;
    // If another seat has the turn and at least two players remain, the turn stays where it is.
    if (seat == turn_ || Active() == 1) AfterAction(seat);
  }
  return s.committed;
}

void Game::Relink(int seat) {
  if (!running_ || !InGame(seat)) return;
  const std::vector<Card>& cards = seats_[seat].cards;
  Writer first;
  std::size_t n = std::min<std::size_t>(cards.size(), 3);
  // A card message has three places, so five cards go out as three and then two, with 0 in the
  // unused places.
  first.U8(kCardsRelink).U8(seat).U8(n);
  for (std::size_t i = 0; i < 3; ++i) first.U8(i < n ? cards[i] : 0);
  Send(seat, kMsgCards, first.Take());
  if (cards.size() > 3) {
    Writer rest;
    rest.U8(kCardsDeal).U8(seat).U8(cards.size() - 3);
    for (std::size_t i = 3; i < 6; ++i) rest.U8(i < cards.size() ? cards[i] : 0);
    Send(seat, kMsgCards, rest.Take());
  }
}

void Game::Send(int toSeat, std::uint16_t id, wire::Bytes body) { outbox_.push_back({toSeat, id, std::move(body)}); }

void Game::SendAction(Action action, int seat, std::int64_t amount) {
  Writer body;
  body.U8(action).U8(seat).U32(static_cast<std::uint64_t>(amount));
  Send(-1, kMsgAction, body.Take());
}

void Game::SendDeal() {
  // Each player sees their own hole card; the others' travel as backs (0).
  for (int viewer = 0; viewer < kSeats; ++viewer) {
    if (!seats_[viewer].inGame) continue;
    Writer body;
    body.U8(0).U8(4);
    for (const SeatState& s : seats_) body.U8(s.cards.size());
    for (int s = 0; s < kSeats; ++s) {
      const std::vector<Card>& cards = seats_[s].cards;
      for (std::size_t i = 0; i < 3; ++i) {
        Card c = i < cards.size() ? cards[i] : 0;
        body.U8(i == 1 && s != viewer ? 0 : c);
      }
    }
    for (const SeatState& s : seats_) body.U32(static_cast<std::uint64_t>(s.committed - s.roundBet));
    for (const SeatState& s : seats_) body.U32(static_cast<std::uint64_t>(s.roundBet));
    Send(viewer, kMsgDeal, body.Take());
  }
}

// turn_ must be set first, since AllowedActions returns 0 for a seat that does not have the turn.
void Game::SendTurn() {
  Writer body;
  body.U8(turn_).U32(rules_.turnSeconds).U32(AllowedActions(turn_));
  Send(-1, kMsgTurn, body.Take());
}

void Game::DealUpCards() {
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s].inGame || seats_[s].folded) continue;
    Card c = deck_->Draw();
    seats_[s].cards.push_back(c);
    Writer body;
    body.U8(kCardsDeal).U8(s).U8(1).U8(c).U8(0).U8(0);
    Send(-1, kMsgCards, body.Take());
  }
}

// The best showing (every card but the hole card) opens each round.
int Game::FirstToAct() const {
  int best = -1;
  HandValue bestValue;
  for (int s = 0; s < kSeats; ++s) {
    if (!CanAct(s)) continue;
    std::vector<Card> shown = seats_[s].cards;
    if (shown.size() > 1) shown.erase(shown.begin() + 1);
    HandValue value = RankHand(shown);
    if (best < 0 || value > bestValue) {
      best = s;
      bestValue = value;
    }
  }
  return best;
}

// Searches round the table from the seat after the given one, which itself comes last. A seat is
// due if its acted mark is clear or its bet is below the highest; -1 means the round is complete.
int Game::NextToAct(int after) const {
  std::int64_t most = MaxRoundBet();
  for (int step = 1; step <= kSeats; ++step) {
    int s = (after + step) % kSeats;
    if (CanAct(s) && (!seats_[s].acted || seats_[s].roundBet < most)) return s;
  }
  return -1;
}

void Game::AfterAction(int seat) {
  // The last player left wins without showing cards. Finish does not touch the fold marks, so the
  // loop calls it once.
  if (Active() == 1) {
    Send(-1, kMsgRoundEnd, {0});
    for (int s = 0; s < kSeats; ++s) {
      if (seats_[s].inGame && !seats_[s].folded) Finish(s);
    }
    return;
  }
  turn_ = NextToAct(seat);
  if (turn_ < 0) {
    EndRound();
  } else {
    SendTurn();
  }
}

void Game::EndRound() {
  Send(-1, kMsgRoundEnd, {0});
  for (SeatState& s : seats_) {
    s.roundBet = 0;
    s.acted = false;
  }
  raises_ = 0;
  bool anyCanAct = false;
  std::size_t cards = 0;
  for (int s = 0; s < kSeats; ++s) {
    anyCanAct = anyCanAct || CanAct(s);
    // The remaining players hold equally many cards, so the count of any one of them will do.
    if (seats_[s].inGame && !seats_[s].folded) cards = seats_[s].cards.size();
  }
  // Betting takes place at 2, 3, 4 and 5 cards. After the last round, or once the remaining
  // players are all-in, just the showdown is left.
  if (cards >= 5 || !anyCanAct) {
    RunOutAndShow();
    return;
  }
  DealUpCards();
  turn_ = FirstToAct();
  SendTurn();
}

// Players who are all-in at two cards get three more each here. Four hands of five take 20 of the
// 52 cards, so the deck does not run out.
void Game::RunOutAndShow() {
  bool more = true;
  while (more) {
    more = false;
    for (const SeatState& s : seats_) more = more || (s.inGame && !s.folded && s.cards.size() < 5);
    if (more) DealUpCards();
  }
  Reveal();
  int best = -1;
  HandValue bestValue;
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s].inGame || seats_[s].folded) continue;
    HandValue value = RankHand(seats_[s].cards);
    if (best < 0 || value > bestValue) {
      best = s;
      bestValue = value;
    }
  }
  Finish(best);
}

void Game::Reveal() {
  for (int s = 0; s < kSeats; ++s) {
    const std::vector<Card>& cards = seats_[s].cards;
    if (!seats_[s].inGame || seats_[s].folded) continue;
    Writer first;
    first.U8(kCardsUpdate).U8(s).U8(std::min<std::size_t>(cards.size(), 3));
    for (std::size_t i = 0; i < 3; ++i) first.U8(i < cards.size() ? cards[i] : 0);
    Send(-1, kMsgCards, first.Take());
    if (cards.size() <= 3) continue;
    Writer rest;
    rest.U8(kCardsDeal).U8(s).U8(cards.size() - 3);
    for (std::size_t i = 3; i < 6; ++i) rest.U8(i < cards.size() ? cards[i] : 0);
    Send(-1, kMsgCards, rest.Take());
  }
  Send(-1, kMsgPeek, {0, 4, 1});
}

void Game::Finish(int winner) {
  Settlement result;
  result.winner = winner;
  std::int64_t pot = 0;
  for (const SeatState& s : seats_) pot += s.committed;
  for (int s = 0; s < kSeats; ++s) {
    // Stakes of 100, 300 and 300 make a pot of 700; if the second player wins, the scores are
    // -100, +400 and -300, which add up to 0.
    if (seats_[s].inGame) result.scores[s] = s == winner ? pot - seats_[s].committed : -seats_[s].committed;
  }
  Writer body;
  body.U8(winner < 0 ? 4 : winner);
  // Losses travel in two's complement: -100 goes out as 4294967196.
  for (std::int64_t score : result.scores) body.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(score)));
  body.Zeros(16);
  Send(-1, kMsgEndGame, body.Take());
  settlement_ = result;
  running_ = false;
  turn_ = -1;
}

}  // namespace show_hand

// A thousand whole show-hand games on one table in the program's window (the skin the build
// made), the game messages made by the local room server's own game code and the own seat's
// actions sent through the table's buttons' send path; the table's system lines go to a real
// chat view beside it, written, scrolled and drawn as the room frame does. Target: after the
// first 50 games nothing grows any more. The counters report the growth from game 50 to game
// 1000: resident memory (rss_growth_kb, under 1024), handles in the engine's pools, controls in
// the window's tree plus pooled card and chip sprites, and running game timers (each 0), with
// the chat lines written meanwhile. The sprites move between the tree and the pools with the
// amounts on the table, so the sprite count is reported at game 1000 and as highest counts:
// after game 50 against the first 50 games (the pools still reach their high-water mark for
// the largest pots of a long run, some tens of sprites), and in games 501-1000 against all
// before (0: the mark is reached; a pool that kept growing would show here).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/table_window.h"
#include "engine/handle_pool.h"
#include "engine/painter.h"
#include "game/card_sprite.h"
#include "game/chip_pool.h"
#include "game/table/game_table.h"
#include "room/frame/game_frame.h"
#include "tests/room/recording_frame_services.h"
#include "tools/room_server/computer_player.h"
#include "tools/room_server/show_hand_game.h"
#include "ui/html_text.h"
#include "ui/rich_view.h"

namespace {

constexpr int kGames = 1000;
constexpr int kSettled = 50;  // games after which nothing may grow
constexpr int kOwnSeat = 0;
constexpr std::int64_t kStartingChips = 10000;
// The chat view about where the room frame puts it beside the table, and the most text of a
// line the frame gives it (its fragment holds 1023 bytes, 29 of them the FONT element).
constexpr int kChatX = 797, kChatY = 183, kChatWidth = 222, kChatHeight = 480;
constexpr std::size_t kMaxChatLineBytes = 1023 - 29;

// The frame of a seated game: four players, the running game timers kept as the frame keeps
// them, the last game message the table sent, system lines in the chat view as the frame
// writes them. The call log is not kept (it would grow).
class Frame : public roomtest::RecordingFrameServices {
 public:
  std::array<SeatRecord, 4> seats{};
  std::map<std::uint32_t, std::uint32_t> timers;
  std::uint16_t sentId = 0;
  std::vector<std::uint8_t> sent;

  SeatRecord* GetPlayerBySeat(std::uint8_t seat) override { return seat < 4 ? &seats[seat] : nullptr; }
  SeatRecord* GetPlayerByLocalSeat(std::uint8_t local) override { return GetPlayerBySeat(local); }
  std::uint32_t GetPlayerCount() override { return 4; }
  std::uint8_t GetSeatCount() override { return 4; }
  std::uint32_t IsPlaying() override { return playing; }
  void SetPlaying(std::uint32_t v) override { playing = v; }
  std::int32_t SetGameTimer(std::uint32_t id, std::uint32_t seconds) override {
    if (seconds == 0) {
      timers.erase(id);
    } else {
      timers[id] = seconds;
    }
    return 1;
  }
  bool AddSystemMessage(const char* text, std::uint32_t kind) override {
    if (text == nullptr) return false;
    std::string escaped = EscapeHtmlText(text, kMaxChatLineBytes);
    if (chat == nullptr || escaped.empty()) return true;
    chat->AppendText(escaped.c_str(), SystemLineColour(kind));
    chat->AppendBreak();
    chat->ScrollToEnd();
    ++chatLines;
    return true;
  }
  void SendGameMsg(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override {
    sentId = id;
    sent.assign(data, data + length);
  }
  std::uint32_t playing = 0;
  uiRichView* chat = nullptr;
  std::size_t chatLines = 0;
};

// The chat view in the window's tree (which owns it); null when it could not be made.
uiRichView* AddChatView(uiRoot* root) {
  auto* chat = new uiRichView();
  if (!chat->Create("文本视图", kChatWidth, kChatHeight, nullptr, 0) || !root->AddChild(chat, kChatX, kChatY) ||
      chat->GetView() == nullptr) {
    delete chat;
    return nullptr;
  }
  return chat;
}

// A chip's whole flight in updates, then one frame drawn as the loop draws it, the chat view
// over it.
void FlyAndDraw(uiRoot* root, const Frame& frame) {
  for (int i = 0; i <= kChipFlightSteps; ++i) root->UpdateTree(1.0f / 30.0f);
  Painter* painter = root->GetPainter();
  painter->BeginScene(0);
  root->Render();
  painter->EndScene(1);
  frame.chat->GetView()->GetBrowser()->Paint();
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t Controls(const GUI* control) {
  std::size_t n = 1;
  for (GUI* child = control->GetChild(0); child != nullptr; child = control->GetNextChild(child)) n += Controls(child);
  return n;
}

struct Counts {
  std::size_t resident = 0, handles = 0, sprites = 0, timers = 0, chatLines = 0;
};

Counts Take(const TableWindow& window, const Frame& frame) {
  Counts c;
  c.resident = ResidentBytes();
  for (int pool = 0; pool < POOL_COUNT; ++pool) c.handles += GetHandlePool(static_cast<PoolId>(pool)).count();
  c.sprites = Controls(window.root()) + CardPoolSize() + PotChipPool().Size() + PileChipPool().Size();
  c.timers = frame.timers.size();
  c.chatLines = frame.chatLines;
  return c;
}

// Hands the game's messages for the own seat to the table, then lets chips fly.
void Deliver(show_hand::Game& game, GameTable* table, TableWindow& window, const Frame& frame) {
  for (const show_hand::Outgoing& out : game.TakeOutbox()) {
    if (out.toSeat >= 0 && out.toSeat != kOwnSeat) continue;
    table->OnGameMessage(out.id, out.body.data(), static_cast<std::uint16_t>(out.body.size()));
  }
  FlyAndDraw(window.root(), frame);
}

// The own seat's choice goes out through the table's send path; the server reads the body
// back the way the local room server does.
void OwnTurn(show_hand::Game& game, GameTable* table, Frame& frame, std::mt19937_64& random) {
  const show_hand::Choice choice = show_hand::ChooseAction(game, kOwnSeat, random);
  switch (choice.action) {
    case show_hand::kFollow: table->SendFollow(); break;
    case show_hand::kRaise: table->SendRaise(static_cast<std::uint8_t>(choice.level)); break;
    case show_hand::kAllIn: table->SendAllIn(); break;
    default: table->SendGiveUp(); break;
  }
  int level = 0;
  const std::uint32_t amount = frame.sent.size() == 6 ? frame.sent[2] | frame.sent[3] << 8 : 0;
  for (int k = 0; k < 3; ++k) {
    if (game.rules().multipliers[static_cast<std::size_t>(k)] == amount) level = k;
  }
  const auto action = frame.sent.size() == 6 ? static_cast<show_hand::Action>(frame.sent[0]) : show_hand::kGiveUp;
  if (!game.Act(kOwnSeat, action, level)) game.Act(kOwnSeat, show_hand::kGiveUp);
}

// One game from the ready round to the end panel's time-out.
void PlayGame(int number, GameTable* table, Frame& frame, TableWindow& window, std::mt19937_64& random) {
  const std::uint8_t canStart = 0;
  table->OnGameMessage(GMSG_CAN_START, &canStart, 1);
  table->SetStartCountdownSeat(kOwnSeat, 30);
  table->OnStartClicked();
  frame.playing = 1;
  table->OnGameStarted();
  // Every game starts from the same chips, so the amounts on the table (and the chip sprites
  // laid out for them) come from one distribution in every game.
  std::array<std::optional<std::int64_t>, 4> chips;
  chips.fill(kStartingChips);
  show_hand::Game game(show_hand::GameRules{});
  if (!game.Start(chips, static_cast<std::uint64_t>(number) + 1)) return;
  Deliver(game, table, window, frame);
  while (game.running()) {
    const int seat = game.turn();
    if (seat == kOwnSeat) {
      OwnTurn(game, table, frame, random);
    } else {
      table->OnGameTimer(GAME_TIMER_CLOCK, 15);
      const show_hand::Choice choice = show_hand::ChooseAction(game, seat, random);
      if (!game.Act(seat, choice.action, choice.level)) game.Act(seat, show_hand::kGiveUp);
    }
    Deliver(game, table, window, frame);
  }
  frame.playing = 0;
  frame.timers.erase(GAME_TIMER_END_PANEL);
  table->OnGameTimer(GAME_TIMER_END_PANEL, 0);
  FlyAndDraw(window.root(), frame);
  frame.calls.clear();  // the stand-in's own log of the frame's layout calls
}

void BM_ThousandGamesOnOneTable(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (auto _ : state) {
    Frame frame;
    TableWindow window;
    GameTable* table = window.BuildTable(state);
    if (table == nullptr) return;
    frame.chat = AddChatView(window.root());
    if (frame.chat == nullptr) {
      state.SkipWithError("the chat view could not be made");
      return;
    }
    for (std::uint8_t s = 0; s < 4; ++s) {
      SeatRecord& record = frame.seats[s];
      std::snprintf(record.name, sizeof record.name, "player%u", s);
      record.userId = 100u + s;
      record.seat = s;
      record.wealth = static_cast<std::uint32_t>(kStartingChips);
      table->OnPlayerEnter(record, s == kOwnSeat);
    }
    std::mt19937_64 random(7);
    Counts settled, last;
    // Highest sprite counts in games 1-50, 51-500 and 501-1000.
    std::array<std::size_t, 3> peaks{};
    for (int g = 1; g <= kGames; ++g) {
      PlayGame(g, table, frame, window, random);
      last = Take(window, frame);
      std::size_t& peak = peaks[g <= kSettled ? 0 : g <= kGames / 2 ? 1 : 2];
      peak = std::max(peak, last.sprites);
      if (g == kSettled) settled = last;
    }
    const auto growth = [](std::size_t after, std::size_t before) {
      return static_cast<double>(after) - static_cast<double>(before);
    };
    state.counters["rss_growth_kb"] = growth(last.resident, settled.resident) / 1024.0;
    state.counters["handle_growth"] = growth(last.handles, settled.handles);
    state.counters["sprite_growth"] = growth(last.sprites, settled.sprites);
    state.counters["sprite_peak_growth"] = growth(std::max(peaks[1], peaks[2]), peaks[0]);
    state.counters["sprite_peak_growth_late"] = growth(peaks[2], std::max(peaks[0], peaks[1]));
    state.counters["timer_growth"] = growth(last.timers, settled.timers);
    state.counters["chat_lines_written"] = growth(last.chatLines, settled.chatLines);
    state.counters["sprites_at_50"] = static_cast<double>(settled.sprites);
  }
}
BENCHMARK(BM_ThousandGamesOnOneTable)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

// Whole show-hand games in the program's application, run headless on a thread of its own
// against the local room server on 127.0.0.1: the real network client, the room frame and
// the table built from the program folder's skin. The player's presses are mouse messages
// pushed as the desktop's own events, so they take the platform's input translation and the
// window's routing to the buttons and cards. The server checks what was sent; the end panel
// and the player list are checked against its settlement.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/runtime.h"
#include "engine/web_view.h"
#include "game/card_hand.h"
#include "game/table/end_panel.h"
#include "game/table/game_table.h"
#include "game/table/prompt_dialog.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/module.h"
#include "platform/window/window.h"
#include "room/frame/game_frame.h"
#include "room/frame/user_list.h"
#include "room/game_app.h"
#include "room/game_registration.h"
#include "room/launch_data.h"
#include "room/net_client.h"
#include "room/shared_block.h"
#include "tests/support/program_modules.h"
#include "tests/support/sdl_events.h"
#include "tests/support/temp_dir.h"
#include "tools/room_server/room_protocol.h"
#include "tools/room_server/room_server.h"
#include "ui/list_ctrl.h"
#include "ui/button.h"
#include "ui/text_ctrl.h"
#include "ui/ui_root.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kPatienceMs = 60000;  // a whole scenario on a loaded machine

// The server's report lines, for the tests to wait on.
std::mutex g_linesLock;
std::string g_lines;
void Collect(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_linesLock);
  g_lines += line + "\n";
}
std::string ServerLines() {
  std::lock_guard<std::mutex> guard(g_linesLock);
  return g_lines;
}

// A control beside the frame that runs the test's scenario on the program's thread, one step
// per frame update; it reads the table there and presses through the window's queue.
class Driver : public GUI {
 public:
  // Answers true when the scenario is over.
  std::function<bool(Driver&)> step;
  std::uint32_t patienceMs = kPatienceMs;

  bool OnUpdate(float seconds) override {
    // Two presses within the double-click time would make a double click: they are spaced.
    const std::uint32_t now = platform::GetTickCount();
    if (clickPending_ && !GetRoot()->IsInputBlocked() && platform::TickDiff(now, lastClick_) > 700) {
      EXPECT_TRUE(test_support::PushLeftClick(GetWindowHandle(), clickAt_.x, clickAt_.y));
      clickPending_ = false;
      lastClick_ = now;
    } else if (!done_ && step && !clickPending_) {
      done_ = step(*this);
      if (!done_ && platform::TickDiff(platform::GetTickCount(), start_) > static_cast<std::int32_t>(patienceMs)) {
        ADD_FAILURE() << "the scenario ran out of time; server:\n" << ServerLines();
        done_ = true;
        platform::PostQuitMessage(0);
      }
    }
    return GUI::OnUpdate(seconds);
  }

  GameFrame* Frame() const {
    for (GUI* c = GetParent()->GetNextChild(nullptr); c != nullptr; c = GetParent()->GetNextChild(c)) {
      if (auto* frame = dynamic_cast<GameFrame*>(c)) return frame;
    }
    return nullptr;
  }
  GameTable* Table() const {
    GameFrame* frame = Frame();
    return frame != nullptr ? dynamic_cast<GameTable*>(frame->m_pGameView) : nullptr;
  }
  // The pointer to a point of control (from its top left), then a press and release there
  // once the window has taken the pointer in.
  void Press(const GUI* control, int dx, int dy) {
    platform::RECT r{};
    control->GetAbsRect(&r);
    clickAt_ = {r.left + dx, r.top + dy};
    EXPECT_TRUE(test_support::PushPointerMove(GetWindowHandle(), clickAt_.x, clickAt_.y));
    clickPending_ = true;
  }
  void PressCentre(const GUI* control) { Press(control, control->GetWidth() / 2, control->GetHeight() / 2); }

 private:
  bool done_ = false;
  bool clickPending_ = false;
  platform::POINT clickAt_{};
  std::uint32_t lastClick_ = platform::GetTickCount() - 1000;
  std::uint32_t start_ = platform::GetTickCount();
};

bool Shown(const GUI* control) { return control != nullptr && control->IsVisible(); }

class TableGames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test_support::NetLibraryFactory(), nullptr) << "network library not found";
    for (const auto& entry : fs::directory_iterator(test_support::ProgramDir())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".log") == std::string::npos) fs::create_symlink(entry.path(), dir_.File(name));
    }
    std::lock_guard<std::mutex> guard(g_linesLock);
    g_lines.clear();
  }

  RoomServerOptions Options() const {
    RoomServerOptions options;
    options.play = true;
    options.report = &Collect;
    options.table.seed = 11;
    options.table.countdownSeconds = 900;
    options.table.actDelayMs = 100;
    options.table.readyDelayMs = 200;
    options.table.nextGameDelayMs = 600000;
    return options;
  }

  // The program's start, loop and release as its entry runs them, on a thread of its own
  // (the program ends its loop with a quit message), with the driver beside the frame.
  void RunProgram(std::int32_t port, Driver* driver) {
    std::thread program([&] {
      platform::SetProgramFile(dir_.File("ShowHand").c_str());
      WriteLaunchBlock(port);
      g_pfnZNLInterface = test_support::NetLibraryFactory();
      WebViewStartup();
      GameApp app;
      EngineParams params;
      params.soundOn = g_GameRegistration.soundOn;
      const std::string soundLibrary = dir_.File("bass.dll");
      params.soundModule = soundLibrary.c_str();
      params.flashOn = 1;
      if (app.Init(nullptr, &params, nullptr)) {
        platform::HWND hwnd = app.CreateFramework(g_GameRegistration.title, 1024, 768, 0x161, nullptr);
        uiRoot* root = uiRoot::FindRoot(hwnd);
        if (root != nullptr && driver->Create("driver", 1, 1, nullptr, 0) && root->AddChild(driver, 0, 0)) {
          app.Run(hwnd, 0, 0, 30, 1);
        } else {
          ADD_FAILURE() << "no window for the program";
          delete driver;
        }
        app.DestroyFramework(hwnd);
      } else {
        ADD_FAILURE() << "the engine did not start";
        delete driver;
      }
      app.Release(nullptr);
      WebViewCleanup();
      test_support::ReleaseThreadSdlData();
    });
    program.join();
  }

  void WriteLaunchBlock(std::int32_t port) {
    LaunchData data;
    std::snprintf(data.host, sizeof data.host, "127.0.0.1");
    std::snprintf(data.port, sizeof data.port, "%d", port);
    data.userIdHigh = 3;
    data.userIdLow = 0x80000009u;
    std::snprintf(data.windowTitle, sizeof data.windowTitle, "table games");
    std::snprintf(data.roomName, sizeof data.roomName, "room");
    SharedBlock writer;
    ASSERT_EQ(writer.Load(test_support::SharedDataModulePath().c_str()), 1);
    ASSERT_EQ(writer.CopyIn(&data), 1);
    ASSERT_EQ(writer.Write(token_.c_str()), 1);
    static std::string token;
    token = token_;
    static const char* argv[2];
    argv[0] = "ShowHand";
    argv[1] = token.c_str();
    platform::SetCommandLine(2, argv);
  }

  void TearDown() override {
    if (test_support::SharedDataStore() != nullptr) test_support::SharedDataStore()->Remove(token_.c_str());
  }

  test_support::TempDir dir_;
  std::string token_ = "table_games_" + std::to_string(::getpid());
};

// The game messages the client sent up, in order.
std::vector<room_protocol::GameMessage> SentUp(RoomServer& server, std::uint16_t id) {
  std::vector<room_protocol::GameMessage> out;
  for (const ReceivedPacket& packet : server.Received()) {
    room_protocol::GameMessage message;
    if (packet.type == room_protocol::kGameDataUp && room_protocol::ReadGameData(packet.payload, &message) &&
        message.id == id) {
      out.push_back(message);
    }
  }
  return out;
}

bool HasLine(const std::string& pattern) { return std::regex_search(ServerLines(), std::regex(pattern)); }

}  // namespace

namespace {

// The title bar's close button, at the window's top right.
void PressClose(Driver& d) { d.Press(d.GetParent(), 1024 - 3 - 12, 3 + 10); }

struct Played {
  std::vector<std::uint8_t> actions;  // what the player pressed, in order
  bool peeked = false;
  bool panelChecked = false;
};

// Start, then on each of the player's turns a peek at the hole card (the first time) and
// follow when the turn allows it, else give up; the end panel against the settlement; then
// the close button, which a finished game lets through.
std::function<bool(Driver&)> PlayOneGame(Played* played) {
  auto phase = std::make_shared<int>(0);
  auto answered = std::make_shared<std::size_t>(0);
  auto wait = std::make_shared<int>(0);
  return [=](Driver& d) {
    GameTable* table = d.Table();
    if (table == nullptr) return false;
    const GameTable::Controls& c = table->GetControls();
    if (*wait > 0) {
      --*wait;
      return false;
    }
    const std::string lines = ServerLines();
    if (*phase == 0) {
      if (!Shown(c.startButton)) return false;
      d.PressCentre(c.startButton);
      *phase = 1;
      return false;
    }
    if (*phase == 1) {
      if (std::regex_search(lines, std::regex("game 1: winner"))) {
        *phase = 2;
        return false;
      }
      std::vector<std::uint32_t> turns;
      const std::regex own(R"(game 1: turn of seat 0, actions (\d+))");
      for (auto it = std::sregex_iterator(lines.begin(), lines.end(), own); it != std::sregex_iterator(); ++it) {
        turns.push_back(static_cast<std::uint32_t>(std::stoul((*it)[1])));
      }
      if (turns.size() <= *answered) return false;
      if (!played->peeked && c.hands[0]->GetChildCount() >= 2) {
        const GUI* hole = c.hands[0]->GetChild(CardHand::kHoleIndex);
        d.Press(hole, 4, hole->GetHeight() / 2);
        played->peeked = true;
        *wait = 10;
        return false;
      }
      const bool follow = (turns.back() & TURN_CAN_FOLLOW) != 0;
      uiButton* button = follow ? c.followButton : c.giveUpButton;
      if (!Shown(button)) return false;
      d.PressCentre(button);
      played->actions.push_back(follow ? ACT_FOLLOW : ACT_GIVE_UP);
      *answered = turns.size();
      return false;
    }
    if (*phase == 2) {
      if (!Shown(c.endPanel)) return false;
      std::smatch end;
      EXPECT_TRUE(std::regex_search(lines, end, std::regex(R"(game 1: winner seat (\d), scores (-?\d+) (-?\d+) (-?\d+) (-?\d+))")));
      GameFrame* frame = d.Frame();
      const int winner = std::stoi(end[1]);
      EXPECT_STREQ(c.endPanel->GetWinnerRow()->GetLabel()->GetText(),
                   frame->GetPlayerBySeat(static_cast<std::uint8_t>(winner))->name);
      int rows = 0;
      for (std::uint8_t seat = 0; seat < 4; ++seat) {
        const std::string name = frame->GetPlayerBySeat(seat)->name;
        const long long score = std::stoll(end[seat + 2]);
        int found = -1;
        for (int k = 0; k < 4; ++k) {
          if (name == c.endPanel->GetNameRow(k)->GetLabel()->GetText()) found = k;
        }
        EXPECT_GE(found, 0) << "seat " << int(seat) << " " << name << " on the end panel";
        if (found < 0) continue;
        EXPECT_EQ(c.endPanel->GetScoreRow(found)->GetLabel()->GetText(), score != 0 ? std::to_string(score) : "")
            << "seat " << int(seat) << "'s score as the server settled it";
        ++rows;
      }
      EXPECT_EQ(rows, 4);
      played->panelChecked = true;
      PressClose(d);
      *phase = 3;
      return true;
    }
    return true;
  };
}

TEST_F(TableGames, AWholeGamePlayedWithTheButtonsIsSettledAsTheEndPanelShows) {
  RoomServer server(test_support::NetLibraryFactory(), Options());
  ASSERT_TRUE(server.Start());
  Played played;
  auto* driver = new Driver();
  driver->step = PlayOneGame(&played);
  RunProgram(server.port(), driver);

  EXPECT_TRUE(played.panelChecked) << ServerLines();
  EXPECT_TRUE(played.peeked);
  EXPECT_FALSE(HasLine("refused")) << "every press sent an allowed action\n" << ServerLines();
  std::vector<room_protocol::GameMessage> actions = SentUp(server, show_hand::kMsgAction);
  ASSERT_EQ(actions.size(), played.actions.size()) << "one message per press";
  for (std::size_t i = 0; i < actions.size(); ++i) {
    EXPECT_EQ(actions[i].body, (Bytes{played.actions[i], 0, 0, 0, 0, 0})) << "action " << i;
  }
  std::vector<room_protocol::GameMessage> peeks = SentUp(server, show_hand::kMsgPeek);
  ASSERT_FALSE(peeks.empty()) << "the press on the hole card";
  EXPECT_EQ(peeks.front().body, (Bytes{0, 4, 0}));
  EXPECT_TRUE(server.WaitForPacket(room_protocol::kLeave, 1, 10000ms)) << "the close button leaves the room";
}

// During a game the close button asks first: cancel keeps the player at the table, OK ends
// the program at once, and the server counts the player as gone from the running game.
TEST_F(TableGames, ClosingDuringAGameAsksAndOnlyOkEndsTheProgram) {
  RoomServerOptions options = Options();
  options.table.actDelayMs = 1500;  // a game that lasts while the dialog is answered
  RoomServer server(test_support::NetLibraryFactory(), options);
  ASSERT_TRUE(server.Start());
  auto* driver = new Driver();
  auto phase = std::make_shared<int>(0);
  auto wait = std::make_shared<int>(0);
  bool cancelled = false, confirmed = false;
  driver->step = [&, phase, wait](Driver& d) {
    GameTable* table = d.Table();
    if (table == nullptr) return false;
    const GameTable::Controls& c = table->GetControls();
    if (*wait > 0) {
      --*wait;
      return false;
    }
    switch (*phase) {
      case 0:
        if (!Shown(c.startButton)) return false;
        d.PressCentre(c.startButton);
        *phase = 1;
        return false;
      case 1:
        if (c.hands[0]->GetChildCount() < 2 || d.Frame()->IsPlaying() == 0) return false;
        PressClose(d);
        *phase = 2;
        return false;
      case 2:
        if (!Shown(c.confirmDialog)) return false;
        d.PressCentre(c.confirmDialog->GetCancelButton());
        *phase = 3;
        return false;
      case 3:
        if (Shown(c.confirmDialog)) return false;
        cancelled = true;
        *wait = 15;  // a few frames at the table still
        *phase = 4;
        return false;
      case 4:
        EXPECT_FALSE(server.WaitForPacket(room_protocol::kLeave, 1, 0ms)) << "cancel stays in the room";
        PressClose(d);
        *phase = 5;
        return false;
      case 5:
        if (!Shown(c.confirmDialog)) return false;
        d.PressCentre(c.confirmDialog->GetOkButton());
        confirmed = true;
        return true;
    }
    return true;
  };
  RunProgram(server.port(), driver);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(server.WaitSessionsEnded(1, 10000ms)) << "the program ended its connection";
  EXPECT_TRUE(HasLine("seat 0: left during the game")) << ServerLines();
}

// The wealth each player has after each game, as the server settled it: "id=wealth" per seat.
std::vector<std::vector<std::pair<std::uint64_t, std::string>>> SettledWealth() {
  std::vector<std::vector<std::pair<std::uint64_t, std::string>>> games;
  const std::string lines = ServerLines();
  const std::regex line(R"(game \d+: wealth([^\n]*))");
  const std::regex pair(R"( (\d+)=(-?\d+))");
  for (auto it = std::sregex_iterator(lines.begin(), lines.end(), line); it != std::sregex_iterator(); ++it) {
    const std::string rest = (*it)[1];
    std::vector<std::pair<std::uint64_t, std::string>> game;
    for (auto p = std::sregex_iterator(rest.begin(), rest.end(), pair); p != std::sregex_iterator(); ++p) {
      game.emplace_back(std::stoull((*p)[1]), (*p)[2]);
    }
    games.push_back(game);
  }
  return games;
}

// Where the player list disagrees with a game's settled wealth (财富, and 职位 from the
// program's title table); empty when it agrees. Players who have left have no row.
std::string ListDisagrees(GameFrame* frame, const std::vector<std::pair<std::uint64_t, std::string>>& settled) {
  uiUserList* users = frame->m_pPlayerList;
  std::string wrong;
  for (const auto& [id, wealth] : settled) {
    UserRecord* record = users->GetUser(static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id >> 32), false);
    if (record == nullptr || record->row == nullptr) continue;
    const std::string shown = users->GetList()->GetCell(record->row, 2)->text;
    const std::string title = users->GetList()->GetCell(record->row, 3)->text;
    if (shown != wealth || title.empty() || title != users->TitleName(std::stoll(wealth))) {
      wrong += " " + std::to_string(id) + " shows " + shown + " (" + title + ") for " + wealth;
    }
  }
  return wrong;
}

// Ten games: start each, follow on the player's turns (give up when following is not
// offered); after each settlement every player's row shows the wealth the server settled.
TEST_F(TableGames, ThePlayerListsWealthFollowsTenSettlements) {
  RoomServerOptions options = Options();
  options.table.nextGameDelayMs = 1000;
  RoomServer server(test_support::NetLibraryFactory(), options);
  ASSERT_TRUE(server.Start());
  auto* driver = new Driver();
  driver->patienceMs = 240000;
  constexpr std::size_t kGames = 10;
  std::size_t checked = 0, answered = 0;
  int waited = 0;
  bool moved = false;
  driver->step = [&](Driver& d) {
    GameTable* table = d.Table();
    if (table == nullptr) return false;
    const GameTable::Controls& c = table->GetControls();
    const auto settled = SettledWealth();
    if (settled.size() > checked) {
      const std::string wrong = ListDisagrees(d.Frame(), settled[checked]);
      if (!wrong.empty() && ++waited < 150) return false;  // the records are a few frames behind
      EXPECT_EQ(wrong, "") << "after game " << checked + 1;
      for (const auto& [id, wealth] : settled[checked]) moved = moved || wealth != "10000";
      waited = 0;
      ++checked;
      if (checked == kGames) {
        PressClose(d);
        return true;
      }
      return false;
    }
    if (Shown(c.startButton) && checked == settled.size()) {
      d.PressCentre(c.startButton);
      return false;
    }
    const std::string lines = ServerLines();
    const std::regex own(R"(turn of seat 0, actions (\d+))");
    std::vector<std::uint32_t> turns;
    for (auto it = std::sregex_iterator(lines.begin(), lines.end(), own); it != std::sregex_iterator(); ++it) {
      turns.push_back(static_cast<std::uint32_t>(std::stoul((*it)[1])));
    }
    if (turns.size() <= answered) return false;
    uiButton* button = (turns.back() & TURN_CAN_FOLLOW) != 0 ? c.followButton : c.giveUpButton;
    if (!Shown(button)) return false;
    d.PressCentre(button);
    answered = turns.size();
    return false;
  };
  RunProgram(server.port(), driver);
  EXPECT_EQ(checked, kGames) << ServerLines();
  EXPECT_TRUE(moved) << "wins and losses moved the wealth";
}

}  // namespace

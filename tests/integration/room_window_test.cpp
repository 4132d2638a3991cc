// End to end: the README's run command under a virtual X server, the real window driven with
// synthetic X input. The room's pixels where its layout puts them, the advertisement page the
// local server serves among them; a chat line typed and sent
// with Enter reaches the server as one chat body; the title bar drags the window; the close
// button leaves the room and ends the program.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "platform/gbk.h"
#include "tests/support/child_process.h"
#include "tests/support/program_modules.h"
#include "tests/support/sanitizer_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace std::chrono_literals;
using test_support::Xdotool;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

class RoomWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display_.ok()) << "Xvfb did not start"; }

  // A test that stopped half-way ends the program by cutting its window's connection, so
  // the run command ends too.
  void TearDown() override {
    if (!finished_) Xdotool(display_.name(), {"search", "--class", "ShowHand", "windowkill", "%@"});
    if (run_.joinable()) run_.join();
  }

  // scripts/run on the virtual display with the build's program folder, in the background;
  // message boxes stay headless (on standard error) so none can block the run. A run that shows
  // the room's advertisement page loads the web engine, whose process the leak scan cannot check.
  void StartRun(std::vector<std::string> serverArgs, bool page) {
    run_ = std::thread([this, serverArgs, page] {
      test_support::ChildOptions options;
      options.env = {display_.Env(), "SH_RUN_BIN=" + test_support::ProgramDir(), "SH_RUN_LOG=" + logs_.File("server.log"),
                     "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "LD_LIBRARY_PATH=",
                     "LSAN_OPTIONS=suppressions=" + std::string(std::getenv("SH_SOURCE_DIR")) +
                         "/tests/support/lsan_desktop.supp"};
      if (page) options.env.emplace_back(test_support::kWebEngineSanitizers);
      options.timeoutMs = 240000;
      std::vector<std::string> argv = {"/bin/bash", std::string(std::getenv("SH_SOURCE_DIR")) + "/scripts/run"};
      argv.insert(argv.end(), serverArgs.begin(), serverArgs.end());
      result_ = test_support::RunChild(argv, options);
      finished_ = true;
    });
  }

  std::string ServerLog() const { return logs_.Exists("server.log") ? logs_.Read("server.log") : ""; }

  // Waits until the server's log holds a line matching pattern; false when the time is up
  // or the run ended without it.
  bool WaitForServerLine(const std::string& pattern, std::chrono::milliseconds patience) {
    std::regex line(pattern);
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      bool last = finished_;
      if (std::regex_search(ServerLog(), line)) return true;
      if (last) return false;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  std::string X(const std::vector<std::string>& args) {
    bool ok = false;
    std::string out = Xdotool(display_.name(), args, &ok);
    EXPECT_TRUE(ok) << "xdotool failed: " << out;
    return out;
  }

  // The room's window once the player has logged in.
  Rect WaitForRoom() {
    EXPECT_TRUE(WaitForServerLine(R"(received 11100 \(44 bytes\))", 60s))
        << ServerLog() << (finished_ ? result_.output : "");
    std::string window = X({"search", "--sync", "--onlyvisible", "--class", "ShowHand"});
    window_ = window.substr(0, window.find('\n'));
    return Geometry(window_);
  }

  Rect Geometry(const std::string& window) {
    std::string out = X({"getwindowgeometry", window});
    std::smatch m;
    Rect r;
    if (std::regex_search(out, m, std::regex(R"(Position: (-?\d+),(-?\d+)[\s\S]*Geometry: (\d+)x(\d+))"))) {
      r = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    }
    return r;
  }

  void Click(int x, int y) {
    X({"mousemove", std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(100ms);  // the pointer's arrival, seen before the press
    X({"click", "1"});
  }

  test_support::VirtualDisplay display_{1280, 1024};
  test_support::TempDir logs_;
  std::thread run_;
  test_support::ChildResult result_;
  std::atomic<bool> finished_{false};
  std::string window_;  // the room's window, once found
};

TEST_F(RoomWindow, ShowsTheRoomSendsChatDragsAndLeavesThroughTheRealWindow) {
  StartRun({"--countdown", "900", "--seed", "5"}, true);
  Rect r = WaitForRoom();
  EXPECT_EQ(r.w, 1024);
  EXPECT_EQ(r.h, 768);
  EXPECT_EQ(r.x, (1280 - 1024) / 2) << "centred on the screen";
  EXPECT_EQ(r.y, (1024 - 768) / 2);
  // The title the launcher left in the launch data (scripts/run's).
  EXPECT_EQ(X({"getwindowname", window_}), platform::gbk::ToUtf8("梭哈 - 本地房间") + "\n");
  // Also in the old name property, which carries it as compound text.
  test_support::ChildOptions xprop;
  xprop.env = {display_.Env(), "LC_ALL=C.UTF-8"};
  EXPECT_NE(test_support::RunChild({"/usr/bin/xprop", "-id", window_, "WM_NAME"}, xprop)
                .output.find("WM_NAME(COMPOUND_TEXT) = \"" + platform::gbk::ToUtf8("梭哈 - 本地房间") + "\""),
            std::string::npos);
  std::this_thread::sleep_for(1500ms);  // the first frames of the room

  // Pixels of the room at the places its layout computes: the title band's blue, the felt's
  // green, the chat view light, the close button's white cross.
  test_support::Screenshot shot;
  ASSERT_TRUE(test_support::TakeScreenshot(display_.name(), &shot));
  ASSERT_EQ(shot.width, 1280);
  auto channels = [&](int x, int y) {
    std::uint32_t p = shot.At(r.x + x, r.y + y);
    return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
  };
  const int side = r.w - 232;  // the side column's left edge
  auto title = channels(r.w / 2, 10);
  EXPECT_GT(title[2], title[0] + 20) << "title band";
  auto felt = channels(100, 100);
  EXPECT_GT(felt[1], felt[0] + 30) << "felt";
  EXPECT_GT(felt[1], felt[2] + 10) << "felt";
  for (int c : channels(side + 60, 28 + 165 + 155 + 150)) EXPECT_GT(c, 200) << "chat page";
  for (int c : channels(r.w - 3 - 12, 3 + 10)) EXPECT_GT(c, 200) << "close button's cross";
  // The player list (below its header, from y 218) holds a line of text for each of the four
  // players the server seated: bands of rows with text pixels, blank rows between them.
  int bands = 0;
  bool inText = false;
  for (int y = 218; y < 320; ++y) {
    auto background = channels(side + 15, y);
    int text = 0;
    for (int x = side + 15; x < side + 195; ++x) {
      auto p = channels(x, y);
      int most = 0;
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(p[c] - background[c]));
      text += most > 80 ? 1 : 0;
    }
    bands += text > 5 && !inText ? 1 : 0;
    inText = text > 5;
  }
  EXPECT_EQ(bands, 4) << "rows in the player list";

  // The advertisement box shows the local server's page (it comes over HTTP once the room
  // names it): its red ground with the picture's white card and black spade, not a blank box.
  auto adShown = [&](std::string* counts) {
    test_support::Screenshot ad;
    if (!test_support::TakeScreenshot(display_.name(), &ad)) return false;
    int red = 0, white = 0, black = 0, all = 0;
    for (int y = 28 + 20; y < 28 + 145; y += 2) {
      for (int x = side + 20; x < side + 212; x += 2) {
        std::uint32_t p = ad.At(r.x + x, r.y + y);
        int cr = p >> 16 & 0xFF, cg = p >> 8 & 0xFF, cb = p & 0xFF;
        red += cr > 90 && cr > cg + 60 && cr > cb + 60 ? 1 : 0;
        white += cr > 235 && cg > 235 && cb > 235 ? 1 : 0;
        black += cr < 50 && cg < 50 && cb < 50 ? 1 : 0;
        ++all;
      }
    }
    *counts = std::to_string(red) + " red, " + std::to_string(white) + " white, " + std::to_string(black) +
              " black of " + std::to_string(all);
    return red * 2 > all && white * 50 > all && black * 200 > all;
  };
  std::string adCounts;
  auto adDeadline = std::chrono::steady_clock::now() + 20s;
  while (!adShown(&adCounts) && std::chrono::steady_clock::now() < adDeadline) std::this_thread::sleep_for(250ms);
  EXPECT_TRUE(adShown(&adCounts)) << "advertisement box: " << adCounts;

  // A chat line typed into the input and sent with Enter: one 331-byte chat body.
  Click(r.x + r.w - 217 + 20, r.y + r.h - 33 + 6);
  X({"type", "--delay", "20", "hello"});
  X({"key", "Return"});
  EXPECT_TRUE(WaitForServerLine(R"(received 11201 \(335 bytes\))", 10s)) << ServerLog();

  // Dragging the title band moves the window by as much as the mouse, in small steps as a
  // hand moves it.
  X({"mousemove", std::to_string(r.x + 500), std::to_string(r.y + 12)});
  std::this_thread::sleep_for(200ms);
  X({"mousedown", "1"});
  std::this_thread::sleep_for(500ms);  // the press reaches the title bar and the drag begins
  for (int step = 0; step < 10; ++step) {
    X({"mousemove_relative", "--", "4", "3"});
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(400ms);
  X({"mouseup", "1"});
  std::this_thread::sleep_for(500ms);  // the window settles where the drag left it
  Rect moved = Geometry(window_);
  EXPECT_EQ(moved.x - r.x, 40);
  EXPECT_EQ(moved.y - r.y, 30);

  // The close button leaves the room, and the program and the run command end with 0.
  Click(moved.x + moved.w - 3 - 12, moved.y + 3 + 10);
  // Without the leave the program is still open: TearDown ends it instead of waiting here.
  ASSERT_TRUE(WaitForServerLine(R"(received 11101 \(0 bytes\))", 10s)) << ServerLog();
  run_.join();
  EXPECT_TRUE(result_.exited) << result_.output;
  EXPECT_EQ(result_.exitCode, 0) << result_.output;
}

// A whole game with the table's buttons: start, then follow on each of the player's turns
// (give up when following is not offered), until the server settles the game.
TEST_F(RoomWindow, PlaysAWholeGameWithTheTablesButtons) {
  // No advertisement page: the whole program's leaks are checked in the sanitizer build.
  StartRun({"--countdown", "900", "--seed", "11", "--act-delay", "150", "--ready-delay", "300",
            "--next-game-delay", "600000", "--web-url", "0=about:blank"},
           false);
  Rect r = WaitForRoom();
  ASSERT_EQ(r.w, 1024);
  // The table fills the room left of the side column, below the title band (792 x 740 at
  // (0, 28)); its buttons lie where its layout puts them for the own name label (104 x 32).
  const int labelX = (792 - 104) / 2, labelY = 740 - 32 - 10;
  const int startX = r.x + (792 - 120) / 2 + 60, startY = r.y + 28 + labelY - 2 * 44 + 22;
  const int actionX = r.x + labelX + 130 + 9 + 36, followY = r.y + 28 + labelY - 120 + 25 + 15;
  const int giveUpY = r.y + 28 + labelY - 120 + 107 + 15;
  ASSERT_TRUE(WaitForServerLine(R"(sent 11200 \(20 bytes\))", 10s)) << "the start button shown";
  std::this_thread::sleep_for(500ms);
  Click(startX, startY);
  ASSERT_TRUE(WaitForServerLine(R"(game 1: seed 11)", 10s)) << ServerLog();

  std::regex ownTurn(R"(game 1: turn of seat 0, actions (\d+))");
  std::regex anyTurn(R"(game 1: turn of seat)");
  std::size_t answered = 0, turnsAtClick = 0;
  auto clickedAt = std::chrono::steady_clock::now();
  int clickX = actionX, clickY = followY;
  auto deadline = std::chrono::steady_clock::now() + 150s;
  while (!std::regex_search(ServerLog(), std::regex("game 1: winner")) && std::chrono::steady_clock::now() < deadline) {
    std::string log = ServerLog();
    std::vector<int> turns;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), ownTurn); it != std::sregex_iterator(); ++it) {
      turns.push_back(std::stoi((*it)[1]));
    }
    auto allTurns = static_cast<std::size_t>(std::distance(std::sregex_iterator(log.begin(), log.end(), anyTurn),
                                                           std::sregex_iterator()));
    if (turns.size() > answered) {
      std::this_thread::sleep_for(400ms);  // the turn's message reaches the table
      clickY = (turns.back() & 2) != 0 ? followY : giveUpY;
      Click(clickX, clickY);
      answered = turns.size();
      turnsAtClick = allTurns;
      clickedAt = std::chrono::steady_clock::now();
    } else if (allTurns == turnsAtClick && answered > 0 && std::chrono::steady_clock::now() - clickedAt > 3s) {
      // A busy machine showed the buttons after the click: the turn is still ours.
      Click(clickX, clickY);
      clickedAt = std::chrono::steady_clock::now();
    }
    std::this_thread::sleep_for(100ms);
  }
  std::smatch end;
  std::string log = ServerLog();
  ASSERT_TRUE(std::regex_search(log, end, std::regex(R"(game 1: winner seat (\d), scores (-?\d+) (-?\d+) (-?\d+) (-?\d+))")))
      << log;
  EXPECT_GE(answered, 1u) << "the player had a turn";
  EXPECT_EQ(std::stoll(end[2]) + std::stoll(end[3]) + std::stoll(end[4]) + std::stoll(end[5]), 0);
  EXPECT_EQ(log.find("refused"), std::string::npos) << "every click sent an allowed action";

  // The end panel over the middle of the table.
  std::this_thread::sleep_for(1500ms);
  test_support::Screenshot shot;
  ASSERT_TRUE(test_support::TakeScreenshot(display_.name(), &shot));
  std::uint32_t centre = shot.At(r.x + 396, r.y + 28 + 370);
  int red = centre >> 16 & 0xFF, green = centre >> 8 & 0xFF;
  EXPECT_FALSE(green > red + 30) << std::hex << centre << ": the felt, no panel";

  Click(r.x + r.w - 3 - 12, r.y + 3 + 10);
  // Without the leave the program is still open: TearDown ends it instead of waiting here.
  ASSERT_TRUE(WaitForServerLine(R"(received 11101 \(0 bytes\))", 10s)) << ServerLog();
  run_.join();
  EXPECT_TRUE(result_.exited) << result_.output;
  EXPECT_EQ(result_.exitCode, 0) << result_.output;
}

}  // namespace

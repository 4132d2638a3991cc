// End to end at the card table: the real program in its real window on a virtual X server, with
// real message boxes, against the local room server on 127.0.0.1. A server's hostile game
// messages open no box and the table goes on answering; the start countdown shows its clock
// and its warning line before it sends an idle player away.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_modules.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"
#include "tools/room_server/room_server.h"

namespace {

using namespace std::chrono_literals;
using test_support::Screenshot;

constexpr std::uint16_t kLogin = 11100, kLeave = 11101, kGameDataUp = 11201;
constexpr std::uint16_t kPeek = 1032;

struct Point {
  int x = 0, y = 0;
};

class TableWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ok()) << "Xvfb did not start";
    ASSERT_NE(test_support::NetLibraryFactory(), nullptr) << "network library not found";
    dir_.Write("credential", "table-window");
  }

  // A box holds the program: cutting the boxes' and the window's connections ends it.
  void TearDown() override {
    Xdotool({"search", "--name", kBoxNames, "windowkill", "%@"});
    if (!finished_) Xdotool({"search", "--class", "ShowHand", "windowkill", "%@"});
    if (run_.joinable()) run_.join();
  }

  // The server, then the program through the launcher on the virtual display, in the
  // background; its message boxes are real windows there.
  void Start(RoomServerOptions options) {
    server_ = std::make_unique<RoomServer>(test_support::NetLibraryFactory(), std::move(options));
    ASSERT_TRUE(server_->Start());
    const std::int32_t port = server_->port();
    run_ = std::thread([this, port] {
      test_support::ChildOptions child;
      child.env = {display_.Env(), "SH_HEADLESS=0", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "LD_LIBRARY_PATH=",
                   "LSAN_OPTIONS=suppressions=" + std::string(std::getenv("SH_SOURCE_DIR")) +
                       "/tests/support/lsan_desktop.supp"};
      child.timeoutMs = 120000;
      const std::string bin = test_support::ProgramDir() + "/";
      result_ = test_support::RunChild({bin + "launcher", "--client", bin + "ShowHand", "--host", "127.0.0.1", "--port",
                                        std::to_string(port), "--user-id", "1001", "--credential-file",
                                        dir_.File("credential"), "--room", "R"},
                                       child);
      finished_ = true;
    });
  }

  std::string Xdotool(const std::vector<std::string>& args, bool* ok = nullptr) {
    return test_support::Xdotool(display_.name(), args, ok);
  }

  // The top left corner of the room's window once the player has logged in.
  Point WaitForWindow() {
    EXPECT_TRUE(server_->WaitForPacket(kLogin, 1, 60s)) << (finished_ ? result_.output : "");
    bool ok = false;
    std::string window = Xdotool({"search", "--sync", "--onlyvisible", "--class", "ShowHand"}, &ok);
    EXPECT_TRUE(ok) << window;
    std::string geometry = Xdotool({"getwindowgeometry", window.substr(0, window.find('\n'))});
    std::smatch m;
    Point at;
    if (std::regex_search(geometry, m, std::regex(R"(Position: (-?\d+),(-?\d+))"))) {
      at = {std::stoi(m[1]), std::stoi(m[2])};
    }
    return at;
  }

  // A message box open on the display, by the caption the log gives its boxes. Where the
  // display cannot show one, the box writes its text to standard error instead, with that
  // caption after the time.
  bool BoxShown() {
    bool found = false;
    Xdotool({"search", "--onlyvisible", "--name", kBoxNames}, &found);
    return found;
  }

  // The table answers a reveal with its own peek: the sign that it still takes messages.
  bool TableAnswered(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
      for (const ReceivedPacket& p : server_->Received()) {
        if (p.type == kGameDataUp && p.payload.size() >= 2 && (p.payload[0] | p.payload[1] << 8) == kPeek) return true;
      }
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  static constexpr const char* kBoxNames = "^(Warning|Error)$";
  test_support::VirtualDisplay display_{1280, 1024};
  test_support::TempDir dir_;
  std::unique_ptr<RoomServer> server_;
  std::thread run_;
  test_support::ChildResult result_;
  std::atomic<bool> finished_{false};
};

// What a hostile server sends: card counts past the three slots of a body in a deal and in
// every kind of cards message, seats past the table, bodies of a wrong length, unknown ids;
// last a reveal, which the table answers when nothing stopped it.
constexpr const char* kHostileScript = R"(
500 1031 00 09 04ff09c8 0102030405060708090a0b0c 00000000000000000000000000000000 00000000000000000000000000000000
50 1034 00 00 ff 010203
50 1034 01 01 ff 010203
50 1034 02 02 ff 040506
50 1034 03 03 ff 070809
50 1034 00 ff ff 010203
50 1035 03 07 e8030000
50 1033 04 ffffffff 0f000000
50 1036 c8 64000000
50 1027 ff 0a000000 f6ffffff 00000000 00000000 00000000000000000000000000000000
50 1031 00
50 1037 00
50 1032 00 04 01
)";

TEST_F(TableWindow, HostileGameMessagesOpenNoBoxAndTheTableGoesOnAnswering) {
  RoomServerOptions options;
  std::string error;
  ASSERT_TRUE(ParseRoomScript(kHostileScript, &options.script, &error)) << error;
  Start(std::move(options));
  WaitForWindow();
  const bool answered = TableAnswered(30s);
  EXPECT_FALSE(BoxShown()) << "a box stops the table";
  EXPECT_TRUE(answered) << "the table took every message and answered the reveal";
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(BoxShown());

  Xdotool({"search", "--class", "ShowHand", "windowkill", "%@"});
  run_.join();
  EXPECT_EQ(result_.output.find("] Warning: "), std::string::npos) << result_.output;
  EXPECT_EQ(result_.output.find("] Error: "), std::string::npos) << result_.output;
}

// Pixels of rectangle (x, y, w, h) of the window at corner that differ from the same pixels of
// another screenshot by more than a faint shade.
int ChangedPixels(const Screenshot& a, const Screenshot& b, Point corner, int x, int y, int w, int h) {
  int changed = 0;
  for (int row = corner.y + y; row < corner.y + y + h; ++row) {
    for (int column = corner.x + x; column < corner.x + x + w; ++column) {
      const std::uint32_t p = a.At(column, row), q = b.At(column, row);
      for (int shift : {0, 8, 16}) {
        if (std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)) > 60) {
          ++changed;
          break;
        }
      }
    }
  }
  return changed;
}

// Pixels of the chat view in the colour of the program's prompts (0x966400, kind 1), within the
// shading of the glyphs' edges.
int PromptPixels(const Screenshot& shot, Point corner) {
  int count = 0;
  for (int y = corner.y + 350; y < corner.y + 690; ++y) {
    for (int x = corner.x + 800; x < corner.x + 1014; ++x) {
      const std::uint32_t p = shot.At(x, y);
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      count += std::abs(r - 0x96) < 30 && std::abs(g - 0x64) < 30 && b < 40 ? 1 : 0;
    }
  }
  return count;
}

TEST_F(TableWindow, TheStartCountdownShowsItsClockAndWarningBeforeItSendsTheIdlePlayerAway) {
  RoomServerOptions options;
  options.play = true;
  options.table.seed = 5;
  options.table.readyDelayMs = 300;
  options.table.countdownSeconds = 25;
  Start(std::move(options));
  const Point window = WaitForWindow();
  // The first frames of the table, long before ten seconds are left.
  std::this_thread::sleep_for(2s);
  Screenshot before;
  ASSERT_TRUE(test_support::TakeScreenshot(display_.name(), &before));
  const int promptsBefore = PromptPixels(before, window);

  // The table of 792 x 740 lies at (0, 28) in the window; the empty own hand (one card of
  // 72 x 96) stands above the own name label, and the clock (digit cells of 20 x 30) at
  // (hand x + (72 - 20) / 2 - 15, hand y - 15), its two digits 40 wide.
  const int handX = (792 - 72) / 2, handY = 740 - 32 - 10 - 96;
  const int clockX = handX + (72 - 20) / 2 - 15, clockY = 28 + handY - 15;
  bool clockSeen = false, lineSeen = false;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!(clockSeen && lineSeen) && std::chrono::steady_clock::now() < deadline) {
    Screenshot now;
    ASSERT_TRUE(test_support::TakeScreenshot(display_.name(), &now));
    // Only what was on the screen before the player left counts.
    if (server_->WaitForPacket(kLeave, 1, 0ms)) break;
    clockSeen = clockSeen || ChangedPixels(before, now, window, clockX, clockY, 40, 30) > 40;
    lineSeen = lineSeen || PromptPixels(now, window) > promptsBefore + 100;
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_TRUE(clockSeen) << "the clock beside the own hand";
  EXPECT_TRUE(lineSeen) << "the warning line in the chat view";

  ASSERT_TRUE(server_->WaitForPacket(kLeave, 1, 40s)) << "sent away when the countdown ran out";
  run_.join();
  EXPECT_TRUE(result_.exited) << result_.output;
  EXPECT_EQ(result_.exitCode, 0) << result_.output;
}

}  // namespace

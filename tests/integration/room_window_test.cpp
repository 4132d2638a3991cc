// End to end: the README's run command under a virtual X server, the real window driven with
// synthetic X input. The room's pixels where its layout puts them; a chat line typed and sent
// with Enter reaches the server as one chat body; the close button leaves the room and ends
// the program.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/program_modules.h"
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
  // message boxes stay headless (on standard error) so none can block the run.
  void StartRun() {
    run_ = std::thread([this] {
      test_support::ChildOptions options;
      options.env = {display_.Env(), "SH_RUN_BIN=" + test_support::ProgramDir(), "SH_RUN_LOG=" + logs_.File("server.log"),
                     "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "LD_LIBRARY_PATH="};
      options.timeoutMs = 90000;
      result_ = test_support::RunChild({"/bin/bash", std::string(std::getenv("SH_SOURCE_DIR")) + "/scripts/run",
                                        "--countdown", "900", "--seed", "5"},
                                       options);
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
    X({"click", "1"});
  }

  test_support::VirtualDisplay display_{1280, 1024};
  test_support::TempDir logs_;
  std::thread run_;
  test_support::ChildResult result_;
  std::atomic<bool> finished_{false};
};

TEST_F(RoomWindow, ShowsTheRoomSendsChatAndLeavesThroughTheRealWindow) {
  StartRun();
  ASSERT_TRUE(WaitForServerLine(R"(received 11100 \(44 bytes\))", 60s)) << ServerLog() << (finished_ ? result_.output : "");
  std::string window = X({"search", "--sync", "--onlyvisible", "--class", "ShowHand"});
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  Rect r = Geometry(window);
  EXPECT_EQ(r.w, 1024);
  EXPECT_EQ(r.h, 768);
  EXPECT_EQ(r.x, (1280 - 1024) / 2) << "centred on the screen";
  EXPECT_EQ(r.y, (1024 - 768) / 2);
  std::this_thread::sleep_for(1500ms);  // the first frames of the room

  // Pixels of the room at the places its layout computes: the title band's blue, the felt's
  // green, the advertisement page and the chat view light, the close button's white cross.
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
  for (auto [x, y] : {std::pair{side + 116, 28 + 82}, std::pair{side + 60, 28 + 165 + 155 + 150}}) {
    for (int c : channels(x, y)) EXPECT_GT(c, 200) << "page at " << x << "," << y;
  }
  for (int c : channels(r.w - 3 - 12, 3 + 10)) EXPECT_GT(c, 200) << "close button's cross";

  // A chat line typed into the input and sent with Enter: one 331-byte chat body.
  Click(r.x + r.w - 217 + 20, r.y + r.h - 33 + 6);
  X({"type", "--delay", "20", "hello"});
  X({"key", "Return"});
  EXPECT_TRUE(WaitForServerLine(R"(received 11201 \(335 bytes\))", 10s)) << ServerLog();

  // The close button leaves the room, and the program and the run command end with 0.
  Click(r.x + r.w - 3 - 12, r.y + 3 + 10);
  EXPECT_TRUE(WaitForServerLine(R"(received 11101 \(0 bytes\))", 10s)) << ServerLog();
  run_.join();
  EXPECT_TRUE(result_.exited) << result_.output;
  EXPECT_EQ(result_.exitCode, 0) << result_.output;
}

}  // namespace

// End to end: the program's message boxes on a virtual X server. The box of a failed start
// shows its GBK text in the program's glyphs, the crash apology its Chinese caption; Enter
// or Escape close a box, and a box never outlives its program, whether the program is told to
// quit or killed.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/box_program.h"
#include "tests/support/child_process.h"
#include "tests/support/program_modules.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_in_picture.h"
#include "tests/support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Xdotool;

class MessageBoxWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ok()) << "Xvfb did not start";
    for (const char* file : {"ShowHand", "ZozIrur.so", "bass.so", "resource.dat"}) {
      fs::copy_file(test_support::ProgramDir() + "/" + file, dir_.File(file));
    }
  }

  void TearDown() override {
    if (run_.joinable()) run_.join();
  }

  // The program in its folder with args, on the virtual display, in the background.
  void Start(const std::vector<std::string>& args) {
    run_ = std::thread([this, args] {
      test_support::ChildOptions options;
      options.env = {display_.Env(),
                     "SH_HEADLESS=0",
                     "SDL_VIDEODRIVER=x11",
                     "SDL_AUDIODRIVER=dummy",
                     "WAYLAND_DISPLAY=",
                     "LD_LIBRARY_PATH=",
                     "LSAN_OPTIONS=suppressions=" + std::string(std::getenv("SH_SOURCE_DIR")) +
                         "/tests/support/lsan_desktop.supp"};
      options.timeoutMs = 60000;
      std::vector<std::string> argv = {dir_.File("ShowHand")};
      argv.insert(argv.end(), args.begin(), args.end());
      result_ = test_support::RunChild(argv, options);
      finished_ = true;
    });
  }

  // Waits for the program to end; false after patience.
  bool WaitForEnd(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!finished_) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // The first visible window whose name matches.
  std::string WaitForWindow(const std::string& pattern) {
    bool ok = false;
    std::string out = Xdotool(display_.name(), {"search", "--sync", "--onlyvisible", "--name", pattern}, &ok);
    EXPECT_TRUE(ok) << out;
    return out.substr(0, out.find('\n'));
  }

  int WindowProcess(const std::string& window) {
    std::string out = Xdotool(display_.name(), {"getwindowpid", window});
    return std::atoi(out.c_str());
  }

  // The window's name properties as xprop prints them in a UTF-8 locale.
  std::string Names(const std::string& window) {
    test_support::ChildOptions options;
    options.env = {display_.Env(), "LC_ALL=C.UTF-8"};
    return test_support::RunChild({"/usr/bin/xprop", "-id", window, "WM_NAME", "_NET_WM_NAME"}, options).output;
  }

  // Whether the window's part of the screen shows the GBK text.
  bool ShowsText(const std::string& window, const char* gbkText) {
    std::smatch m;
    const std::string geometry = Xdotool(display_.name(), {"getwindowgeometry", window});
    if (!std::regex_search(geometry, m, std::regex(R"(Position: (\d+),(\d+)[\s\S]*Geometry: (\d+)x(\d+))"))) {
      return false;
    }
    const int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
    test_support::Screenshot screen;
    if (!test_support::TakeScreenshot(display_.name(), &screen) || x + w > screen.width || y + h > screen.height) {
      return false;
    }
    std::vector<std::uint32_t> part;
    for (int row = y; row < y + h; ++row) {
      for (int column = x; column < x + w; ++column) part.push_back(screen.At(column, row));
    }
    return test_support::PictureHasText(part, w, h, gbkText);
  }

  void Press(const std::string& window, const char* key) {
    Xdotool(display_.name(), {"windowfocus", "--sync", window});
    Xdotool(display_.name(), {"key", key});
  }

  bool WindowGone(const std::string& window) {
    for (int i = 0; i < 100; ++i) {
      bool ok = false;
      Xdotool(display_.name(), {"getwindowname", window}, &ok);
      if (!ok) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  test_support::VirtualDisplay display_{1280, 1024};
  test_support::TempDir dir_;
  std::thread run_;
  test_support::ChildResult result_;
  std::atomic<bool> finished_{false};
};

// Without a launch token the start fails with its warning, in a box that shows the text as
// it is (the display server's own fonts have none of these characters).
TEST_F(MessageBoxWindow, TheWarningOfAFailedStartShowsItsTextAndEnterClosesIt) {
  Start({});
  const std::string box = WaitForWindow("^Warning$");
  EXPECT_NE(Names(box).find("WM_NAME(STRING) = \"Warning\""), std::string::npos) << Names(box);
  EXPECT_NE(Names(box).find("_NET_WM_NAME(UTF8_STRING) = \"Warning\""), std::string::npos) << Names(box);
  EXPECT_TRUE(ShowsText(box, "错误 : 命令行数据不完整!"));

  Press(box, "Return");
  ASSERT_TRUE(WaitForEnd(20s));
  EXPECT_TRUE(result_.exited) << result_.output;
  EXPECT_NE(result_.exitCode, 0) << result_.output;
  EXPECT_TRUE(WindowGone(box));
}

// The crash handler starts the program this way for its apology.
TEST_F(MessageBoxWindow, TheCrashApologyShowsItsChineseCaptionAndEscapeClosesIt) {
  Start({"--message-box", "16", "异常警告", "程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[0]"});
  const std::string box = WaitForWindow(".");  // the box mode makes this one window only
  const std::string names = Names(box);
  EXPECT_NE(names.find("WM_NAME(COMPOUND_TEXT) = \"" + std::string(reinterpret_cast<const char*>(u8"异常警告")) + "\""),
            std::string::npos)
      << names;
  EXPECT_NE(names.find("_NET_WM_NAME(UTF8_STRING) = \"" + std::string(reinterpret_cast<const char*>(u8"异常警告")) +
                       "\""),
            std::string::npos)
      << names;
  EXPECT_TRUE(ShowsText(box, "程序遇到未知问题即将被关闭,"));

  Press(box, "Escape");
  ASSERT_TRUE(WaitForEnd(20s));
  EXPECT_TRUE(result_.exited) << result_.output;
  EXPECT_EQ(result_.exitCode, 0) << result_.output;
  EXPECT_FALSE(fs::exists(dir_.File("ShowHand~0.log"))) << "the box mode does nothing else";
}

// Told to quit, the program closes its box and ends; killed, its box goes with it.
TEST_F(MessageBoxWindow, AnOpenBoxNeverOutlivesTheProgram) {
  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    if (run_.joinable()) run_.join();
    finished_ = false;
    Start({});
    const std::string box = WaitForWindow("^Warning$");
    const int helper = WindowProcess(box);
    ASSERT_GT(helper, 0);
    std::ifstream stat("/proc/" + std::to_string(helper) + "/stat");
    std::string pid, name, state, parent;
    stat >> pid >> name >> state >> parent;
    ASSERT_EQ(kill(std::stoi(parent), signal), 0);

    ASSERT_TRUE(WaitForEnd(20s));
    if (signal == SIGTERM) {
      EXPECT_TRUE(result_.exited) << result_.output;
    } else {
      EXPECT_EQ(result_.signal, SIGKILL) << result_.output;
    }
    EXPECT_TRUE(test_support::ProcessEnds(helper, 5000));
    EXPECT_TRUE(WindowGone(box));
  }
}

}  // namespace

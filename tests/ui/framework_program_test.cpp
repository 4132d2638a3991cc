// A whole program on the engine: its 1024 x 768 window runs the frame loop until SIGTERM, then
// everything is released in order.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/painter.h"
#include "platform/clock.h"
#include "platform/module.h"
#include "platform/signals.h"
#include "platform/window/window_present.h"
#include "tests/support/temp_dir.h"
#include "ui/base_app.h"
#include "ui/gui/gui.h"
#include "ui/ui_root.h"

namespace {

constexpr ARGB kPanelColour = 0xFF2060A0;

// A panel that fills itself and counts its frames, and those run off the thread that made it.
class Panel : public GUI {
 public:
  int frames = 0;
  int framesElsewhere = 0;
  bool OnUpdate(float seconds) override {
    ++frames;
    if (std::this_thread::get_id() != maker_) ++framesElsewhere;
    return GUI::OnUpdate(seconds);
  }
  bool OnDraw(int x, int y, int w, int h) override {
    GetPainter()->FillRect(nullptr, x, y, w, h, kPanelColour);
    return true;
  }

 private:
  const std::thread::id maker_ = std::this_thread::get_id();
};

class PanelApp : public BaseApp {
 public:
  Panel* panel = nullptr;
  int InitFramework(uiRoot* root) override {
    panel = new Panel;
    return panel->Create("panel", 200, 100, nullptr, 0) && root->AddChild(panel, 100, 50);
  }
};

// Runs in a process of its own; the exit code says what went wrong.
[[noreturn]] void RunUntilTerminated(const std::string& folder) {
  platform::SetProgramFile((folder + "Frame").c_str());
  platform::InstallQuitSignals();
  PanelApp app;
  EngineParams params;
  if (!app.Init(nullptr, &params, nullptr)) std::exit(10);
  platform::HWND hwnd = app.CreateFramework("frame", 1024, 768, 0x161, nullptr);
  if (hwnd == nullptr) std::exit(11);
  std::thread terminator([] {
    platform::Sleep(400);
    std::raise(SIGTERM);
  });
  int ran = app.Run(hwnd, 0, 0, 30, 1);
  terminator.join();
  std::vector<std::uint32_t> pixels;
  int w = 0;
  int h = 0;
  bool read = platform::ReadWindowPixels(hwnd, &pixels, &w, &h);
  int frames = app.panel != nullptr ? app.panel->frames : 0;
  app.DestroyFramework(hwnd);
  app.Release(nullptr);
  std::fprintf(stderr, "ran %d frames %d size %dx%d\n", ran, frames, w, h);
  if (ran != 1) std::exit(12);
  if (!read || w != 1024 || h != 768) std::exit(13);
  if ((pixels[100 * 1024 + 150] | 0xFF000000u) != kPanelColour) std::exit(14);
  if ((pixels[10 * 1024 + 10] | 0xFF000000u) == kPanelColour) std::exit(15);
  if (frames < 5) std::exit(16);  // about 12 at 30 a second in 0.4 s
  std::exit(0);
}

// The same program with its frame loop on a thread of its own: Run answers at once, this
// thread handles the window's messages until a close from elsewhere ends the loop.
[[noreturn]] void RunOnALoopThreadUntilClosed(const std::string& folder) {
  platform::SetProgramFile((folder + "Frame").c_str());
  PanelApp app;
  EngineParams params;
  if (!app.Init(nullptr, &params, nullptr)) std::exit(10);
  platform::HWND hwnd = app.CreateFramework("frame", 1024, 768, 0x161, nullptr);
  if (hwnd == nullptr) std::exit(11);
  if (app.Run(hwnd, 1, 0, 30, 1) != 1) std::exit(12);
  std::thread closer([hwnd] {
    platform::Sleep(400);
    platform::PostMessage(hwnd, platform::WM_CLOSE, 0, 0);
  });
  const uiRoot* root = uiRoot::FindRoot(hwnd);
  while (root->IsRunning() != 0) {
    platform::MSG msg;
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
    platform::WaitForMessage(10);
  }
  closer.join();
  const bool closed = !platform::IsWindow(hwnd);
  app.DestroyFramework(hwnd);
  const int frames = app.panel->frames, elsewhere = app.panel->framesElsewhere;
  app.Release(nullptr);
  std::fprintf(stderr, "closed %d frames %d elsewhere %d\n", closed, frames, elsewhere);
  if (!closed) std::exit(13);
  if (frames < 5 || elsewhere != frames) std::exit(14);
  std::exit(0);
}

TEST(FrameworkProgram, RunsItsFrameLoopOnAThreadOfItsOwnUntilTheWindowCloses) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test_support::TempDir dir;
  EXPECT_EXIT(RunOnALoopThreadUntilClosed(dir.path()), ::testing::ExitedWithCode(0), "closed 1 frames");
  const std::string log = dir.Read("Frame~0.log");
  EXPECT_NE(log.find("] Successful release.\r\n\r"), std::string::npos) << log;
}

TEST(FrameworkProgram, RunsItsWindowUntilSigtermThenReleasesInOrder) {
  // Forked, not re-run, so the child writes its log into this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  test_support::TempDir dir;
  EXPECT_EXIT(RunUntilTerminated(dir.path()), ::testing::ExitedWithCode(0), "ran 1 frames");

  std::string log = dir.Read("Frame~0.log");
  std::vector<std::string> texts;
  for (std::size_t pos = 0; pos < log.size();) {
    std::size_t end = log.find("\r\n\r", pos);
    if (end == std::string::npos) break;
    texts.push_back(log.substr(pos + 11, end - pos - 11));
    pos = end + 3;
  }
  ASSERT_GE(texts.size(), 3u) << log;
  EXPECT_EQ(texts.front(), "DARU'D ORAV ORAZUZ.");
  EXPECT_EQ(texts[1], "Version: 2.6.1016");
  EXPECT_EQ(texts.back(), "Successful release.");
}

}  // namespace

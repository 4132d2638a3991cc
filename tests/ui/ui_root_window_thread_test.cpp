// Window-thread mode: the frame loop updates and draws the tree on a thread of its own while
// the window's thread routes the user's input into the tree and resizes it, never both at
// once, and the loop ends, waited for, when the window goes. The thread sanitizer build runs
// these (scripts/test --tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/painter.h"
#include "platform/window/window_present.h"
#include "tests/support/sdl_events.h"
#include "tests/ui/ui_root_test_support.h"

namespace uiroottest {
namespace {

using Clock = std::chrono::steady_clock;

// Handles the window's messages on this thread until done() holds; false after five seconds.
bool PumpUntil(const std::function<bool()>& done) {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (Clock::now() > end) return false;
    DrainQueue();
    WaitForMessage(5);
  }
  return true;
}

// Counts where its frames run, its clicks, and frames that met a resize of its parent.
class FrameWatch : public GUI {
 public:
  FrameWatch() { Create("watch", 40, 40, nullptr, 0); }

  bool OnUpdate(float seconds) override {
    Note(&loopUpdates);
    return GUI::OnUpdate(seconds);
  }
  bool OnDraw(int x, int y, int width, int height) override {
    Note(&loopDraws);
    GetPainter()->FillRect(nullptr, x, y, width, height, 0xFF20A060);
    return true;
  }
  // Slot 30, reached from the root's size change: a slow one, so that a frame running beside
  // it would be seen.
  void OnParentSize(int width, int height) override {
    resizing = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    resizing = false;
    GUI::OnParentSize(width, height);
  }
  void OnLButton(int x, int y, MouseState state) override {
    if (state == MSTATE_CLICK && std::this_thread::get_id() == windowThread) ++clicks;
  }

  const std::thread::id windowThread = std::this_thread::get_id();
  std::atomic<int> loopUpdates{0}, loopDraws{0}, clicks{0}, framesInAResize{0};
  std::atomic<bool> resizing{false};

 private:
  void Note(std::atomic<int>* count) {
    if (resizing) ++framesInAResize;
    if (std::this_thread::get_id() != windowThread) ++*count;
  }
};

class WindowThreadTest : public RootFixture {
 protected:
  FrameWatch* AddWatch() {
    auto* watch = new FrameWatch;
    EXPECT_TRUE(root->AddChild(watch, 10, 10));
    return watch;
  }
};

TEST_F(WindowThreadTest, FramesRunOnTheLoopThreadWhileInputAndResizesComeOnTheWindowsThread) {
  FrameWatch* watch = AddWatch();
  ASSERT_EQ(root->Run(1, 0xFF336699, 200, 1), 1);
  EXPECT_EQ(root->IsRunning(), 1u) << "Run answers at once";
  EXPECT_EQ(root->Run(1, 0, 200, 1), 0) << "a second loop";
  ASSERT_TRUE(PumpUntil([&] { return watch->loopDraws >= 5; }));
  EXPECT_GE(watch->loopUpdates, 5);
  // What the loop thread presented reached the window.
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadWindowPixels(hwnd, &pixels, &w, &h));
  EXPECT_EQ(pixels[static_cast<std::size_t>(20) * w + 20], 0xFF20A060u);
  EXPECT_EQ(pixels[static_cast<std::size_t>(5) * w + 5], 0xFF336699u);

  // The user's click, taken from the display and routed on this thread while frames run.
  ASSERT_TRUE(test_support::PushPointerMove(hwnd, 20, 20));
  ASSERT_TRUE(PumpUntil([&] { return !root->IsInputBlocked(); }));
  ASSERT_TRUE(test_support::PushLeftClick(hwnd, 20, 20));
  EXPECT_TRUE(PumpUntil([&] { return watch->clicks == 1; }));

  // Resizes on this thread: no frame runs while one is under way, and frames go on after.
  for (int width : {320, 360, 300}) {
    ASSERT_TRUE(root->MoveWindow(0, 0, width, 220, true, true));
    EXPECT_EQ(root->GetPainter()->GetWidth(), width);
  }
  const int drawn = watch->loopDraws;
  EXPECT_TRUE(PumpUntil([&] { return watch->loopDraws >= drawn + 3; }));
  EXPECT_EQ(watch->framesInAResize, 0);

  // Closed: the loop ends, then Destroy waits for its thread and deletes the root.
  ASSERT_TRUE(PostMessage(hwnd, WM_CLOSE, 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return root->IsRunning() == 0; }));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(root->Destroy(), 1);
  root = nullptr;
  EXPECT_EQ(uiRoot::FindRoot(hwnd), nullptr);
}

TEST_F(WindowThreadTest, DestroyWhileTheLoopRunsEndsItAndWaitsForIt) {
  FrameWatch* watch = AddWatch();
  ASSERT_EQ(root->Run(1, 0, 200, 1), 1);
  ASSERT_TRUE(PumpUntil([&] { return watch->loopDraws >= 2; }));
  EXPECT_EQ(root->Destroy(), 1);
  root = nullptr;
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(uiRoot::FindRoot(hwnd), nullptr);
}

TEST_F(WindowThreadTest, AQuitPostedOnTheLoopThreadEndsTheLoopAndLeavesTheWindow) {
  Probe* ticker = Add("T", 0, 0, 10, 10);
  ticker->onUpdate = [] { PostQuitMessage(0); };
  ASSERT_EQ(root->Run(1, 0, 200, 1), 1);
  ASSERT_TRUE(PumpUntil([&] { return root->IsRunning() == 0; }));
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(root->Destroy(), 1);
  root = nullptr;
  EXPECT_TRUE(IsWindow(hwnd)) << "after a quit message the window stays";
}

}  // namespace
}  // namespace uiroottest

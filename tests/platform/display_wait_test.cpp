// The frame loop's wait where the windows are on an X server: it sleeps on the server's
// connection and still ends at once for posts, timers and the server's input.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "tests/support/virtual_display.h"
#include "window_test_support.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;
using window_test::kLongWait;
using window_test::kWoken;
using window_test::TimedWait;

// Run by the test below as a child on a virtual display (DISPLAY and SH_DISPLAY name it).
TEST(DisplayWaitChild, DISABLED_EndsForPostsInputAndTimersAndElseAtItsTime) {
  HWND top = CreateWindowEx(0, window_test::TestClass(), "top", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(detail::WaitsOnDisplay());
  window_test::DrainQueue();

  EXPECT_LT(window_test::TimedWaitForAPostFromAnotherThread(top), kWoken);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, window_test::kPostedFromAnotherThread);
  window_test::DrainQueue();
  window_test::Log().Take();

  // The server's own input: the pointer moved onto the window.
  const std::string display = std::getenv("SH_DISPLAY");
  bool moved = false;
  std::thread mover([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    test_support::Xdotool(display, {"mousemove", "20", "30"}, &moved);
  });
  const Clock::time_point start = Clock::now();
  bool sawMotion = false;
  while (!sawMotion && Clock::now() - start < kWoken) {
    WaitForMessage(kLongWait);
    window_test::DrainQueue();
    sawMotion = !window_test::Log().Take({WM_MOUSEMOVE}).empty();
  }
  mover.join();
  ASSERT_TRUE(moved);
  EXPECT_TRUE(sawMotion);

  ASSERT_EQ(SetTimer(top, 5, 30), 5u);
  EXPECT_LT(TimedWait(kLongWait), kWoken);
  KillTimer(top, 5);
  window_test::DrainQueue();

  EXPECT_GE(TimedWait(40), std::chrono::milliseconds(35));
  DestroyWindow(top);
}

TEST(DisplayWait, FrameLoopSleepsOnTheServersConnection) {
  window_test::ExpectToPassOnAVirtualDisplay("DisplayWaitChild");
}

}  // namespace

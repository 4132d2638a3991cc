// The frame loop's wait where the windows are on an X server: it sleeps on the server's
// connection and still ends at once for posts, timers and the server's input; another event
// loop's descriptors and time-out join it.
#include "platform/window/display_wait.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "tests/support/display_child.h"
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

// An event loop of its own on one descriptor, with a time-out, counting what it was given.
class CounterSource final : public detail::WaitSource {
 public:
  CounterSource() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~CounterSource() { close(fd_); }
  int PrepareWait(pollfd* fds, int capacity, int* timeoutMs) override {
    ++prepared;
    if (timeout >= 0 && (*timeoutMs < 0 || timeout < *timeoutMs)) *timeoutMs = timeout;
    fds[0] = {fd_, POLLIN, 0};
    return 1;
  }
  void Dispatch(pollfd* fds, int count) override {
    ++dispatched;
    ready += count == 1 && (fds[0].revents & POLLIN) != 0 ? 1 : 0;
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t got = read(fd_, &value, sizeof value);
  }
  void Signal() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = write(fd_, &one, sizeof one);
  }
  int timeout = -1;
  int prepared = 0;
  int dispatched = 0;
  int ready = 0;

 private:
  int fd_;
};

TEST(DisplayWaitChild, DISABLED_ServesItsWaitSourceWhileItWaits) {
  HWND top = CreateWindowEx(0, window_test::TestClass(), "top", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  window_test::DrainQueue();
  CounterSource source;
  detail::SetWaitSource(&source);

  // Its descriptor ends the wait, and it runs with what the wait found there (the server's
  // own events about the new window may end a wait first).
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    source.Signal();
  });
  const Clock::time_point start = Clock::now();
  while (source.ready == 0 && Clock::now() - start < kWoken) {
    WaitForMessage(kLongWait);
    window_test::DrainQueue();
  }
  signaller.join();
  EXPECT_LT(Clock::now() - start, kWoken);
  EXPECT_EQ(source.ready, 1);
  EXPECT_EQ(source.prepared, source.dispatched);

  // Its time-out ends the wait too; a wait it does not need is not cut short.
  source.timeout = 30;
  EXPECT_LT(TimedWait(kLongWait), kWoken);
  EXPECT_EQ(source.ready, 1);
  source.timeout = -1;
  EXPECT_GE(TimedWait(40), std::chrono::milliseconds(35));

  // A loop too busy to wait still lets it run when it looks at its messages.
  source.Signal();
  const int before = source.dispatched;
  MSG msg;
  for (int i = 0; i < 20 && source.ready == 1; ++i) {
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(source.dispatched, before);
  EXPECT_EQ(source.ready, 2);
  EXPECT_EQ(source.prepared, source.dispatched);

  detail::SetWaitSource(nullptr);
  DestroyWindow(top);
}

TEST(DisplayWait, FrameLoopSleepsOnTheServersConnection) {
  test_support::ExpectPassOnVirtualDisplay("DisplayWaitChild.DISABLED_EndsForPostsInputAndTimersAndElseAtItsTime", 320,
                                           240);
}

TEST(DisplayWait, AnotherEventLoopJoinsTheWait) {
  test_support::ExpectPassOnVirtualDisplay("DisplayWaitChild.DISABLED_ServesItsWaitSourceWhileItWaits", 320, 240);
}

}  // namespace

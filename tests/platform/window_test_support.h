// Helpers of the window layer tests: a procedure that records what it receives, a class
// registered once, a fake clock, and a timed wait for messages.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/window/window.h"
#include "tests/support/display_child.h"

namespace window_test {

struct Received {
  platform::HWND hwnd;
  platform::UINT message;
  platform::WPARAM wParam;
  platform::LPARAM lParam;
};

// Messages the recording procedure saw, in order; thread-safe.
class Recorder {
 public:
  void Add(const Received& r) {
    std::lock_guard<std::mutex> guard(lock_);
    items_.push_back(r);
  }
  std::vector<Received> Take() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(items_, {});
  }
  // Only the messages with these numbers, in order.
  std::vector<Received> Take(std::initializer_list<platform::UINT> numbers) {
    std::vector<Received> kept;
    for (const Received& r : Take()) {
      for (platform::UINT n : numbers) {
        if (r.message == n) kept.push_back(r);
      }
    }
    return kept;
  }

 private:
  std::mutex lock_;
  std::vector<Received> items_;
};

inline Recorder& Log() {
  static Recorder recorder;
  return recorder;
}

// Records every message, answers 1 for WM_NCCREATE and 100 + message for WM_USER and above,
// and passes the rest to DefWindowProc.
inline platform::LRESULT RecordingProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                                       platform::LPARAM lParam) {
  Log().Add(Received{hwnd, message, wParam, lParam});
  if (message >= platform::WM_USER) return 100 + static_cast<platform::LRESULT>(message - platform::WM_USER);
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

// "WindowTest" (plain) and "WindowTestDbl" (CS_DBLCLKS), registered on first use.
inline const char* TestClass(bool doubleClicks = false) {
  static bool registered = [] {
    platform::WNDCLASSEX plain{0, &RecordingProc, nullptr, "WindowTest"};
    platform::WNDCLASSEX dbl{platform::CS_DBLCLKS, &RecordingProc, nullptr, "WindowTestDbl"};
    return platform::RegisterClassEx(&plain) && platform::RegisterClassEx(&dbl);
  }();
  (void)registered;
  return doubleClicks ? "WindowTestDbl" : "WindowTest";
}

inline platform::HWND MakeMessageWindow() {
  return platform::CreateWindowEx(0, TestClass(), "msg", 0, 0, 0, 0, 0, platform::HWND_MESSAGE, nullptr, nullptr,
                                  nullptr);
}

inline std::atomic<std::uint32_t>& FakeNow() {
  static std::atomic<std::uint32_t> now{0};
  return now;
}

// Installs the fake clock for the scope of the object.
class FakeClock {
 public:
  explicit FakeClock(std::uint32_t start) {
    FakeNow() = start;
    platform::SetFakeClock([] { return FakeNow().load(); });
  }
  ~FakeClock() { platform::SetFakeClock(nullptr); }
  void Advance(std::uint32_t ms) { FakeNow() += ms; }
};

// Takes every waiting message and dispatches it.
inline int DrainQueue(platform::HWND filter = nullptr) {
  platform::MSG msg{};
  int count = 0;
  while (platform::PeekMessage(&msg, filter, 0, 0, platform::PM_REMOVE)) {
    platform::DispatchMessage(&msg);
    ++count;
  }
  return count;
}

// Runs WaitForMessage(timeout) and answers how long it took.
inline std::chrono::steady_clock::duration TimedWait(std::uint32_t timeout) {
  const auto start = std::chrono::steady_clock::now();
  platform::WaitForMessage(timeout);
  return std::chrono::steady_clock::now() - start;
}

// A wait of kLongWait that ends within kWoken ended because something came, not by time.
inline constexpr std::uint32_t kLongWait = 20000;
inline constexpr auto kWoken = std::chrono::seconds(5);

// Waits kLongWait for a message while another thread posts kPostedFromAnotherThread to hwnd
// after 50 ms; answers how long the wait took. The post is left in the queue.
inline constexpr platform::UINT kPostedFromAnotherThread = platform::WM_USER + 7;
inline std::chrono::steady_clock::duration TimedWaitForAPostFromAnotherThread(platform::HWND hwnd) {
  std::thread poster([hwnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    platform::PostMessage(hwnd, kPostedFromAnotherThread, 0, 0);
  });
  const auto took = TimedWait(kLongWait);
  poster.join();
  return took;
}

// Runs this test program's disabled tests of the suite named (their bodies run on an X server)
// as a child on a virtual display of its own, which DISPLAY and SH_DISPLAY name, and expects
// them to pass.
inline void ExpectToPassOnAVirtualDisplay(const std::string& suite) {
  test_support::ExpectPassOnVirtualDisplay(suite + ".*", 320, 240);
}

}  // namespace window_test

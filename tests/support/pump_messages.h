// Runs the calling thread's message loop until a condition holds, for tests that wait on
// something the loop delivers.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/window/window.h"

namespace test_support {

// Dispatches messages until done holds (true) or timeoutMs pass (false).
inline bool PumpMessagesUntil(const std::function<bool()>& done, std::uint32_t timeoutMs = 5000) {
  const std::uint32_t start = platform::GetTickCount();
  platform::MSG msg;
  while (!done()) {
    if (platform::TickDiff(platform::GetTickCount(), start) > static_cast<std::int32_t>(timeoutMs)) return false;
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
    platform::Sleep(2);
  }
  return true;
}

}  // namespace test_support

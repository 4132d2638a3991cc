// Monotonic time: the millisecond tick count and the performance counter.
#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, wrapping at 2^32; compare with TickDiff.
std::uint32_t GetTickCount();

// Wrap-safe signed distance from earlier to later.
constexpr std::int32_t TickDiff(std::uint32_t later, std::uint32_t earlier) {
  return static_cast<std::int32_t>(later - earlier);
}

// Nanosecond resolution counter and its frequency (counts per second).
std::int64_t QueryPerformanceCounter();
std::int64_t QueryPerformanceFrequency();

void Sleep(std::uint32_t milliseconds);

// Tests replace the clock: every reading returns source() milliseconds. Null restores it.
void SetFakeClock(std::uint32_t (*source)());

}  // namespace platform

/*
 * Both readings come from steady_clock, or from one installed test function, so they stay in step
 * under a fake clock.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {
std::atomic<std::uint32_t (*)()> g_fake{nullptr};

std::int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

std::uint32_t GetTickCount() {
  if (auto fake = g_fake.load()) return fake();
  // The cast keeps the low 32 bits, so 4294967296 ms reads as 0.
  return static_cast<std::uint32_t>(SteadyNanoseconds() / 1000000);
}

std::int64_t QueryPerformanceCounter() {
  // Widening comes first: 5000 ms gives 5000000000, too large for 32 bits.
  if (auto fake = g_fake.load()) return static_cast<std::int64_t>(fake()) * 1000000;
  return SteadyNanoseconds();
}

std::int64_t QueryPerformanceFrequency() { return 1000000000; }

void Sleep(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void SetFakeClock(std::uint32_t (*source)()) { g_fake.store(source); }

}  // namespace platform

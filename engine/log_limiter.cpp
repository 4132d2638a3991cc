/*
 * Decides under the lock whether a line may be written, then formats and writes it after the lock
 * is released.
 */
#include "engine/log_limiter.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/runtime.h"
#include "platform/clock.h"

bool LogLimiter::Admit(std::uint32_t now, std::uint32_t* report) {
  std::lock_guard<std::mutex> guard(lock_);
  // Unsigned distances: a wrapped tick count, or a clock that went back, counts as a long gap.
  const bool quiet = !started_ || now - lastCall_ >= intervalMs_;
  started_ = true;
  lastCall_ = now;
  *report = 0;
  // At the default interval, a first drop at tick 5000 is reported by the first call from tick
  // 65000 on.
  if (dropped_ > 0 && now - firstDrop_ >= intervalMs_) {
    *report = dropped_;
    dropped_ = 0;
  }
  // Dropped calls move lastCall_ too, so a steady stream never earns its allowance back.
  if (quiet) written_ = 0;
  if (written_ < burst_) {
    ++written_;
    return true;
  }
  if (dropped_ == 0) firstDrop_ = now;
  ++dropped_;
  return false;
}

bool LogLimiter::Log(const char* format, ...) {
  std::uint32_t report = 0;
  const bool write = Admit(platform::GetTickCount(), &report);
  if (report > 0) EngineLog(LOG_INFO, "%s: %u similar lines dropped", topic_, report);
  if (!write) return false;
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so the second pass needs its own.
  va_list measure;
  va_copy(measure, args);
  const int size = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  EngineLog(LOG_INFO, "%s", text.c_str());
  return true;
}

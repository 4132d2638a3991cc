// A bound on log lines that another party can cause as often as it likes (a server's
// malformed packets, out-of-range values in its messages): without one, a peer fills the
// disk with log files and keeps the window busy writing them.
//
// Each kind of line keeps its own limiter. The first lines of a run are written at LOG_INFO
// (never a box); after them lines are only counted, and one line a minute tells how many
// were dropped. A minute without any line gives the allowance back. A dropped line costs a
// lock and a count: its text is never formatted. Any thread.
#pragma once
#include <cstdint>
#include <mutex>

class LogLimiter {
 public:
  static constexpr std::uint32_t kDefaultBurst = 10;
  static constexpr std::uint32_t kDefaultIntervalMs = 60000;

  // topic names the kind of line in the dropped-lines report; it must outlive the limiter.
  // Constant-initialised, so a limiter at namespace scope is ready before any code runs.
  constexpr explicit LogLimiter(const char* topic, std::uint32_t burst = kDefaultBurst,
                                std::uint32_t intervalMs = kDefaultIntervalMs)
      : topic_(topic), burst_(burst), intervalMs_(intervalMs) {}
  LogLimiter(const LogLimiter&) = delete;
  LogLimiter& operator=(const LogLimiter&) = delete;

  // Writes the formatted line at LOG_INFO unless the allowance is used up; true when written.
  bool Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  // Decides under the lock; the report of dropped lines, when one is due, goes in *report.
  bool Admit(std::uint32_t now, std::uint32_t* report);

  const char* const topic_;
  const std::uint32_t burst_;
  const std::uint32_t intervalMs_;
  std::mutex lock_;
  bool started_ = false;
  std::uint32_t lastCall_ = 0;
  std::uint32_t firstDrop_ = 0;  // tick of the first line dropped since the last report
  std::uint32_t written_ = 0;
  std::uint32_t dropped_ = 0;
};

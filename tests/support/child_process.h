// Runs a program as a child process with a bounded time, for tests of whole programs.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct ChildResult {
  bool exited = false;    // ended by itself (not killed after the time-out)
  int exitCode = -1;      // 0..255 when exited
  int signal = 0;         // the signal that ended it, when not exited
  std::string output;     // standard output and standard error together
};

struct ChildOptions {
  std::vector<std::string> env;  // "NAME=value" entries added to the test's environment, replacing its own
  int timeoutMs = 20000;
  // When > 0: SIGTERM is sent after this many milliseconds, then the child is waited for.
  int terminateAfterMs = 0;
  // When set: SIGTERM is sent as soon as it answers true (asked every 20 ms).
  std::function<bool()> terminateWhen;
};

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace test_support

// Runs a program as a child process with a bounded time, for tests of whole programs.
#pragma once
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct ChildResult {
  bool exited = false;    // ended by itself (not killed after the time-out)
  int exitCode = -1;      // 0..255 when exited
  int signal = 0;         // the signal that ended it, when not exited
  std::string output;     // standard output and standard error together
  int pid = 0;            // the child's process id (its process group's with ownProcessGroup)
};

struct ChildOptions {
  std::vector<std::string> env;  // "NAME=value" entries added to the test's environment, replacing its own
  int timeoutMs = 20000;
  // When > 0: SIGTERM is sent after this many milliseconds, then the child is waited for.
  int terminateAfterMs = 0;
  // When set: SIGTERM is sent as soon as it answers true (asked every 20 ms).
  std::function<bool()> terminateWhen;
  // The signal those two send instead of SIGTERM.
  int terminateSignal = SIGTERM;
  // The child leads a process group of its own, and the signal goes to the whole group, as
  // a terminal's Ctrl-C does.
  bool ownProcessGroup = false;
};

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace test_support

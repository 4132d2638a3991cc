// Running the real program from a benchmark: child processes, their output files and their
// figures in /proc, and the local room server the program connects to.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// A child process started with extra environment entries, its standard output and error in a
// file, and its standard input from a string; ended with SIGTERM and waited for when dropped.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output,
          const std::string& input);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  pid_t pid() const { return pid_; }
  // Sends SIGTERM and waits for the process to end.
  void End();

 private:
  pid_t pid_ = 0;
};

std::string ReadAll(const std::string& path);
// How many times text occurs in the file.
int CountInFile(const std::string& path, const std::string& text);
// Waits (polling every millisecond) until the file holds text at least count times; the rest
// of the line after its last occurrence, or empty when the time ran out.
std::string WaitForText(const std::string& path, const std::string& text, std::chrono::milliseconds patience,
                        int count = 1);
// The process's user and system time in clock ticks; -1 when it is gone.
long CpuTicks(pid_t pid);
// The process's peak resident memory in bytes; -1 when it is gone.
long long PeakResidentBytes(pid_t pid);
// The first child process of parent; 0 when none.
pid_t ChildOf(pid_t parent);

// The local room server of the program folder bin on 127.0.0.1, its log in log.
class RoomServer {
 public:
  // extraArgs go to the server after its host and port.
  RoomServer(const std::string& bin, const std::string& log, const std::vector<std::string>& extraArgs = {});
  bool ok() const { return !port_.empty(); }
  const std::string& port() const { return port_; }
  // The launcher's command line that starts the client of bin against this server.
  std::vector<std::string> LauncherArgs(const std::string& bin) const;

 private:
  Process process_;
  std::string port_;
};

}  // namespace bench

// The program idle in its room: the real client started the way the run script starts it (the
// local room server, the launch data left by the launcher) in a real window on a virtual X
// server, logged in and left alone for ten seconds, against a sleep run beside it for the same
// time. Both report the CPU time per second of wall time as a percentage of one core
// (core_percent, sleep_core_percent); the target for the client is below 1.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr auto kIdleTime = 10s;

// A child process started with extra environment entries, its standard output and error in a
// file, and its standard input from a string; ended with SIGTERM and waited for when dropped.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output,
          const std::string& input) {
    std::vector<std::string> environment(env);
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    // A child that gets less reads the end of its input early, as a closed terminal would give.
    const ssize_t written = input.empty() ? 0 : write(pipeFds[1], input.data(), input.size());
    static_cast<void>(written);
    close(pipeFds[1]);
  }
  ~Process() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until the file holds text; the text after it up to the line's end, or empty.
std::string WaitForText(const std::string& path, const std::string& text, Clock::duration patience) {
  const Clock::time_point end = Clock::now() + patience;
  while (Clock::now() < end) {
    const std::string all = ReadAll(path);
    const std::size_t at = all.find(text);
    if (at != std::string::npos) {
      const std::size_t from = at + text.size();
      return all.substr(from, all.find('\n', from) - from) + "\n";
    }
    std::this_thread::sleep_for(20ms);
  }
  return {};
}

// The fields of /proc/<pid>/stat after the command's closing parenthesis.
std::vector<std::string> StatFields(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream in(stat.substr(close + 1));
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// The process's user and system time in clock ticks; -1 when it is gone.
long CpuTicks(pid_t pid) {
  const std::vector<std::string> f = StatFields(pid);
  return f.size() > 12 ? std::stol(f[11]) + std::stol(f[12]) : -1;
}

// The first child process of parent.
pid_t ChildOf(pid_t parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const std::vector<std::string> f = StatFields(pid);
    if (f.size() > 1 && std::stol(f[1]) == parent) return pid;
  }
  return 0;
}

void BM_IdleInTheRoom(benchmark::State& state) {
  test_support::VirtualDisplay display(1280, 1024);
  if (!display.ok()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  const std::string bin = SH_BENCH_PROGRAM_DIR;
  test_support::TempDir logs;
  Process server({bin + "/room_server", "--host", "127.0.0.1", "--port", "0"}, {}, logs.File("server.log"), "");
  std::string port = WaitForText(logs.File("server.log"), "room_server listening on 127.0.0.1:", 10s);
  port = port.substr(0, port.find_first_not_of("0123456789"));
  if (server.pid() <= 0 || port.empty()) {
    state.SkipWithError("the room server did not start");
    return;
  }
  Process launcher({bin + "/launcher", "--client", bin + "/ShowHand", "--host", "127.0.0.1", "--port", port,
                    "--user-id", "1001", "--credential-file", "-", "--title", "Idle", "--room", "Idle"},
                   {display.Env(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "SH_HEADLESS=1"},
                   logs.File("client.log"), "local");
  // Logged in: the client's login request reached the server.
  if (WaitForText(logs.File("server.log"), ": received 11100 ", 60s).empty()) {
    state.SkipWithError("the client did not log in");
    return;
  }
  const pid_t client = ChildOf(launcher.pid());
  // The room's first frames draw the whole window and the views settle; idle is what follows.
  std::this_thread::sleep_for(2s);
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  for (auto _ : state) {
    const Clock::time_point wall0 = Clock::now();
    Process sleeper({"/bin/sleep", std::to_string(std::chrono::seconds(kIdleTime).count())}, {}, "/dev/null", "");
    const long client0 = CpuTicks(client), sleep0 = CpuTicks(sleeper.pid());
    std::this_thread::sleep_for(kIdleTime - 50ms);
    const long client1 = CpuTicks(client), sleep1 = CpuTicks(sleeper.pid());
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    if (client <= 0 || client0 < 0 || client1 < 0) {
      state.SkipWithError("the client ended");
      return;
    }
    state.counters["core_percent"] = 100.0 * static_cast<double>(client1 - client0) / ticksPerSecond / wall;
    state.counters["sleep_core_percent"] = 100.0 * static_cast<double>(sleep1 - sleep0) / ticksPerSecond / wall;
  }
}
BENCHMARK(BM_IdleInTheRoom)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

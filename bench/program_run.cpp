/*
 * Starts child processes with their output sent to a file, then learns about them by polling that
 * file and by reading /proc. Both paths go through one whole-file read that gives an empty string
 * when the file can't be opened, so a log not yet written or a process already gone shows up as
 * "nothing found". The room server is built on the same pieces: it is spawned, and its log is then
 * searched for the port it reports.
 */
#include "bench/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace bench {

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output,
                 const std::string& input) {
  // The given entries go before the inherited ones, so a lookup that takes the first match finds
  // them first.
  std::vector<std::string> environment(env);
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // Pointers are taken only once environment is complete, since growing it could move the strings
  // they point into.
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  // Without this the child would itself hold a write end of its input and never read end of file.
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the open above, so that standard error joins the file and not the parent's output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // args[0] has to be a path, as posix_spawn doesn't search PATH. A failed spawn leaves pid_
  // unspecified, hence the reset.
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  // A child that gets less reads the end of its input early, as a closed terminal would give.
  const ssize_t written = input.empty() ? 0 : write(pipeFds[1], input.data(), input.size());
  static_cast<void>(written);
  close(pipeFds[1]);
}

Process::~Process() { End(); }

void Process::End() {
  // Makes a second call harmless, and keeps kill from getting 0, which would signal the whole
  // process group.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = 0;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int CountInFile(const std::string& path, const std::string& text) {
  const std::string all = ReadAll(path);
  int count = 0;
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++count;
  return count;
}

std::string WaitForText(const std::string& path, const std::string& text, std::chrono::milliseconds patience,
                        int count) {
  const auto end = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < end) {
    const std::string all = ReadAll(path);
    int found = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++found;
    if (found >= count) {
      const std::size_t from = all.rfind(text) + text.size();
      // The added newline keeps a match at the end of a line from looking like a timeout, which
      // gives an empty string.
      return all.substr(from, all.find('\n', from) - from) + "\n";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return {};
}

namespace {

// The fields of /proc/<pid>/stat after the command's closing parenthesis.
std::vector<std::string> StatFields(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  // The last parenthesis counts because a command name may hold some: "7 (a) b) S 3" gives "S",
  // "3".
  const std::size_t close = stat.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream in(stat.substr(close + 1));
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

}  // namespace

long CpuTicks(pid_t pid) {
  const std::vector<std::string> f = StatFields(pid);
  // Counted from the state at index 0, user time is at 11 and system time at 12.
  return f.size() > 12 ? std::stol(f[11]) + std::stol(f[12]) : -1;
}

long long PeakResidentBytes(pid_t pid) {
  std::istringstream in(ReadAll("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(in, line);) {
    // The kernel gives this figure in kB: "VmHWM: 2048 kB" becomes 2097152.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

pid_t ChildOf(pid_t parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const std::vector<std::string> f = StatFields(pid);
    // Index 1 is the parent's pid; a process that ended since the listing has no fields and is
    // passed over.
    if (f.size() > 1 && std::stol(f[1]) == parent) return pid;
  }
  return 0;
}

namespace {

std::vector<std::string> ServerArgs(const std::string& bin, const std::vector<std::string>& extraArgs) {
  // Port 0 lets the system pick a free port, so the real one is known only from the log.
  std::vector<std::string> args = {bin + "/room_server", "--host", "127.0.0.1", "--port", "0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  return args;
}

}  // namespace

RoomServer::RoomServer(const std::string& bin, const std::string& log, const std::vector<std::string>& extraArgs)
    : process_(ServerArgs(bin, extraArgs), {}, log, "") {
  const std::string rest = WaitForText(log, "room_server listening on 127.0.0.1:", std::chrono::seconds(10));
  // A rest of "40123\n" gives "40123"; after a timeout port_ stays empty and ok() is false.
  if (process_.pid() > 0) port_ = rest.substr(0, rest.find_first_not_of("0123456789"));
}

std::vector<std::string> RoomServer::LauncherArgs(const std::string& bin) const {
  return {bin + "/launcher", "--client", bin + "/ShowHand", "--host", "127.0.0.1", "--port", port_,
          "--user-id", "1001", "--credential-file", "-", "--title", "Bench", "--room", "Bench"};
}

}  // namespace bench

#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace test_support {
namespace {

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// the spawn is done. The null at the end closes the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildResult result;
  std::vector<std::string> args = argv;
  std::vector<std::string> env;
  // The options' entries replace the test's own of the same name.
  auto named = [&](const std::string& entry) {
    std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& given : options.env) {
      if (given.compare(0, name.size(), name) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e) {
    if (!named(*e)) env.emplace_back(*e);
  }
  env.insert(env.end(), options.env.begin(), options.env.end());

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.ownProcessGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    result.output = std::string("spawn failed: ") + std::strerror(rc);
    return result;
  }

  result.pid = pid;
  long long start = NowMs();
  bool terminated = false;
  bool killed = false;
  char buffer[4096];
  while (true) {
    long long elapsed = NowMs() - start;
    bool due = (options.terminateAfterMs > 0 && elapsed >= options.terminateAfterMs) ||
               (options.terminateWhen && options.terminateWhen());
    if (!terminated && due) {
      kill(options.ownProcessGroup ? -pid : pid, options.terminateSignal);
      terminated = true;
    }
    if (!killed && elapsed >= options.timeoutMs) {
      kill(pid, SIGKILL);
      killed = true;
    }
    pollfd fd{pipeFds[0], POLLIN, 0};
    if (poll(&fd, 1, 20) > 0) {
      ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n > 0) {
        result.output.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) break;
    }
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && !killed) {
    result.exited = true;
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace test_support

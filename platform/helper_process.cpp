#include "platform/helper_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace platform {

int StartHelperProcess(const char* path, char* const argv[]) {
  const pid_t starter = getpid();
  // _Fork runs no fork handlers: the program may be crashing, or have other threads.
  const pid_t child = _Fork();
  if (child != 0) return child > 0 ? child : -1;
  // The death signal is set after the fork, so a starter that ended before it was set is
  // seen by the parent's id having changed.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != starter) _exit(127);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  close_range(3, ~0u, 0);
  execve(path, argv, environ);
  _exit(127);
}

int WaitForHelperProcess(int pid) {
  constexpr timespec kPoll = {0, 20 * 1000 * 1000};
  int status = 0;
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) return -1;
    if (QuitRequested()) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    nanosleep(&kPoll, nullptr);
  }
}

}  // namespace platform

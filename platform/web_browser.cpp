#include "platform/web_browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/gbk.h"

extern char** environ;

namespace platform {
namespace {

std::mutex g_lock;
std::vector<pid_t> g_started;

// Browsers started earlier are reaped here rather than by a thread of their own.
void ReapFinished() {
  std::erase_if(g_started, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool OpenInBrowser(const char* address) {
  if (address == nullptr || *address == '\0') return false;
  std::string utf8 = gbk::ToUtf8(address);
  char program[] = "xdg-open";
  char* argv[] = {program, utf8.data(), nullptr};
  std::lock_guard<std::mutex> lock(g_lock);
  ReapFinished();
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  g_started.push_back(pid);
  return true;
}

}  // namespace platform

/*
 * Checks web addresses and starts the desktop's opener as a child process. The check keeps no
 * state; a successful launch records its pid under a mutex, after collecting earlier children that
 * have exited.
 */
#include "platform/web_browser.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cstring>
#include <initializer_list>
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
  // waitpid gives 0 while the child runs, which keeps its pid; a pid or -1 (no such child) drops
  // it.
  std::erase_if(g_started, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// The length of the scheme prefix ("http://" or "https://"), 0 for any other.
std::size_t SchemeLength(const char* address) {
  for (const char* scheme : {"http://", "https://"}) {
    std::size_t length = std::strlen(scheme);
    if (strncasecmp(address, scheme, length) == 0) return length;
  }
  return 0;
}

}  // namespace

bool IsAcceptedWebAddress(const char* address) {
  if (address == nullptr) return false;
  // Reads at most 256 bytes, enough to tell 255 from too long.
  std::size_t length = strnlen(address, kMaxWebAddress + 1);
  if (length > kMaxWebAddress) return false;
  std::size_t scheme = SchemeLength(address);
  if (scheme == 0 || length == scheme || address[scheme] == '/') return false;
  for (std::size_t i = 0; i < length; ++i) {
    // Where char is signed, GBK bytes above 0x7F would otherwise compare as blanks.
    unsigned char c = static_cast<unsigned char>(address[i]);
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}

bool OpenInBrowser(const char* address) {
  if (address == nullptr || *address == '\0') return false;
  std::string utf8 = gbk::ToUtf8(address);
  char program[] = "xdg-open";
  char* argv[] = {program, utf8.data(), nullptr};
  std::lock_guard<std::mutex> lock(g_lock);
  ReapFinished();
  pid_t pid = 0;
  // Failure comes back as the result, and no pid is recorded.
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  g_started.push_back(pid);
  return true;
}

}  // namespace platform

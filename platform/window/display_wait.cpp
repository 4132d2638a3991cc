#include "platform/window/display_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace platform::detail {

std::unique_ptr<DisplayWait> DisplayWait::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr) {
    return nullptr;
  }
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) return nullptr;
  return std::unique_ptr<DisplayWait>(new DisplayWait(info.info.x11.display, wakeFd));
}

DisplayWait::~DisplayWait() { close(wakeFd_); }

bool DisplayWait::Wait(std::uint32_t milliseconds) {
  XFlush(display_);
  // Events read from the connection while a reply was awaited would not wake poll.
  if (XEventsQueued(display_, QueuedAfterReading) > 0) return true;
  pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  const int timeout = static_cast<int>(std::min<std::uint32_t>(milliseconds, INT_MAX));
  if (poll(fds, 2, timeout) <= 0) return false;
  if (fds[1].revents & POLLIN) {
    // Resets the counter; should that fail, the next wait only ends early.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
  }
  return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void DisplayWait::Wake() {
  const std::uint64_t one = 1;
  // Fails only when the counter is full, which wakes the waiter all the same.
  [[maybe_unused]] const ssize_t put = write(wakeFd_, &one, sizeof one);
}

}  // namespace platform::detail

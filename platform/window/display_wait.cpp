#include "platform/window/display_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>

namespace platform::detail {
namespace {

// Room for the connection, the wake counter and the wait source's descriptors.
constexpr int kMaxFds = 64;
constexpr int kOwnFds = 2;

std::atomic<WaitSource*> g_source{nullptr};

}  // namespace

void SetWaitSource(WaitSource* source) { g_source.store(source); }

void ServeWaitSource() {
  WaitSource* source = g_source.load();
  if (source == nullptr) return;
  std::array<pollfd, kMaxFds> fds{};
  int timeout = 0;
  const int count = source->PrepareWait(fds.data(), kMaxFds, &timeout);
  // Only what is ready now: the records the poll fills are all the source looks at.
  [[maybe_unused]] const int ready = poll(fds.data(), static_cast<nfds_t>(count), 0);
  source->Dispatch(fds.data(), count);
}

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
  std::array<pollfd, kMaxFds> fds{};
  fds[0] = {ConnectionNumber(display_), POLLIN, 0};
  fds[1] = {wakeFd_, POLLIN, 0};
  int timeout = static_cast<int>(std::min<std::uint32_t>(milliseconds, INT_MAX));
  WaitSource* source = g_source.load();
  const int extra = source != nullptr ? source->PrepareWait(fds.data() + kOwnFds, kMaxFds - kOwnFds, &timeout) : 0;
  const int ready = poll(fds.data(), static_cast<nfds_t>(kOwnFds + extra), timeout);
  if (source != nullptr) source->Dispatch(fds.data() + kOwnFds, extra);
  if (ready <= 0) return false;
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

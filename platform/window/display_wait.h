// Waiting on the X server's connection for SDL's windows. SDL's own wait asks the server for
// events several times before and after it sleeps; at thirty frames a second that is most of
// what an idle window costs, so where the windows are on X the frame loop sleeps in poll on
// the connection itself and lets SDL pump only when the server has sent something.
//
// Another event loop on the same thread (the web engine's main context) joins that wait as a
// wait source: its descriptors and its next time-out are polled with the connection, so its
// work runs while the frame loop sleeps and never needs a loop or a timer of its own.
#pragma once
#include <poll.h>

#include <cstdint>
#include <memory>

struct SDL_Window;
struct _XDisplay;

namespace platform::detail {

class WaitSource {
 public:
  // Before a wait: fills at most capacity descriptors, answers how many, and lowers
  // *timeoutMs (-1: none) to when the source must run next.
  virtual int PrepareWait(pollfd* fds, int capacity, int* timeoutMs) = 0;
  // After it, with what the wait found on those descriptors. Follows every PrepareWait.
  virtual void Dispatch(pollfd* fds, int count) = 0;

 protected:
  ~WaitSource() = default;
};

// The one wait source (null: none). Set, served and waited for on the frame loop's thread.
void SetWaitSource(WaitSource* source);
// Runs what the wait source has ready, without waiting (for a loop too busy to wait).
void ServeWaitSource();

class DisplayWait {
 public:
  // The wait for the display window is on; null when that is not an X display.
  static std::unique_ptr<DisplayWait> Open(SDL_Window* window);
  ~DisplayWait();
  DisplayWait(const DisplayWait&) = delete;
  DisplayWait& operator=(const DisplayWait&) = delete;

  // Sends what is buffered for the server, then sleeps until it sends something, Wake is
  // called, a signal arrives, the wait source's descriptors or time-out end it or milliseconds
  // pass; then the wait source runs. Answers whether the server sent events.
  bool Wait(std::uint32_t milliseconds);
  // Ends a Wait on another thread.
  void Wake();

 private:
  DisplayWait(_XDisplay* display, int wakeFd) : display_(display), wakeFd_(wakeFd) {}

  _XDisplay* display_;
  int wakeFd_;
};

}  // namespace platform::detail

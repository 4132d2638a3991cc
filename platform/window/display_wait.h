// Waiting on the X server's connection for SDL's windows. SDL's own wait asks the server for
// events several times before and after it sleeps; at thirty frames a second that is most of
// what an idle window costs, so where the windows are on X the frame loop sleeps in poll on
// the connection itself and lets SDL pump only when the server has sent something.
#pragma once
#include <cstdint>
#include <memory>

struct SDL_Window;
struct _XDisplay;

namespace platform::detail {

class DisplayWait {
 public:
  // The wait for the display window is on; null when that is not an X display.
  static std::unique_ptr<DisplayWait> Open(SDL_Window* window);
  ~DisplayWait();
  DisplayWait(const DisplayWait&) = delete;
  DisplayWait& operator=(const DisplayWait&) = delete;

  // Sends what is buffered for the server, then sleeps until it sends something, Wake is
  // called, a signal arrives or milliseconds pass. Answers whether the server sent events.
  bool Wait(std::uint32_t milliseconds);
  // Ends a Wait on another thread.
  void Wake();

 private:
  DisplayWait(_XDisplay* display, int wakeFd) : display_(display), wakeFd_(wakeFd) {}

  _XDisplay* display_;
  int wakeFd_;
};

}  // namespace platform::detail

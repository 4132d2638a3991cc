/*
 * Queues hand-made SDL mouse events under the window's SDL id; a true answer says that SDL took
 * them, not that the window has handled them.
 */
#include "tests/support/sdl_events.h"

#include <SDL.h>

#include "platform/window/window_internal.h"

namespace test_support {

bool PushPointerMove(platform::HWND hwnd, int x, int y) {
  const Uint32 id = platform::detail::SdlWindowId(hwnd);
  SDL_Event enter{};
  enter.type = SDL_WINDOWEVENT;
  enter.window.windowID = id;
  enter.window.event = SDL_WINDOWEVENT_ENTER;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = id;
  motion.motion.x = x;
  motion.motion.y = y;
  const bool entered = SDL_PushEvent(&enter) == 1;
  // Both events are pushed whatever the first push answered.
  return SDL_PushEvent(&motion) == 1 && entered;
}

bool PushLeftClick(platform::HWND hwnd, int x, int y) {
  bool ok = true;
  for (bool down : {true, false}) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = platform::detail::SdlWindowId(hwnd);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    // The push stands left of && so that the release is still queued after a refused press.
    ok = SDL_PushEvent(&e) == 1 && ok;
  }
  return ok;
}

void ReleaseThreadSdlData() { SDL_TLSCleanup(); }

}  // namespace test_support

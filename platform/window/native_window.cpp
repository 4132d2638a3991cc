/*
 * Climbs from any of our windows to its top-level window under the state lock, then asks SDL for
 * the X window and display behind it. out is written only once every check has passed.
 */
#include "platform/window/native_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <mutex>

#include "platform/window/window_internal.h"

namespace platform {

bool GetNativeWindow(HWND hwnd, NativeWindow* out) {
  detail::State& s = detail::GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  detail::Window* top = detail::TopLevelOf(s, hwnd);
  if (top == nullptr || top->sdl == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(top->sdl, &info) || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
    return false;
  }
  out->window = info.info.x11.window;
  out->display = DisplayString(info.info.x11.display);
  return true;
}

}  // namespace platform

/*
 * Sets the title through SDL first and then, on X, writes the name and icon name again as compound
 * text; in the other order SDL's call would overwrite the name.
 */
#include "platform/window/window_caption.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

void SetWindowCaption(SDL_Window* window, const std::string& utf8) {
  SDL_SetWindowTitle(window, utf8.c_str());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  char* list[] = {const_cast<char*>(utf8.c_str())};
  XTextProperty name{};
  if (Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &name) != Success) return;
  XSetWMName(info.info.x11.display, info.info.x11.window, &name);
  XSetWMIconName(info.info.x11.display, info.info.x11.window, &name);
  // Xlib allocated the value, so it is freed with XFree.
  XFree(name.value);
}

}  // namespace platform

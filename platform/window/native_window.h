// The X window behind one of our top-level windows, for a native child window made by another
// toolkit (the web engine's pages).
#pragma once
#include <string>

#include "platform/types.h"

namespace platform {

struct NativeWindow {
  unsigned long window = 0;  // the X window
  std::string display;       // the X display's name
};

// The X window of hwnd's top-level window; false where that window is not on an X display.
bool GetNativeWindow(HWND hwnd, NativeWindow* out);

}  // namespace platform

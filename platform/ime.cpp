/*
 * Tells SDL where the text being composed lies, behind functions shaped like the Windows
 * input-method calls. A context is the window handle under another type, so nothing is allocated
 * and releasing one frees nothing. Placing the composition window converts the caret point from
 * the given window's client area to that of its top-level window, since that is the one SDL knows.
 * Window lookups happen under the lock of the shared window state.
 */
#include "platform/ime.h"

#include <SDL.h>

#include <cstring>

#include "platform/window/window_internal.h"

namespace platform {
namespace {

// Height of the text line the candidate window goes below when the caller gives no area.
constexpr int kDefaultLineHeight = 16;

struct EntryPoint {
  const char* name;
  void* function;
};

}  // namespace

HIMC ImmGetContext(HWND hwnd) {
  detail::State& s = detail::GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  detail::Window* top = detail::TopLevelOf(s, hwnd);
  if (top == nullptr || top->sdl == nullptr) return nullptr;
  return reinterpret_cast<HIMC>(hwnd);
}

BOOL ImmReleaseContext(HWND hwnd, HIMC context) {
  return context != nullptr && reinterpret_cast<HWND>(context) == hwnd;
}

BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA*) {
  return context != nullptr && IsWindow(reinterpret_cast<HWND>(context));
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  if (context == nullptr || form == nullptr) return 0;
  HWND hwnd = reinterpret_cast<HWND>(context);
  detail::State& s = detail::GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  detail::Window* w = detail::FindWindow(s, hwnd);
  detail::Window* top = detail::TopLevelOf(s, hwnd);
  if (w == nullptr || top == nullptr || top->sdl == nullptr) return 0;
  // Both origins are on screen, so their difference is the child's offset within the top-level
  // window. A caret at (10, 20) in a child at (130, 90), under a top-level client area at (100,
  // 50), gives SDL (40, 60).
  POINT origin = detail::ClientOriginOnScreen(s, *w);
  POINT topOrigin = detail::ClientOriginOnScreen(s, *top);
  const RECT& area = form->rcArea;
  // The area supplies only the width and height; the position is still ptCurrentPos. Without a
  // usable area the rectangle is 1 by kDefaultLineHeight.
  bool hasArea = (form->dwStyle & CFS_RECT) && area.right > area.left && area.bottom > area.top;
  SDL_Rect r{form->ptCurrentPos.x + origin.x - topOrigin.x, form->ptCurrentPos.y + origin.y - topOrigin.y,
             hasArea ? area.right - area.left : 1, hasArea ? area.bottom - area.top : kDefaultLineHeight};
  SDL_SetTextInputRect(&r);
  return 1;
}

void* ImmGetProcAddress(const char* name) {
  static const EntryPoint kEntries[] = {
      {"ImmGetContext", reinterpret_cast<void*>(&ImmGetContext)},
      {"ImmReleaseContext", reinterpret_cast<void*>(&ImmReleaseContext)},
      {"ImmSetCompositionFontA", reinterpret_cast<void*>(&ImmSetCompositionFontA)},
      {"ImmSetCompositionWindow", reinterpret_cast<void*>(&ImmSetCompositionWindow)},
  };
  // Checked before the lookup, so that a caller without video finds no entry point, even for a
  // known name.
  if (name == nullptr || !detail::EnsureVideo()) return nullptr;
  for (const EntryPoint& e : kEntries) {
    if (std::strcmp(e.name, name) == 0) return e.function;
  }
  return nullptr;
}

}  // namespace platform

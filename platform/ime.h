// The input-method interface the edit control uses to place the composition window at its
// caret. Composition itself arrives as window messages (WM_IME_*, WM_IME_CHAR).
#pragma once
#include "platform/window/window.h"

namespace platform {

struct InputContextObject;
using HIMC = InputContextObject*;
struct LOGFONTA;

inline constexpr DWORD CFS_RECT = 0x0001;
inline constexpr DWORD CFS_POINT = 0x0002;
inline constexpr DWORD CFS_FORCE_POSITION = 0x0020;

struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;  // client coordinates of the window
  RECT rcArea;         // with CFS_RECT: the area the text lies in; empty = one line at the point
};

// The window's input context; null when the window is gone or has no screen window.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// The system's composition window keeps its own font: SDL has no way to pass one, so this
// only checks the context.
BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA* font);
// Places the composition (candidate) window at the point (SDL_SetTextInputRect).
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);

// The four functions above by name, the way a loaded library gives its entry points; null for
// any other name, and for all of them when no video system is available.
void* ImmGetProcAddress(const char* name);

}  // namespace platform

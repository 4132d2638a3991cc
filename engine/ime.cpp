/*
 * Looks up four input-method functions by name and uses them to place the composition window at a
 * given point. ImeLoad fills g_ime, ImeSetCompositionPos works only while all four pointers are
 * set, and ImeUnload clears them. A lookup given to SetImeProcLookup is used from the next ImeLoad
 * on.
 */
#include "engine/ime.h"

#include "platform/ime.h"

using namespace platform;

namespace {

using GetContextProc = HIMC (*)(HWND);
using ReleaseContextProc = BOOL (*)(HWND, HIMC);
using SetFontProc = BOOL (*)(HIMC, const LOGFONTA*);
using SetWindowProc = BOOL (*)(HIMC, const COMPOSITIONFORM*);

struct ImeModule {
  GetContextProc getContext = nullptr;
  ReleaseContextProc releaseContext = nullptr;
  SetFontProc setFont = nullptr;
  SetWindowProc setWindow = nullptr;
};
ImeModule g_ime;
ImeProcLookup g_lookup = nullptr;

void ClearEntryPoints() {
  g_ime.getContext = nullptr;
  g_ime.releaseContext = nullptr;
  g_ime.setFont = nullptr;
  g_ime.setWindow = nullptr;
}

bool AllBound() { return g_ime.getContext && g_ime.releaseContext && g_ime.setFont && g_ime.setWindow; }

}  // namespace

void SetImeProcLookup(ImeProcLookup lookup) { g_lookup = lookup; }

// Pointers that are already bound are kept, so after a success another call binds nothing new
// until ImeUnload has cleared them.
int ImeLoad() {
  ImeProcLookup lookup = g_lookup ? g_lookup : ImmGetProcAddress;
  if (!g_ime.getContext) g_ime.getContext = reinterpret_cast<GetContextProc>(lookup("ImmGetContext"));
  if (!g_ime.releaseContext) {
    g_ime.releaseContext = reinterpret_cast<ReleaseContextProc>(lookup("ImmReleaseContext"));
  }
  if (!g_ime.setFont) g_ime.setFont = reinterpret_cast<SetFontProc>(lookup("ImmSetCompositionFontA"));
  if (!g_ime.setWindow) g_ime.setWindow = reinterpret_cast<SetWindowProc>(lookup("ImmSetCompositionWindow"));
  if (AllBound()) return 1;
  // One missing function drops the other three as well, so AllBound stays false and
  // ImeSetCompositionPos answers 0.
  ClearEntryPoints();
  return 0;
}

int ImeUnload() {
  ClearEntryPoints();
  return 1;
}

int ImeSetCompositionPos(HWND hwnd, int x, int y, const LOGFONTA* font) {
  if (!AllBound()) return 0;
  HIMC context = g_ime.getContext(hwnd);
  // A window without an input context is not a failure: nothing is set and the result is still 1.
  // A context that was obtained has to be released with the same window.
  if (context != nullptr) {
    if (font != nullptr) g_ime.setFont(context, font);
    COMPOSITIONFORM form{};
    form.dwStyle = CFS_RECT;
    form.ptCurrentPos = POINT{x, y};
    g_ime.setWindow(context, &form);
    g_ime.releaseContext(hwnd, context);
  }
  return 1;
}

// Message boxes. Headless runs (no display, or SH_HEADLESS set) write the text to standard
// error with the time and answer at once.
#pragma once
#include "platform/types.h"

namespace platform {

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr int IDOK = 1;

// text and caption are GBK.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// True when no box can be shown and the text goes to standard error instead.
bool IsHeadless();

// Tests observe every box through this hook instead of showing or printing it; null removes it.
using MessageBoxHook = int (*)(const char* text, const char* caption, UINT type);
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform

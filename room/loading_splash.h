// The modeless loading splash: a 136 x 130 picture with the progress text over its lower
// part, on screen while the resources load.
#pragma once
#include "platform/window/window.h"

// Posted by the resource loader for each resource built; 0x465 is handled the same way.
inline constexpr platform::UINT WM_SPLASH_PROGRESS = 0x464;

inline constexpr int kSplashWidth = 136;
inline constexpr int kSplashHeight = 130;

// Makes the splash window, hidden. Its picture is "dlg_loading.bmp" of the program folder, or
// the built-in one when that file is missing or unreadable. Null when no window can be made.
platform::HWND CreateLoadingSplash();

platform::LRESULT SplashDlgProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);

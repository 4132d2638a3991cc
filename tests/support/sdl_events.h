// SDL for tests. Mouse input for a window as the desktop gives it: SDL's own events pushed into its queue,
// so they take the platform's input translation and the window's routing like a user's.
#pragma once
#include "platform/window/window.h"

namespace test_support {

// Brings the pointer into hwnd and moves it to (x, y) of its client area. False when SDL
// refused an event.
bool PushPointerMove(platform::HWND hwnd, int x, int y);
// Presses and releases the left button at (x, y).
bool PushLeftClick(platform::HWND hwnd, int x, int y);
// Frees what SDL keeps for the calling thread, for a thread that ran a program and ends
// before the process does.
void ReleaseThreadSdlData();

}  // namespace test_support

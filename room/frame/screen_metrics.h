// The screen the room window is fitted to: its size and its work area (the desktop without
// panels), as the window layer reports them. Tests put a screen of their own in place.
#pragma once
#include "platform/glyph_font.h"  // SIZE
#include "platform/window/window_geometry.h"

struct ScreenMetrics {
  platform::SIZE size;
  platform::RECT workArea;
};

// The screen's size; (0, 0) when the window layer cannot tell.
platform::SIZE GetScreenSize();
// False when the window layer cannot tell.
bool GetScreenWorkArea(platform::RECT* out);
// Every later reading answers *screen (copied); null restores the window layer's.
void SetFakeScreen(const ScreenMetrics* screen);

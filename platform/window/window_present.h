// Presentation: copying a back buffer of 32-bit ARGB pixels (0xAARRGGBB) to a window, and
// reading the window's pixels back (screenshots, tests). Any thread may present: presents are
// serialised with each other and with what the window's own thread does to its surface.
// Pixels the window already shows are not sent again.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/window/window.h"

namespace platform {

struct PixelBuffer {
  const std::uint32_t* pixels;
  int pitch;  // bytes from one row to the next
  int width;
  int height;
};

// Copies source (cut to the buffer) to the window's client area with its top-left corner at
// destination (client coordinates of hwnd; a child window lands in its top-level window).
// False when nothing was copied: no such window, nothing left after cutting, no screen.
bool PresentToWindow(HWND hwnd, const PixelBuffer& buffer, const RECT& source, POINT destination);
// Each rectangle of the buffer to the same place of the window's client area, in one present.
bool PresentToWindow(HWND hwnd, const PixelBuffer& buffer, std::span<const RECT> rects);

// The client area of a top-level window as ARGB pixels, row after row (alpha 255).
bool ReadWindowPixels(HWND hwnd, std::vector<std::uint32_t>* pixels, int* width, int* height);

}  // namespace platform

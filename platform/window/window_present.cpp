/*
 * Copies 32-bit ARGB pixels into the SDL surface of a top-level window and reads such a surface
 * back. Presenting checks the buffer, resolves the handle under the layer's lock, shifts the
 * destination to top-level coordinates, clips, then blits and updates just the clipped rectangle.
 * The lock covers only the window lookup; the SDL calls run after its release.
 */
#include "platform/window/window_present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/window/window_internal.h"

namespace platform {
namespace {

// source cut to the buffer and, moved to destination, to the target surface.
bool CutRects(const PixelBuffer& buffer, RECT source, POINT destination, int targetW, int targetH,
              SDL_Rect* from, SDL_Rect* to) {
  int left = std::max(source.left, 0);
  int top = std::max(source.top, 0);
  int right = std::min(source.right, buffer.width);
  int bottom = std::min(source.bottom, buffer.height);
  // dx and dy carry source coordinates to target ones, so target limits can be applied in source
  // space. Source (0, 0, 100, 50) to (-10, 5) on an 80 x 40 target gives dx = -10, dy = 5: from is
  // (10, 0), to is (0, 5), both 80 x 35.
  int dx = destination.x - source.left;
  int dy = destination.y - source.top;
  left = std::max(left, -dx);
  top = std::max(top, -dy);
  right = std::min(right, targetW - dx);
  bottom = std::min(bottom, targetH - dy);
  // With no overlap the outputs stay untouched and PresentToWindow answers false.
  if (right <= left || bottom <= top) return false;
  *from = SDL_Rect{left, top, right - left, bottom - top};
  *to = SDL_Rect{left + dx, top + dy, right - left, bottom - top};
  return true;
}

// pitch counts bytes and may exceed four per pixel when rows are padded.
bool ValidBuffer(const PixelBuffer& b) {
  return b.pixels != nullptr && b.width > 0 && b.height > 0 &&
         b.pitch >= static_cast<int>(sizeof(std::uint32_t)) * b.width;
}

}  // namespace

bool PresentToWindow(HWND hwnd, const PixelBuffer& buffer, const RECT& source, POINT destination) {
  if (!ValidBuffer(buffer)) return false;
  SDL_Window* sdl = nullptr;
  {
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    detail::Window* w = detail::FindWindow(s, hwnd);
    detail::Window* top = detail::TopLevelOf(s, hwnd);
    if (w == nullptr || top == nullptr || top->sdl == nullptr) return false;
    POINT origin = detail::ClientOriginOnScreen(s, *w);
    POINT topOrigin = detail::ClientOriginOnScreen(s, *top);
    // The surface belongs to the top-level window: for a child at (20, 30) in it, destination (5,
    // 5) becomes (25, 35).
    destination.x += origin.x - topOrigin.x;
    destination.y += origin.y - topOrigin.y;
    sdl = top->sdl;
  }
  // Fetched on every call, because a resize invalidates the earlier surface.
  SDL_Surface* target = SDL_GetWindowSurface(sdl);
  if (target == nullptr) return false;
  SDL_Rect from{}, to{};
  if (!CutRects(buffer, source, destination, target->w, target->h, &from, &to)) return false;
  // Borrows the caller's pixels without copying; SDL_FreeSurface leaves them alone.
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(buffer.pixels), buffer.width,
                                                        buffer.height, 32, buffer.pitch, SDL_PIXELFORMAT_ARGB8888);
  if (src == nullptr) return false;
  // Copies pixels unchanged; SDL would otherwise blend by their alpha.
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  bool ok = SDL_BlitSurface(src, &from, target, &to) == 0 && SDL_UpdateWindowSurfaceRects(sdl, &to, 1) == 0;
  SDL_FreeSurface(src);
  return ok;
}

bool ReadWindowPixels(HWND hwnd, std::vector<std::uint32_t>* pixels, int* width, int* height) {
  if (pixels == nullptr || width == nullptr || height == nullptr) return false;
  SDL_Window* sdl = nullptr;
  {
    detail::State& s = detail::GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    detail::Window* w = detail::FindWindow(s, hwnd);
    // No climb to the top-level window here, unlike in PresentToWindow.
    if (w == nullptr || w->sdl == nullptr) return false;
    sdl = w->sdl;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(sdl);
  if (surface == nullptr) return false;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) return false;
  pixels->assign(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h), 0);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    // Row by row, since pitch may exceed width * 4 while the result is tightly packed.
    const auto* row = static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch;
    std::memcpy(pixels->data() + static_cast<std::size_t>(y) * argb->w, row, static_cast<std::size_t>(argb->w) * 4);
  }
  SDL_UnlockSurface(argb);
  *width = argb->w;
  *height = argb->h;
  SDL_FreeSurface(argb);
  bool opaque = SDL_ISPIXELFORMAT_ALPHA(surface->format->format) == SDL_FALSE;
  // A format without alpha gets full alpha: 0x00112233 becomes 0xFF112233.
  if (opaque) {
    for (auto& p : *pixels) p |= 0xFF000000u;
  }
  return true;
}

}  // namespace platform

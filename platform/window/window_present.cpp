/*
 * Puts pixels from a caller's buffer into a top-level window and reads back what it shows. Present
 * cuts each placement to the buffer and the window under the state lock, then sends the blocks
 * under the SDL lock, first through the X presenter and, where that is absent or answers false,
 * through SDL's window surface. Both PresentToWindow forms end there, and ReadWindowPixels chooses
 * between the same two paths. The window's presentAll flag decides whether unchanged pixels may be
 * left out.
 */
#include "platform/window/window_present.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#include "platform/window/pixel_copy.h"
#include "platform/window/window_internal.h"
#include "platform/window/xshm_presenter.h"

namespace platform {
namespace detail {

std::mutex& SdlLock() {
  static std::mutex lock;
  return lock;
}

namespace {

// SDL lock held. Opened with the first window on X.
XShmPresenter* g_presenter = nullptr;

// source cut to the buffer and, moved to destination, to the target's width x height.
bool Cut(const PixelBuffer& buffer, RECT source, POINT destination, int targetW, int targetH, PixelBlock* out) {
  // Cuts to the buffer first, then to the target, all in buffer coordinates; dx and dy lead from
  // buffer to target. Source (-10, 0, 60, 50) of a 100 x 50 buffer, sent to (0, 0) of a 40 x 40
  // target, has dx 10: left 0, right 30, bottom 40, so a 30 x 40 block lands at (10, 0).
  int left = std::max(source.left, 0);
  int top = std::max(source.top, 0);
  int right = std::min(source.right, buffer.width);
  int bottom = std::min(source.bottom, buffer.height);
  int dx = destination.x - source.left;
  int dy = destination.y - source.top;
  left = std::max(left, -dx);
  top = std::max(top, -dy);
  right = std::min(right, targetW - dx);
  bottom = std::min(bottom, targetH - dy);
  if (right <= left || bottom <= top) return false;
  *out = PixelBlock{left, top, left + dx, top + dy, right - left, bottom - top};
  return true;
}

// pitch counts bytes, not pixels: a buffer 100 wide needs at least 400. More is allowed as
// padding; a negative pitch is refused.
bool ValidBuffer(const PixelBuffer& b) {
  return b.pixels != nullptr && b.width > 0 && b.height > 0 &&
         b.pitch >= static_cast<int>(sizeof(std::uint32_t)) * b.width;
}

const std::uint32_t* PixelAt(const PixelBuffer& b, int x, int y) {
  return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(b.pixels) +
                                                std::ptrdiff_t{y} * b.pitch) +
         x;
}

// Through SDL's window surface, which also mirrors what the window shows.
bool PresentToSurface(SDL_Window* sdl, const PixelBuffer& buffer, std::span<const PixelBlock> blocks, bool all) {
  SDL_Surface* target = SDL_GetWindowSurface(sdl);
  if (target == nullptr) return false;
  // Both formats keep red, green and blue in the same bits as the buffer, so pixels can be
  // compared and copied as they are. Other formats need the converting blit below, which sends the
  // whole block without comparing.
  const bool samePixels =
      target->format->format == SDL_PIXELFORMAT_ARGB8888 || target->format->format == SDL_PIXELFORMAT_RGB888;
  std::vector<SDL_Rect> changed;
  for (const PixelBlock& b : blocks) {
    SDL_Rect to{b.toX, b.toY, b.width, b.height};
    if (samePixels) {
      auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                   std::ptrdiff_t{b.toY} * target->pitch) +
                  b.toX;
      const RECT part = CopyChangedPixels(dst, target->pitch, PixelAt(buffer, b.fromX, b.fromY), buffer.pitch,
                                          b.width, b.height, all);
      if (part.right <= part.left) continue;
      // The changed part is relative to the block, so it is moved by the block's place in the
      // window.
      to = SDL_Rect{b.toX + part.left, b.toY + part.top, part.right - part.left, part.bottom - part.top};
    } else {
      // Wraps the caller's pixels without copying them; the blit only reads them, which is why
      // casting const away does no harm.
      SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(buffer.pixels), buffer.width,
                                                            buffer.height, 32, buffer.pitch, SDL_PIXELFORMAT_ARGB8888);
      if (src == nullptr) return false;
      // A surface with alpha blends by default; the pixels must replace what is there.
      SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
      SDL_Rect from{b.fromX, b.fromY, b.width, b.height};
      const bool blitted = SDL_BlitSurface(src, &from, target, &to) == 0;
      SDL_FreeSurface(src);
      if (!blitted) return false;
    }
    changed.push_back(to);
  }
  // Having nothing to update counts as success, since the window already shows these pixels.
  return changed.empty() || SDL_UpdateWindowSurfaceRects(sdl, changed.data(), static_cast<int>(changed.size())) == 0;
}

struct Placement {
  RECT source;
  POINT destination;  // client coordinates of the window presented to
};

bool Present(HWND hwnd, const PixelBuffer& buffer, std::span<const Placement> placements) {
  if (!ValidBuffer(buffer)) return false;
  State& s = GetState();
  std::unique_lock<std::mutex> state(s.lock);
  Window* w = FindWindow(s, hwnd);
  Window* top = TopLevelOf(s, hwnd);
  if (w == nullptr || top == nullptr || top->sdl == nullptr) return false;
  const POINT origin = ClientOriginOnScreen(s, *w);
  const POINT topOrigin = ClientOriginOnScreen(s, *top);
  const int width = top->rect.right - top->rect.left;
  const int height = top->rect.bottom - top->rect.top;
  std::vector<PixelBlock> blocks;
  bool whole = false;
  for (const Placement& p : placements) {
    // From hwnd's client coordinates to the top-level window's: with a child's origin at (130, 90)
    // and the top-level window at (100, 50), destination (5, 5) becomes (35, 45).
    const POINT to{p.destination.x + origin.x - topOrigin.x, p.destination.y + origin.y - topOrigin.y};
    PixelBlock block{};
    if (!Cut(buffer, p.source, to, width, height, &block)) continue;
    blocks.push_back(block);
    // A single block has to cover the window; two halves that fill it together do not count as
    // whole.
    whole = whole || (block.toX == 0 && block.toY == 0 && block.width == width && block.height == height);
  }
  if (blocks.empty()) return false;
  // Until the whole window has gone out again (its paint message does that), nothing it
  // shows can be trusted: parts presented before then go out whole.
  const bool all = top->presentAll;
  // Cleared after all was read, so this present still goes out in full and later ones send
  // differences.
  if (whole) top->presentAll = false;
  SDL_Window* sdl = top->sdl;
  const unsigned long xWindow = top->xWindow;
  // Taken before the window's state is let go, so that the window cannot go before the present.
  std::lock_guard<std::mutex> sdlLock(SdlLock());
  // From here on only the copied values are used: w and top may change or go once the state lock
  // is released.
  state.unlock();
  if (g_presenter != nullptr && xWindow != 0 && g_presenter->Present(xWindow, width, height, buffer, blocks, all)) {
    return true;
  }
  return PresentToSurface(sdl, buffer, blocks, all);
}

}  // namespace

void OpenXPresent(Window& w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w.sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
  w.xWindow = info.info.x11.window;
  // Opening is tried once for the process, with the first X window's display. If it yields null,
  // presents keep using SDL's surface.
  static bool tried = false;
  if (tried) return;
  tried = true;
  g_presenter = XShmPresenter::Open(info.info.x11.display);
}

void ForgetXPresent(Window& w) {
  if (g_presenter != nullptr && w.xWindow != 0) g_presenter->Forget(w.xWindow);
}

}  // namespace detail

bool PresentToWindow(HWND hwnd, const PixelBuffer& buffer, const RECT& source, POINT destination) {
  const detail::Placement placement{source, destination};
  return detail::Present(hwnd, buffer, {&placement, 1});
}

bool PresentToWindow(HWND hwnd, const PixelBuffer& buffer, std::span<const RECT> rects) {
  std::vector<detail::Placement> placements;
  placements.reserve(rects.size());
  // Each rectangle lands at its own coordinates, so the buffer is laid out like the window's
  // client area.
  for (const RECT& r : rects) placements.push_back({r, POINT{r.left, r.top}});
  return detail::Present(hwnd, buffer, placements);
}

bool ReadWindowPixels(HWND hwnd, std::vector<std::uint32_t>* pixels, int* width, int* height) {
  if (pixels == nullptr || width == nullptr || height == nullptr) return false;
  detail::State& s = detail::GetState();
  std::unique_lock<std::mutex> state(s.lock);
  detail::Window* w = detail::FindWindow(s, hwnd);
  // Unlike Present, this does not climb to the top-level window: a child window answers false.
  if (w == nullptr || w->sdl == nullptr) return false;
  SDL_Window* sdl = w->sdl;
  const unsigned long xWindow = w->xWindow;
  int w0 = w->rect.right - w->rect.left;
  int h0 = w->rect.bottom - w->rect.top;
  // Same order as in Present: the SDL lock is taken before the state lock is released, so the
  // window cannot be destroyed in between.
  std::lock_guard<std::mutex> sdlLock(detail::SdlLock());
  state.unlock();
  if (detail::g_presenter != nullptr && xWindow != 0 && detail::g_presenter->Read(xWindow, pixels, &w0, &h0)) {
    *width = w0;
    *height = h0;
    return true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(sdl);
  if (surface == nullptr) return false;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) return false;
  pixels->assign(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h), 0);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    // Rows may be padded in the surface but are packed in the answer, so they are copied one by
    // one.
    const auto* row = static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch;
    std::memcpy(pixels->data() + static_cast<std::size_t>(y) * argb->w, row, static_cast<std::size_t>(argb->w) * 4);
  }
  SDL_UnlockSurface(argb);
  *width = argb->w;
  *height = argb->h;
  SDL_FreeSurface(argb);
  // Asks the window surface's format, not the converted copy's. Without alpha there, the top byte
  // is forced to opaque: 0x00123456 is answered as 0xFF123456.
  bool opaque = SDL_ISPIXELFORMAT_ALPHA(surface->format->format) == SDL_FALSE;
  if (opaque) {
    for (auto& p : *pixels) p |= 0xFF000000u;
  }
  return true;
}

}  // namespace platform

/*
 * Keeps a picture in an off-screen surface and tracks which parts of it the window still lacks.
 * Invalidate gathers changed parts cut to full_; Present hands them to the window layer and
 * empties the list. The clip and blend mode are only stored here.
 */
#include "engine/canvas.h"

#include <algorithm>
#include <new>

#include "platform/window/window_present.h"

bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that miss each other give an inverted result: x ranges 0-10 and 20-30 yield left
  // 20, right 10. It is reset to zeros.
  if (IsRectEmpty(r)) r = RECT{};
  *out = r;
  return !IsRectEmpty(r);
}

Canvas::Canvas(HWND window) : window_(window) {}

Canvas::~Canvas() = default;

int Canvas::Resize(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  if (backBuffer_ && backBuffer_->GetWidth() >= w && backBuffer_->GetHeight() >= h) return 1;
  // The old buffer goes only once the new one exists: a failed resize keeps the picture (and
  // any handle naming it) valid.
  std::unique_ptr<Surface> buffer;
  try {
    buffer = std::make_unique<Surface>(w, h, 0);
  } catch (int) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  backBuffer_ = std::move(buffer);
  return 1;
}

void Canvas::Invalidate(const RECT* r) {
  if (r == nullptr) {
    dirty_.Set(full_);
    return;
  }
  RECT part;
  if (IntersectRect(&part, *r, full_)) dirty_.Add(part);
}

void Canvas::SetClip(const RECT* r) {
  // Tested before IsRectEmpty, which is also true for inverted rectangles and would remove the
  // clip instead.
  if (r != nullptr && (r->right < r->left || r->bottom < r->top)) {
    clip_ = kNowhereClip;
  } else if (r == nullptr || IsRectEmpty(*r)) {
    clip_ = RECT{};
  } else {
    clip_ = *r;
  }
}

BOOL Canvas::EnableRedraw(BOOL on) {
  if (on == 0) {
    redrawMode_ = REDRAW_LAST;
  } else {
    redrawMode_ = REDRAW_NORMAL;
    dirty_.Set(full_);
  }
  return on;
}

std::uint32_t Canvas::SetBlendMode(std::uint32_t mode) {
  const std::uint32_t previous = blendMode_;
  blendMode_ = mode <= BLEND_GRAY ? mode : BLEND_NORMAL;
  return previous;
}

bool Canvas::IsRectVisible(int x, int y, int w, int h) const {
  return backBuffer_ && backBuffer_->IsRectVisible(x, y, w, h);
}

bool Canvas::Present() {
  bool copied = false;
  if (!dirty_.IsEmpty()) {
    // Buffer() dereferences backBuffer_, so the null test must come first.
    copied = backBuffer_ && window_ != nullptr && platform::PresentToWindow(window_, Buffer(), dirty_.Parts());
    dirty_.Clear();
  }
  // Outside the dirty test, so a present with nothing to copy also freezes the picture.
  if (redrawMode_ == REDRAW_LAST) redrawMode_ = REDRAW_FROZEN;
  return copied;
}

int Canvas::PresentTo(HWND window, const POINT* dst, const RECT* src) const {
  if (!backBuffer_ || window == nullptr) return 0;
  const RECT from = src != nullptr ? *src : full_;
  const POINT to = dst != nullptr ? *dst : POINT{from.left, from.top};
  return platform::PresentToWindow(window, Buffer(), from, to) ? 1 : 0;
}

platform::PixelBuffer Canvas::Buffer() const {
  // The pitch is the surface's but the size is the picture's, as the surface may be larger.
  return platform::PixelBuffer{backBuffer_->GetPixels(), backBuffer_->GetPitch(), full_.right, full_.bottom};
}

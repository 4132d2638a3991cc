/*
 * Draws lines, rectangles and blended blits into 32-bit pixel surfaces, and loads raw pixel rows
 * into them. The blit methods choose an operation and an alpha or tint, then meet in BlendBlit,
 * which clips both rectangles and hands the remaining rows to BlendRows. BlitTiled cuts its area
 * first and issues one ordinary blit per visible tile. Strides count pixels while pitches count
 * bytes, and rows may carry padding beyond the width. CopyPixels and ConvertRGB24 do no clipping,
 * so their callers must pass ranges that fit.
 */
#include "engine/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "engine/blend.h"

namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// The stride of a surface of that size, or the constructors' throw when it may not exist.
int CheckedStride(int width, int height, int stride) {
  // The stride < width test also refuses the 0 that SurfaceStride gives for a bad width. The
  // product is taken in 64 bits so that it cannot wrap before the comparison.
  if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide || stride < width ||
      std::int64_t{stride} * height > kMaxSurfacePixels) {
    throw 0;
  }
  return stride;
}

ARGB* Allocate(int stride, int height) {
  // The nothrow form turns a failed allocation into the same thrown int that a refused size gives,
  // so constructors fail in one way.
  ARGB* pixels = new (std::nothrow) ARGB[static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)];
  if (pixels == nullptr) throw 0;
  return pixels;
}

// A blit after clipping: the destination and source positions and the shared size.
struct BlitArea {
  int dstX, dstY, srcX, srcY, w, h;
};

// Cuts the source rectangle to the source, then the destination rectangle to the destination,
// moving the other rectangle along with every cut at the left or top.
bool ClipBlit(const Surface& dst, const Surface& src, BlitArea* area) {
  int sx = area->srcX, sy = area->srcY, w = area->w, h = area->h;
  // A width or height of 0 becomes the rest of the source here, before the destination is looked
  // at.
  if (!ClipRect(src.GetWidth(), src.GetHeight(), &sx, &sy, &w, &h)) return false;
  // What was cut off the source's left or top shifts the destination: srcX -5, dstX 10 and w 20
  // become sx 0, movedX 15 and w 15. The shift is never negative, so only the upper int limit
  // needs checking.
  const std::int64_t movedX = std::int64_t{area->dstX} + (std::int64_t{sx} - area->srcX);
  const std::int64_t movedY = std::int64_t{area->dstY} + (std::int64_t{sy} - area->srcY);
  if (movedX > kIntMax || movedY > kIntMax) return false;
  int dx = static_cast<int>(movedX), dy = static_cast<int>(movedY);
  if (!ClipRect(dst.GetWidth(), dst.GetHeight(), &dx, &dy, &w, &h)) return false;
  // The destination's own cut moves the source on: with movedX -3, dx becomes 0 and the source
  // starts 3 pixels further right.
  area->srcX = sx + (dx - static_cast<int>(movedX));
  area->srcY = sy + (dy - static_cast<int>(movedY));
  area->dstX = dx;
  area->dstY = dy;
  area->w = w;
  area->h = h;
  return true;
}

bool BlendBlit(Surface* dst, int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h,
               const BlendArgs& args) {
  if (src == nullptr) return false;
  BlitArea area{dstX, dstY, srcX, srcY, w, h};
  if (!ClipBlit(*dst, *src, &area)) return false;
  const ARGB* from = src->GetPixels() + std::int64_t{area.srcY} * src->GetStride() + area.srcX;
  ARGB* to = dst->GetPixels() + std::int64_t{area.dstY} * dst->GetStride() + area.dstX;
  BlendRows(args, from, src->GetStride(), to, dst->GetStride(), area.w, area.h);
  return true;
}

// A blend at a constant alpha; alpha 0 draws nothing.
bool BlendAtAlpha(Surface* dst, int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, BlendOp op,
                  std::uint8_t alpha) {
  if (alpha == 0) return false;
  return BlendBlit(dst, dstX, dstY, src, srcX, srcY, w, h, BlendArgs{op, alpha, 0});
}

// A blend with a tint whose alpha byte is the blend's alpha; a fully transparent tint draws nothing.
bool BlendWithTint(Surface* dst, int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, BlendOp op,
                   ARGB tint) {
  if ((tint >> 24) == 0) return false;
  // The tint is passed whole, with its top byte repeated as the alpha: 0x80FF0000 gives alpha
  // 0x80.
  return BlendBlit(dst, dstX, dstY, src, srcX, srcY, w, h, BlendArgs{op, tint >> 24, tint});
}

// Both pixels are copies, so the blend writes into the local d and the caller stores the result.
ARGB BlendPixel(ARGB d, ARGB c) {
  BlendArgs args;
  BlendRowPlain(args, &c, &d, 1);
  return d;
}

// Stores one colour into count pixels; a colour of four equal bytes (0 above all) goes
// through memset, much faster than a store per pixel.
void FillPixels(ARGB* pixels, std::size_t count, ARGB color) {
  // Multiplying the low byte by 0x01010101 repeats it four times: 0x80808080 matches itself, while
  // 0xFF000000 gives 0 and takes the slower store.
  if (color == (color & 0xFF) * 0x01010101u) {
    std::memset(pixels, static_cast<int>(color & 0xFF), count * sizeof(ARGB));
  } else {
    std::fill_n(pixels, count, color);
  }
}

std::int64_t Magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// Division in C++ truncates toward zero, so an inexact negative quotient is lowered by one: -7 by
// 2 gives -4, not -3. The 128-bit dividend holds step times length products that can exceed 64
// bits on very long lines.
std::int64_t FloorDiv(__int128 a, std::int64_t b) {
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<std::int64_t>(q);
}

}  // namespace

int SurfaceStride(int width) {
  if (width <= 0 || width > kMaxSurfaceSide) return 0;
  // Rounds up to a multiple of four and adds four more, so each row has at least four spare
  // pixels: width 5 gives 12, and so does width 8.
  return (width + 3) / 4 * 4 + 4;
}

bool ClipRect(int surfaceWidth, int surfaceHeight, int* x, int* y, int* w, int* h) {
  // On success the rectangle lies inside the surface and is at least one pixel each way. On
  // failure the values may already be partly changed, so callers must not use them.
  if (*w < 0 || *h < 0) return false;
  if (*x < 0) {
    *w += *x;
    // An overhang is taken off the size: x -10 with w 30 becomes x 0 with w 20. A width of 0
    // starting left of the surface goes negative and fails here.
    if (*w < 1) return false;
    *x = 0;
  }
  if (*y < 0) {
    *h += *y;
    if (*h < 1) return false;
    *y = 0;
  }
  if (*x >= surfaceWidth || *y >= surfaceHeight) return false;
  if (std::int64_t{*x} + *w > surfaceWidth) *w = surfaceWidth - *x;
  if (std::int64_t{*y} + *h > surfaceHeight) *h = surfaceHeight - *y;
  // A size of 0 means "up to the surface's edge": x 30 on a surface 100 wide gives 70.
  if (*w == 0) *w = surfaceWidth - *x;
  if (*h == 0) *h = surfaceHeight - *y;
  return true;
}

// The delegated constructor allocates, then Clear fills the whole block, padding included.
Surface::Surface(int width, int height, ARGB fill) : Surface(width, height, RowsWrittenByCaller{}) { Clear(fill); }

// Members are initialised in their declaration order, so stride_ has to be declared before pitch_
// and pixels_, which read it. A refused size throws before anything is allocated.
Surface::Surface(int width, int height, RowsWrittenByCaller)
    : owns_(true),
      width_(width),
      height_(height),
      stride_(CheckedStride(width, height, SurfaceStride(width))),
      pitch_(stride_ * 4),
      pixels_(Allocate(stride_, height)) {
  // Zeroes the padding only; the visible pixels stay uninitialised until the caller writes them.
  for (int y = 0; y < height; ++y) FillPixels(pixels_ + std::int64_t{y} * stride_ + width, stride_ - width, 0);
}

// Borrows the caller's pixels, which must outlive the surface and hold stride times height
// entries; the destructor leaves them alone.
Surface::Surface(int width, int height, ARGB* pixels, int stride)
    : owns_(false),
      width_(width),
      height_(height),
      stride_(CheckedStride(width, height, stride)),
      pitch_(stride_ * 4),
      pixels_(pixels) {}

Surface::~Surface() {
  if (owns_) delete[] pixels_;
}

// The parameters are copies, so the clipped values are dropped and only the verdict is returned.
bool Surface::IsRectVisible(int x, int y, int w, int h) const { return ClipRect(width_, height_, &x, &y, &w, &h); }

void Surface::Clear(ARGB color) {
  // Covers stride times height in one run, so the padding, and on a borrowed surface whatever the
  // caller keeps between rows, is overwritten too.
  FillPixels(pixels_, static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_), color);
}

bool Surface::DrawLine(int x1, int y1, int x2, int y2, ARGB color) {
  // The walk goes along the longer axis; only the steps whose coordinate on that axis lies
  // on the surface are taken, each placed where the full walk would put it.
  const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
  const std::int64_t ax = Magnitude(2 * dx), ay = Magnitude(2 * dy);
  // A tie goes to the y axis. When both ends coincide, major is 0 and the loop draws one pixel.
  const bool xMajor = ax > ay;
  const std::int64_t major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
  const std::int64_t m1 = xMajor ? x1 : y1, n1 = xMajor ? y1 : x1;
  const std::int64_t ms = (xMajor ? dx : dy) >= 0 ? 1 : -1, ns = (xMajor ? dy : dx) >= 0 ? 1 : -1;
  const std::int64_t range = xMajor ? width_ : height_;
  const std::int64_t steps = major / 2;
  // Skips the steps before the surface: m1 -5 going up starts at step 5, and m1 105 going down
  // with range 100 starts at step 6, which is coordinate 99.
  const std::int64_t first = std::max<std::int64_t>(0, ms > 0 ? -m1 : m1 - (range - 1));
  const std::int64_t last = std::min<std::int64_t>(steps, ms > 0 ? range - 1 - m1 : m1);
  // Computing the minor offset directly lets the walk start at any step. From (0,0) to (4,2),
  // major is 8, minor 4 and err0 0, so steps 0 to 4 get k = 0, 1, 1, 2, 2.
  const std::int64_t err0 = minor - major / 2;
  for (std::int64_t i = first; i <= last; ++i) {
    // Minor steps taken before step i: the error stays in [minor - major, minor).
    const std::int64_t k =
        major == 0 ? 0 : FloorDiv(static_cast<__int128>(err0) + static_cast<__int128>(i - 1) * minor, major) + 1;
    const std::int64_t m = m1 + ms * i, n = n1 + ns * k;
    const std::int64_t x = xMajor ? m : n, y = xMajor ? n : m;
    // Only the longer axis was trimmed above, so the other coordinate still has to be tested at
    // each step.
    if (x >= 0 && x < width_ && y >= 0 && y < height_) {
      ARGB* p = pixels_ + y * stride_ + x;
      *p = BlendPixel(*p, color);
    }
  }
  return true;
}

bool Surface::DrawRect(int x, int y, int w, int h, ARGB color) {
  // The outline follows the clipped rectangle, so a side beyond the surface is drawn along the
  // surface's edge.
  if (!ClipRect(width_, height_, &x, &y, &w, &h)) return false;
  const int right = x + w - 1, bottom = y + h - 1;
  DrawLine(x, y, right, y, color);
  DrawLine(right, y, right, bottom, color);
  DrawLine(right, bottom, x, bottom, color);
  DrawLine(x, bottom, x, y, color);
  return true;
}

bool Surface::FillRect(int x, int y, int w, int h, ARGB color) {
  if (!ClipRect(width_, height_, &x, &y, &w, &h)) return false;
  ARGB* row = pixels_ + std::int64_t{y} * stride_ + x;
  for (int j = 0; j < h; ++j, row += stride_) FillPixels(row, static_cast<std::size_t>(w), color);
  return true;
}

bool Surface::Blit(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h) {
  return BlendBlit(this, dstX, dstY, src, srcX, srcY, w, h, BlendArgs{});
}

bool Surface::BlitAlpha(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h,
                        std::uint8_t alpha) {
  // Full alpha needs no scaling and uses the default blend; alpha 0 is turned away in
  // BlendAtAlpha.
  if (alpha == 255) return Blit(dstX, dstY, src, srcX, srcY, w, h);
  return BlendAtAlpha(this, dstX, dstY, src, srcX, srcY, w, h, BlendOp::kOverAlpha, alpha);
}

bool Surface::BlitTint(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, ARGB tint) {
  return BlendWithTint(this, dstX, dstY, src, srcX, srcY, w, h, BlendOp::kOverTint, tint);
}

bool Surface::BlitAdd(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, std::uint8_t alpha) {
  return BlendAtAlpha(this, dstX, dstY, src, srcX, srcY, w, h, BlendOp::kAdd, alpha);
}

bool Surface::BlitAddTint(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, ARGB tint) {
  return BlendWithTint(this, dstX, dstY, src, srcX, srcY, w, h, BlendOp::kAddTint, tint);
}

bool Surface::BlitSub(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, std::uint8_t alpha) {
  return BlendAtAlpha(this, dstX, dstY, src, srcX, srcY, w, h, BlendOp::kSub, alpha);
}

bool Surface::BlitSubTint(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, ARGB tint) {
  return BlendWithTint(this, dstX, dstY, src, srcX, srcY, w, h, BlendOp::kSubTint, tint);
}

bool Surface::BlitGray(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h,
                       std::uint8_t alpha) {
  return BlendAtAlpha(this, dstX, dstY, src, srcX, srcY, w, h, BlendOp::kGray, alpha);
}

bool Surface::BlitGrayTint(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, ARGB tint) {
  return BlitTint(dstX, dstY, src, srcX, srcY, w, h, tint);
}

void Surface::BlitTiled(int dstX, int dstY, int dstW, int dstH, const Surface* src, int srcX, int srcY, int srcW,
                        int srcH, std::uint8_t alpha, const RECT* clip) {
  // Unlike the single blits, a size of 0 here draws nothing instead of reaching to the edge.
  if (src == nullptr || alpha == 0 || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
  // The area, cut to the clip and to this surface: tiles outside it draw nothing.
  std::int64_t left = std::max<std::int64_t>(dstX, 0), top = std::max<std::int64_t>(dstY, 0);
  std::int64_t right = std::min<std::int64_t>(std::int64_t{dstX} + dstW, width_);
  std::int64_t bottom = std::min<std::int64_t>(std::int64_t{dstY} + dstH, height_);
  if (clip != nullptr) {
    left = std::max<std::int64_t>(left, clip->left);
    top = std::max<std::int64_t>(top, clip->top);
    right = std::min<std::int64_t>(right, clip->right);
    bottom = std::min<std::int64_t>(bottom, clip->bottom);
  }
  if (left >= right || top >= bottom) return;
  const std::int64_t tileW = std::min(dstW, srcW), tileH = std::min(dstH, srcH);
  // The division rounds up to count a partial last tile: dstW 100 over srcW 30 gives lastCol 3,
  // with that tile cut to 10 pixels. An area narrower than the source is a single tile.
  const std::int64_t lastCol = dstW < srcW ? 0 : (std::int64_t{dstW} + srcW - 1) / srcW - 1;
  const std::int64_t lastRow = dstH < srcH ? 0 : (std::int64_t{dstH} + srcH - 1) / srcH - 1;
  const std::int64_t row1 = std::min(lastRow, (bottom - 1 - dstY) / tileH);
  const std::int64_t col1 = std::min(lastCol, (right - 1 - dstX) / tileW);
  // Starts at the first tile touching the visible area. Since top is at least dstY, the division
  // never sees a negative number.
  for (std::int64_t row = (top - dstY) / tileH; row <= row1; ++row) {
    const std::int64_t tileTop = dstY + row * tileH;
    const std::int64_t y0 = std::max(tileTop, top), y1 = std::min(tileTop + tileH, bottom);
    for (std::int64_t col = (left - dstX) / tileW; col <= col1; ++col) {
      const std::int64_t tileLeft = dstX + col * tileW;
      const std::int64_t x0 = std::max(tileLeft, left), x1 = std::min(tileLeft + tileW, right);
      // A tile cut at its left starts further into the source: with dstX -50 and tiles 30 wide,
      // column 1 begins at -20, so x0 is 0 and the source moves on by 20.
      const std::int64_t sx64 = srcX + (x0 - tileLeft), sy64 = srcY + (y0 - tileTop);
      // A source position past the int range lies off the source: nothing to draw.
      if (x0 >= x1 || y0 >= y1 || sx64 > kIntMax || sy64 > kIntMax) continue;
      const int sx = static_cast<int>(sx64), sy = static_cast<int>(sy64);
      // Both sizes are at least 1 after the check above, which matters because the blits read 0 as
      // "up to the edge".
      const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
      if (alpha == 255) {
        Blit(static_cast<int>(x0), static_cast<int>(y0), src, sx, sy, w, h);
      } else {
        BlitAlpha(static_cast<int>(x0), static_cast<int>(y0), src, sx, sy, w, h, alpha);
      }
    }
  }
}

bool Surface::LoadPixels(const void* bits, int pitch, int width, int height, int bitsPerPixel, bool flip) {
  if (bits == nullptr || pixels_ == nullptr || width < 0 || width > width_) return false;
  // Bounding the height from below first keeps the negation in the next step from overflowing. The
  // sign is otherwise ignored; only flip reverses the rows.
  if (height < -height_ || height > height_) return false;
  const int rows = height < 0 ? -height : height;
  if (bitsPerPixel != 32 && bitsPerPixel != 24) return false;
  // The source pitch must cover a whole row, so 5 pixels at 24 bits need at least 15 bytes. This
  // also rules out negative pitches.
  if (std::int64_t{pitch} < std::int64_t{width} * (bitsPerPixel / 8)) return false;
  const auto* first = static_cast<const std::uint8_t*>(bits);
  std::intptr_t srcPitch = pitch;
  // Starts at the last source row and walks upward: 3 rows of pitch 16 are read at offsets 32, 16
  // and 0. Without the rows test, an empty image would place the pointer before its data.
  if (flip && rows > 0) {
    first += static_cast<std::intptr_t>(rows - 1) * pitch;
    srcPitch = -srcPitch;
  }
  if (bitsPerPixel == 32) {
    CopyPixels(pixels_, pitch_, 0, 0, first, srcPitch, 0, 0, width, rows);
  } else {
    ConvertRGB24(pixels_, pitch_, 0, 0, first, srcPitch, 0, 0, width, rows);
  }
  return true;
}

void CopyPixels(void* dst, std::intptr_t dstPitch, int dstX, int dstY, const void* src, std::intptr_t srcPitch,
                int srcX, int srcY, int w, int h) {
  // Pitches are in bytes and may be negative, as LoadPixels uses for flipped images. The rows are
  // copied with memcpy, so source and destination must not overlap.
  auto* to = static_cast<std::uint8_t*>(dst) + dstY * dstPitch + std::intptr_t{dstX} * 4;
  const auto* from = static_cast<const std::uint8_t*>(src) + srcY * srcPitch + std::intptr_t{srcX} * 4;
  const std::size_t bytes = static_cast<std::size_t>(w) * 4;
  for (int row = 0; row < h; ++row, to += dstPitch, from += srcPitch) std::memcpy(to, from, bytes);
}

void ConvertRGB24(void* dst, std::intptr_t dstPitch, int dstX, int dstY, const void* src, std::intptr_t srcPitch,
                  int srcX, int srcY, int w, int h) {
  auto* to = static_cast<std::uint8_t*>(dst) + dstY * dstPitch + std::intptr_t{dstX} * 4;
  const auto* from = static_cast<const std::uint8_t*>(src) + srcY * srcPitch + std::intptr_t{srcX} * 3;
  for (int row = 0; row < h; ++row, to += dstPitch, from += srcPitch) {
    ARGB* out = reinterpret_cast<ARGB*>(to);
    const std::uint8_t* in = from;
    for (int i = 0; i < w; ++i, in += 3) {
      // Source bytes come blue, green, red, and the alpha is set to opaque: bytes 0x10, 0x20, 0x30
      // become 0xFF302010.
      out[i] = 0xFF000000u | (ARGB{in[2]} << 16) | (ARGB{in[1]} << 8) | in[0];
    }
  }
}

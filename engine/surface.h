// 32-bit ARGB bitmaps in memory and the pixel operations the engine draws with.
#pragma once
#include <cstdint>

#include "platform/window/window_geometry.h"

using platform::RECT;

// 0xAARRGGBB; in memory a pixel's bytes are B, G, R, A.
using ARGB = std::uint32_t;

enum BlendMode : std::uint32_t {
  BLEND_NORMAL = 0,  // alpha blend
  BLEND_ADD = 1,     // saturating add of the alpha-weighted source
  BLEND_SUB = 2,     // saturating subtract of the alpha-weighted source
  BLEND_GRAY = 3,    // source turned grey, then alpha blended
};

// Largest surface the engine makes or wraps: a side of at most kMaxSurfaceSide pixels and at
// most kMaxSurfacePixels pixels of buffer (stride x height). Anything larger is refused.
inline constexpr int kMaxSurfaceSide = 16384;
inline constexpr std::int64_t kMaxSurfacePixels = std::int64_t{1} << 26;

// Pixels from one row to the next of every surface the engine allocates: the width raised to
// a multiple of 4, plus 4. Zero for a width the engine refuses.
int SurfaceStride(int width);

// Cuts the rectangle (x, y, w, h) to a surface of the given size in place. A width or height
// of 0 reaches to the surface's right or bottom edge. False when nothing is left.
bool ClipRect(int surfaceWidth, int surfaceHeight, int* x, int* y, int* w, int* h);

class Surface {
 public:
  // Allocates and owns height rows of SurfaceStride(width) pixels, every one set to fill.
  // Throws the integer 0 for a zero, negative or too large size, or when memory runs out.
  Surface(int width, int height, ARGB fill);
  // Allocates and owns a surface whose width x height pixels the caller writes at once
  // (an image reader decoding every row); only the columns past the width are set, to 0.
  // Throws as the constructor above.
  struct RowsWrittenByCaller {};
  Surface(int width, int height, RowsWrittenByCaller);
  // Wraps pixels that the caller owns. Throws the integer 0 for a zero, negative or too
  // large size, or a stride below the width.
  Surface(int width, int height, ARGB* pixels, int stride);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetStride() const { return stride_; }
  int GetPitch() const { return pitch_; }  // bytes from one row to the next
  ARGB* GetPixels() { return pixels_; }
  const ARGB* GetPixels() const { return pixels_; }

  bool IsRectVisible(int x, int y, int w, int h) const;

  // Every pixel of the buffer, the columns past the width included.
  void Clear(ARGB color);
  // Both end points drawn; each pixel alpha blended.
  bool DrawLine(int x1, int y1, int x2, int y2, ARGB color);
  bool DrawRect(int x, int y, int w, int h, ARGB color);
  // Stores the colour as it is, without blending.
  bool FillRect(int x, int y, int w, int h, ARGB color);

  // Destination pixel (dstX + i, dstY + j) receives source pixel (srcX + i, srcY + j); both
  // rectangles are cut to their surfaces. False when nothing is drawn. A tint's colour
  // replaces the source colour and its alpha weights the source alpha.
  bool Blit(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h);
  bool BlitAlpha(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, std::uint8_t alpha);
  bool BlitTint(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, ARGB tint);
  bool BlitAdd(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, std::uint8_t alpha);
  bool BlitAddTint(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, ARGB tint);
  bool BlitSub(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, std::uint8_t alpha);
  bool BlitSubTint(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, ARGB tint);
  bool BlitGray(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, std::uint8_t alpha);
  bool BlitGrayTint(int dstX, int dstY, const Surface* src, int srcX, int srcY, int w, int h, ARGB tint);

  // Repeats the source rectangle over the destination area (cut to clip when given), never
  // scaled; plain blit at alpha 255, constant alpha otherwise.
  void BlitTiled(int dstX, int dstY, int dstW, int dstH, const Surface* src, int srcX, int srcY, int srcW,
                 int srcH, std::uint8_t alpha, const RECT* clip);

  // Fills the top-left width x |height| pixels from decoded rows of pitch bytes, 32 bits
  // (B, G, R, A) or 24 bits (B, G, R, made opaque); flip takes the rows bottom-up. The
  // source is never written.
  bool LoadPixels(const void* bits, int pitch, int width, int height, int bitsPerPixel, bool flip);

 private:
  bool owns_;
  int width_;
  int height_;
  int stride_;
  int pitch_;
  ARGB* pixels_;
};

// Row copies between pixel buffers; pitches in bytes, either may be negative (rows upwards).
void CopyPixels(void* dst, std::intptr_t dstPitch, int dstX, int dstY, const void* src, std::intptr_t srcPitch,
                int srcX, int srcY, int w, int h);
// The same from 3-byte B, G, R pixels, each made opaque.
void ConvertRGB24(void* dst, std::intptr_t dstPitch, int dstX, int dstY, const void* src, std::intptr_t srcPitch,
                  int srcX, int srcY, int w, int h);

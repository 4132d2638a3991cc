// Row kernels of the surface blits: n pixels of a source row combined into a destination row.
#pragma once
#include <cstdint>

#include "engine/surface.h"

enum class BlendOp : std::uint8_t {
  kOver,       // alpha blend by the source alpha
  kOverAlpha,  // alpha blend by the source alpha weighted with k
  kOverTint,   // the same with the tint's colour in place of the source colour
  kAdd,        // saturating add of the source weighted with k
  kAddTint,
  kSub,  // saturating subtract of the source weighted with k
  kSubTint,
  kGray,  // source turned grey, then blended as kOverAlpha
};

struct BlendArgs {
  BlendOp op = BlendOp::kOver;
  std::uint32_t k = 255;  // constant alpha, 1 to 255 (a tint's alpha for the tint operations)
  ARGB tint = 0;          // colour of the tint operations; its alpha is not used here
};

// A rectangle of w x h pixels; strides in pixels. The fast kernels: eight or four pixels at
// a time where the processor allows.
void BlendRows(const BlendArgs& args, const ARGB* src, int srcStride, ARGB* dst, int dstStride, int w, int h);
// The formulas pixel by pixel; the fast kernels give exactly these bytes.
void BlendRowPlain(const BlendArgs& args, const ARGB* src, ARGB* dst, int n);
// The SSE2 kernels over the pixels of each row from `from` on, as far as whole vectors of 4
// go; answers the pixels done per row, `from` included (`from` alone without SSE2).
int BlendRowsSse2(const BlendArgs& args, const ARGB* src, int srcStride, ARGB* dst, int dstStride, int w, int h,
                  int from);
// The AVX2 kernels over the leading multiple of 8 pixels of each row; answers the pixels done
// per row. Only for processors that have AVX2 (BlendRows checks).
int BlendRowsAvx2(const BlendArgs& args, const ARGB* src, int srcStride, ARGB* dst, int dstStride, int w, int h);

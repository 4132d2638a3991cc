/*
 * Combines source pixels into destination pixels by alpha blend, saturating add or saturating
 * subtract. BlendRows takes each rectangle through AVX2, then SSE2, then the plain formulas, each
 * stage starting at the column where the last one stopped. PlainPixel sets the arithmetic that the
 * vector kernels must match byte for byte, so a change to it has to be made in VectorKernel too.
 */
#include "engine/blend.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/blend_kernel.h"

namespace {

constexpr ARGB kAlphaMask = 0xFF000000u;
constexpr ARGB kColourMask = 0x00FFFFFFu;

bool IsOver(BlendOp op) {
  return op == BlendOp::kOver || op == BlendOp::kOverAlpha || op == BlendOp::kOverTint || op == BlendOp::kGray;
}
bool IsTinted(BlendOp op) { return op == BlendOp::kOverTint || op == BlendOp::kAddTint || op == BlendOp::kSubTint; }

// The colour a source pixel contributes: its own, the tint's, or its grey.
ARGB SourceColour(const BlendArgs& args, ARGB s) {
  if (IsTinted(args.op)) return args.tint & kColourMask;
  if (args.op == BlendOp::kGray) {
    // 85 / 256 stands in for a division by 3, so white comes out just short of full: 85 * 765 >> 8
    // = 254.
    const std::uint32_t g = (85 * (((s >> 16) & 0xFF) + ((s >> 8) & 0xFF) + (s & 0xFF))) >> 8;
    return g * 0x010101u;
  }
  return s & kColourMask;
}

std::uint32_t Channel(ARGB c, int shift) { return (c >> shift) & 0xFF; }

// Mixes colour only and keeps the destination's alpha. With c = 200, d = 100 and e = 128 a channel
// becomes (25600 + 12700) >> 8 = 149. The shift divides by 256 while the weights add up to 255, so
// even e = 0 turns 100 into 99; PlainPixel therefore handles clear and fully opaque pixels before
// calling this.
ARGB OverPixel(ARGB d, ARGB c, std::uint32_t e) {
  ARGB out = d & kAlphaMask;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= ((Channel(c, shift) * e + Channel(d, shift) * (255 - e)) >> 8) << shift;
  }
  return out;
}

ARGB AddPixel(ARGB d, ARGB c, std::uint32_t e, bool subtract) {
  ARGB out = d & kAlphaMask;
  for (int shift = 0; shift < 24; shift += 8) {
    const int t = static_cast<int>((Channel(c, shift) * e) >> 8);
    int v = static_cast<int>(Channel(d, shift)) + (subtract ? -t : t);
    // The sum is signed so that both ends can be clamped: 200 + 127 stops at 255, and 100 - 127
    // stops at 0.
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    out |= static_cast<ARGB>(v) << shift;
  }
  return out;
}

ARGB PlainPixel(const BlendArgs& args, ARGB s, ARGB d) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  // Adding 1 to the alpha lets full strength survive the shift: a = 255 and k = 255 give 256 * 255
  // >> 8 = 255, while a = 127 and k = 128 give 64.
  const std::uint32_t e = args.op == BlendOp::kOver ? a : ((a + 1) * args.k) >> 8;
  const ARGB c = SourceColour(args, s);
  // At e = 255 the pixel is replaced and takes the source's alpha; below that the destination's
  // alpha stays.
  if (IsOver(args.op)) return e == 255 ? (s & kAlphaMask) | c : OverPixel(d, c, e);
  const bool subtract = args.op == BlendOp::kSub || args.op == BlendOp::kSubTint;
  return AddPixel(d, c, e, subtract);
}

#if defined(__SSE2__)

// The operations VectorKernel needs, on 128-bit vectors. Names and meanings must agree with the
// Avx2 struct, as the same kernel code runs on both.
struct Sse2 {
  using V = __m128i;
  static constexpr int kPixels = 4;
  // Unaligned access, because a row may start at any pixel.
  static V Load(const ARGB* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(ARGB* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V Set32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static V Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static V Zero() { return _mm_setzero_si128(); }
  template <int n>
  static V Srl32(V v) { return _mm_srli_epi32(v, n); }
  template <int n>
  static V Sll32(V v) { return _mm_slli_epi32(v, n); }
  template <int n>
  static V Srl16(V v) { return _mm_srli_epi16(v, n); }
  template <int n>
  static V Sll16(V v) { return _mm_slli_epi16(v, n); }
  // Lane 1 of each pixel's two 16-bit lanes into both.
  static V SpreadHigh16(V v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xF5), 0xF5); }
  static V Eq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
  static V Eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
  static bool All(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
  static bool None(V mask) { return _mm_movemask_epi8(mask) == 0; }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  // The first operand is the one inverted, (~a) & b; the kernel's Select and its alpha masking
  // rely on that order.
  static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
  static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  // Wraps per byte, which OverBlock uses: alpha 0 becomes 255 and alpha 255 becomes 254, so one
  // comparison finds both.
  static V Sub8(V a, V b) { return _mm_sub_epi8(a, b); }
  static V MaxU8(V a, V b) { return _mm_max_epu8(a, b); }
  // Keeps the low 16 bits of each product, enough for 255 * 255 = 65025.
  static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
  static V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
  static V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
  static V UnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
  static V Pack16(V a, V b) { return _mm_packus_epi16(a, b); }
  static V AddSat8(V a, V b) { return _mm_adds_epu8(a, b); }
  static V SubSat8(V a, V b) { return _mm_subs_epu8(a, b); }
};

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

}  // namespace

void BlendRowPlain(const BlendArgs& args, const ARGB* src, ARGB* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = PlainPixel(args, src[i], dst[i]);
}

int BlendRowsSse2(const BlendArgs& args, const ARGB* src, int srcStride, ARGB* dst, int dstStride, int w, int h,
                  int from) {
  int done = 0;
#if defined(__SSE2__)
  const VectorKernel<Sse2> kernel(args);
  for (int row = 0; row < h; ++row) {
    const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(row) * srcStride + from;
    const std::ptrdiff_t d = static_cast<std::ptrdiff_t>(row) * dstStride + from;
    // The count depends only on the width and the operation, so it is the same for each row and
    // the last one can be returned.
    done = kernel.Run(src + s, dst + d, w - from);
  }
#endif
  return from + done;
}

void BlendRows(const BlendArgs& args, const ARGB* src, int srcStride, ARGB* dst, int dstStride, int w, int h) {
  if (w <= 0 || h <= 0) return;
  int wide = 0;
#if defined(__SSE2__)
  if (HasAvx2()) wide = BlendRowsAvx2(args, src, srcStride, dst, dstStride, w, h);
#endif
  // For a width of 23 with AVX2, wide is 16, SSE2 adds 4 to make done 20, and the plain loop
  // finishes the last 3 pixels of each row.
  const int done = BlendRowsSse2(args, src, srcStride, dst, dstStride, w, h, wide);
  for (int row = 0; row < h; ++row) {
    const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(row) * srcStride + done;
    const std::ptrdiff_t d = static_cast<std::ptrdiff_t>(row) * dstStride + done;
    BlendRowPlain(args, src + s, dst + d, w - done);
  }
}

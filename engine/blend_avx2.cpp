// The blend kernels for processors with AVX2, eight pixels at a time; BlendRow calls them
// only when the processor has the instructions.
#include "engine/blend.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "engine/blend_kernel.h"

namespace {

// The operations VectorKernel needs, on 256-bit vectors. The byte and 32-bit unpacks, the 16-bit
// shuffles and the pack work inside each 128-bit half instead of across the whole register, so
// they must be used in matching pairs.
struct Avx2 {
  using V = __m256i;
  static constexpr int kPixels = 8;
  static V Load(const ARGB* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(ARGB* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static V Set32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static V Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static V Zero() { return _mm256_setzero_si256(); }
  template <int n>
  static V Srl32(V v) { return _mm256_srli_epi32(v, n); }
  template <int n>
  static V Sll32(V v) { return _mm256_slli_epi32(v, n); }
  template <int n>
  static V Srl16(V v) { return _mm256_srli_epi16(v, n); }
  template <int n>
  static V Sll16(V v) { return _mm256_slli_epi16(v, n); }
  // Lane 1 of each pixel's two 16-bit lanes into both.
  static V SpreadHigh16(V v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xF5), 0xF5); }
  static V Eq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  static V Eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
  // All 32 mask bits set read as the int -1; the 16-byte vectors of the SSE2 version compare with
  // 0xFFFF instead.
  static bool All(V mask) { return _mm256_movemask_epi8(mask) == -1; }
  static bool None(V mask) { return _mm256_movemask_epi8(mask) == 0; }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
  static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V Sub8(V a, V b) { return _mm256_sub_epi8(a, b); }
  static V MaxU8(V a, V b) { return _mm256_max_epu8(a, b); }
  static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  // Within each 128-bit half, as the pack below expects.
  static V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
  static V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
  // Splits the pixels just as UnpackLo8 does, so each weight lands beside the channels of its own
  // pixel.
  static V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
  static V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
  // Undoes the split of the unpacks: the low one holds pixels 0, 1, 4, 5 and the high one 2, 3, 6,
  // 7, and packing them half by half gives 0 to 7 in order with no extra permute.
  static V Pack16(V a, V b) { return _mm256_packus_epi16(a, b); }
  // Clamps each byte at 255, as the plain add does; the subtraction below stops at 0.
  static V AddSat8(V a, V b) { return _mm256_adds_epu8(a, b); }
  static V SubSat8(V a, V b) { return _mm256_subs_epu8(a, b); }
};

}  // namespace

// Needs a processor with AVX2, which the caller must have checked. The pixels left over at the end
// of each row are untouched: a width of 23 answers 16, and a width below 8 answers 0.
int BlendRowsAvx2(const BlendArgs& args, const ARGB* src, int srcStride, ARGB* dst, int dstStride, int w, int h) {
  const VectorKernel<Avx2> kernel(args);
  int done = 0;
  for (int row = 0; row < h; ++row) {
    // The row number is widened before the multiplication, so the offset into a large surface is
    // not computed in int.
    done = kernel.Run(src + static_cast<std::ptrdiff_t>(row) * srcStride, dst + static_cast<std::ptrdiff_t>(row) * dstStride, w);
  }
  return done;
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

#include "engine/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr ARGB kAlphaMask = 0xFF000000u;
constexpr ARGB kColourMask = 0x00FFFFFFu;

bool IsOver(BlendOp op) { return op == BlendOp::kOver || op == BlendOp::kOverAlpha || op == BlendOp::kOverTint || op == BlendOp::kGray; }
bool IsTinted(BlendOp op) { return op == BlendOp::kOverTint || op == BlendOp::kAddTint || op == BlendOp::kSubTint; }

// The colour a source pixel contributes: its own, the tint's, or its grey.
ARGB SourceColour(const BlendArgs& args, ARGB s) {
  if (IsTinted(args.op)) return args.tint & kColourMask;
  if (args.op == BlendOp::kGray) {
    const std::uint32_t g = (85 * (((s >> 16) & 0xFF) + ((s >> 8) & 0xFF) + (s & 0xFF))) >> 8;
    return g * 0x010101u;
  }
  return s & kColourMask;
}

std::uint32_t Channel(ARGB c, int shift) { return (c >> shift) & 0xFF; }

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
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    out |= static_cast<ARGB>(v) << shift;
  }
  return out;
}

ARGB PlainPixel(const BlendArgs& args, ARGB s, ARGB d) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  const std::uint32_t e = args.op == BlendOp::kOver ? a : ((a + 1) * args.k) >> 8;
  const ARGB c = SourceColour(args, s);
  if (IsOver(args.op)) return e == 255 ? (s & kAlphaMask) | c : OverPixel(d, c, e);
  const bool subtract = args.op == BlendOp::kSub || args.op == BlendOp::kSubTint;
  return AddPixel(d, c, e, subtract);
}

#if defined(__SSE2__)

// Four pixels at a time; every lane computes the same formula as PlainPixel.
class Kernel4 {
 public:
  explicit Kernel4(const BlendArgs& args)
      : args_(args),
        k_(_mm_set1_epi32(static_cast<int>(args.k))),
        one_(_mm_set1_epi32(1)),
        ff_(_mm_set1_epi32(0xFF)),
        m255_(_mm_set1_epi16(255)),
        alphaMask_(_mm_set1_epi32(static_cast<int>(kAlphaMask))),
        tint_(_mm_set1_epi32(static_cast<int>(args.tint & kColourMask))),
        grey85_(_mm_set1_epi32(85)),
        zero_(_mm_setzero_si128()) {}

  void Run(const ARGB* src, ARGB* dst, int n) const {
    int i = 0;
    switch (args_.op) {
      case BlendOp::kOver:
        for (; i + 4 <= n; i += 4) Over<true, false, false>(src + i, dst + i);
        break;
      case BlendOp::kOverAlpha:
        for (; i + 4 <= n; i += 4) Over<false, false, false>(src + i, dst + i);
        break;
      case BlendOp::kOverTint:
        for (; i + 4 <= n; i += 4) Over<false, true, false>(src + i, dst + i);
        break;
      case BlendOp::kGray:
        for (; i + 4 <= n; i += 4) Over<false, false, true>(src + i, dst + i);
        break;
      case BlendOp::kAdd:
        for (; i + 4 <= n; i += 4) Add<false, false>(src + i, dst + i);
        break;
      case BlendOp::kAddTint:
        for (; i + 4 <= n; i += 4) Add<true, false>(src + i, dst + i);
        break;
      case BlendOp::kSub:
        for (; i + 4 <= n; i += 4) Add<false, true>(src + i, dst + i);
        break;
      case BlendOp::kSubTint:
        for (; i + 4 <= n; i += 4) Add<true, true>(src + i, dst + i);
        break;
    }
    BlendRowPlain(args_, src + i, dst + i, n - i);
  }

 private:
  static __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
  }

  // Each pixel's 32-bit lane value repeated in the four 16-bit lanes of that pixel.
  static __m128i SpreadLo(__m128i v) {
    const __m128i pair = _mm_or_si128(v, _mm_slli_epi32(v, 16));
    return _mm_unpacklo_epi32(pair, pair);
  }
  static __m128i SpreadHi(__m128i v) {
    const __m128i pair = _mm_or_si128(v, _mm_slli_epi32(v, 16));
    return _mm_unpackhi_epi32(pair, pair);
  }

  __m128i Weight(__m128i a) const {
    return _mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(a, one_), k_), 8);
  }

  template <bool kTint, bool kGrey>
  __m128i Colour(__m128i s) const {
    if constexpr (kTint) return tint_;
    if constexpr (kGrey) {
      const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(s, ff_), _mm_and_si128(_mm_srli_epi32(s, 8), ff_)),
                                        _mm_and_si128(_mm_srli_epi32(s, 16), ff_));
      const __m128i g = _mm_srli_epi32(_mm_mullo_epi16(sum, grey85_), 8);
      return _mm_or_si128(_mm_or_si128(g, _mm_slli_epi32(g, 8)), _mm_slli_epi32(g, 16));
    }
    return _mm_andnot_si128(alphaMask_, s);
  }

  template <bool kPlain, bool kTint, bool kGrey>
  void Over(const ARGB* src, ARGB* dst) const {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i skip = _mm_cmpeq_epi32(a, zero_);
    const int skipBits = _mm_movemask_epi8(skip);
    if (skipBits == 0xFFFF) return;
    if constexpr (kPlain) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, ff_)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
        return;
      }
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i e = kPlain ? a : Weight(a);
    const __m128i c = Colour<kTint, kGrey>(s);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero_);
    const __m128i dHi = _mm_unpackhi_epi8(d, zero_);
    const __m128i eLo = SpreadLo(e);
    const __m128i eHi = SpreadHi(e);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero_), eLo),
                                                    _mm_mullo_epi16(dLo, _mm_sub_epi16(m255_, eLo))), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero_), eHi),
                                                    _mm_mullo_epi16(dHi, _mm_sub_epi16(m255_, eHi))), 8);
    __m128i out = Select(alphaMask_, d, _mm_packus_epi16(lo, hi));
    const __m128i full = _mm_or_si128(_mm_and_si128(s, alphaMask_), c);
    out = Select(_mm_cmpeq_epi32(e, ff_), full, out);
    out = Select(skip, d, out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), out);
  }

  template <bool kTint, bool kSubtract>
  void Add(const ARGB* src, ARGB* dst) const {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i skip = _mm_cmpeq_epi32(a, zero_);
    if (_mm_movemask_epi8(skip) == 0xFFFF) return;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i e = Weight(a);
    const __m128i c = Colour<kTint, false>(s);
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero_), SpreadLo(e)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero_), SpreadHi(e)), 8);
    const __m128i t = _mm_andnot_si128(alphaMask_, _mm_packus_epi16(lo, hi));
    const __m128i out = kSubtract ? _mm_subs_epu8(d, t) : _mm_adds_epu8(d, t);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), Select(skip, d, out));
  }

  const BlendArgs& args_;
  const __m128i k_, one_, ff_, m255_, alphaMask_, tint_, grey85_, zero_;
};

#endif

}  // namespace

void BlendRowPlain(const BlendArgs& args, const ARGB* src, ARGB* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = PlainPixel(args, src[i], dst[i]);
}

void BlendRow(const BlendArgs& args, const ARGB* src, ARGB* dst, int n) {
#if defined(__SSE2__)
  Kernel4(args).Run(src, dst, n);
#else
  BlendRowPlain(args, src, dst, n);
#endif
}

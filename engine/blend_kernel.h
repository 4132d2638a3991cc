// The blend kernels written once over a vector of pixels. A translation unit includes this
// after defining its vector operations (a struct with the members used below, V holding
// kPixels pixels) and instantiates VectorKernel with them; everything here has internal
// linkage, so each unit keeps the copy compiled for its own instruction set.
#pragma once
#include "engine/blend.h"

namespace {

template <class T>
class VectorKernel {
 public:
  using V = typename T::V;

  explicit VectorKernel(const BlendArgs& args)
      : args_(args),
        k_(T::Set32(args.k)),
        one_(T::Set32(1)),
        ff_(T::Set32(0xFF)),
        m255_(T::Set16(255)),
        alphaMask_(T::Set32(0xFF000000u)),
        lowBytes_(T::Set16(0x00FF)),
        greenMask_(T::Set32(0x0000FF00u)),
        alphaOne_(T::Set32(0x01000000u)),
        alphaEnds_(T::Set32(0xFE000000u)),
        tint_(T::Set32(args.tint & 0x00FFFFFFu)),
        grey85_(T::Set32(85)),
        zero_(T::Zero()) {}

  // Blends the leading whole vectors of the row; answers the pixels done.
  int Run(const ARGB* src, ARGB* dst, int n) const {
    constexpr int step = T::kPixels;
    int i = 0;
    switch (args_.op) {
      case BlendOp::kOver:
        for (; i + 4 * step <= n; i += 4 * step) OverBlock(src + i, dst + i);
        for (; i + step <= n; i += step) OverPlain(src + i, dst + i);
        break;
      case BlendOp::kOverAlpha:
        for (; i + step <= n; i += step) Over<false, false>(src + i, dst + i);
        break;
      case BlendOp::kOverTint:
        for (; i + step <= n; i += step) Over<true, false>(src + i, dst + i);
        break;
      case BlendOp::kGray:
        for (; i + step <= n; i += step) Over<false, true>(src + i, dst + i);
        break;
      case BlendOp::kAdd:
        for (; i + step <= n; i += step) Add<false, false>(src + i, dst + i);
        break;
      case BlendOp::kAddTint:
        for (; i + step <= n; i += step) Add<true, false>(src + i, dst + i);
        break;
      case BlendOp::kSub:
        for (; i + step <= n; i += step) Add<false, true>(src + i, dst + i);
        break;
      case BlendOp::kSubTint:
        for (; i + step <= n; i += step) Add<true, true>(src + i, dst + i);
        break;
    }
    return i;
  }

 private:
  static V Select(V mask, V yes, V no) { return T::Or(T::And(mask, yes), T::AndNot(mask, no)); }

  // Each pixel's 32-bit value repeated in the four 16-bit lanes of that pixel, for the
  // pixels that UnpackLo8 and UnpackHi8 widen.
  static V SpreadLo(V v) {
    const V pair = T::Or(v, T::template Sll32<16>(v));
    return T::UnpackLo32(pair, pair);
  }
  static V SpreadHi(V v) {
    const V pair = T::Or(v, T::template Sll32<16>(v));
    return T::UnpackHi32(pair, pair);
  }

  // e = ((a + 1) x k) >> 8; the product fits the low 16 bits of each 32-bit lane.
  V Weight(V a) const { return T::template Srl32<8>(T::Mul16(T::Add32(a, one_), k_)); }

  template <bool kTint, bool kGrey>
  V Colour(V s) const {
    if constexpr (kTint) return tint_;
    if constexpr (kGrey) {
      const V sum = T::Add32(T::Add32(T::And(s, ff_), T::And(T::template Srl32<8>(s), ff_)),
                             T::And(T::template Srl32<16>(s), ff_));
      const V g = T::template Srl32<8>(T::Mul16(sum, grey85_));
      return T::Or(T::Or(g, T::template Sll32<8>(g)), T::template Sll32<16>(g));
    }
    return T::AndNot(alphaMask_, s);
  }

  // (c x e + d x (255 - e)) >> 8 in 16-bit lanes: the sum never exceeds 255 x 255.
  V Mix(V c, V d, V e, bool high) const {
    const V c16 = high ? T::UnpackHi8(c, zero_) : T::UnpackLo8(c, zero_);
    const V d16 = high ? T::UnpackHi8(d, zero_) : T::UnpackLo8(d, zero_);
    const V e16 = high ? SpreadHi(e) : SpreadLo(e);
    return T::template Srl16<8>(T::Add16(T::Mul16(c16, e16), T::Mul16(d16, T::Sub16(m255_, e16))));
  }

  // Four vectors of the plain blend. Where no pixel is clear or opaque (alpha - 1 below 254 in
  // every pixel), the mix needs no care for them: the path laid out first, with the four
  // destination vectors asked for at once. Otherwise runs of opaque pixels are copied and
  // runs of transparent ones skipped with one test for all four, as images mostly consist of
  // such runs, and the rest are blended whole, those pixels included.
  void OverBlock(const ARGB* src, ARGB* dst) const {
    const V s0 = T::Load(src), s1 = T::Load(src + T::kPixels);
    const V s2 = T::Load(src + 2 * T::kPixels), s3 = T::Load(src + 3 * T::kPixels);
    const V top = T::MaxU8(T::MaxU8(T::Sub8(s0, alphaOne_), T::Sub8(s1, alphaOne_)),
                           T::MaxU8(T::Sub8(s2, alphaOne_), T::Sub8(s3, alphaOne_)));
    if (T::None(T::Eq32(T::And(top, alphaEnds_), alphaEnds_))) [[likely]] {
      const V d0 = T::Load(dst), d1 = T::Load(dst + T::kPixels);
      const V d2 = T::Load(dst + 2 * T::kPixels), d3 = T::Load(dst + 3 * T::kPixels);
      T::Store(dst, OverInterior(s0, d0));
      T::Store(dst + T::kPixels, OverInterior(s1, d1));
      T::Store(dst + 2 * T::kPixels, OverInterior(s2, d2));
      T::Store(dst + 3 * T::kPixels, OverInterior(s3, d3));
      return;
    }
    const V all = T::And(T::And(s0, s1), T::And(s2, s3));
    if (T::All(T::Eq32(T::And(all, alphaMask_), alphaMask_))) {
      T::Store(dst, s0);
      T::Store(dst + T::kPixels, s1);
      T::Store(dst + 2 * T::kPixels, s2);
      T::Store(dst + 3 * T::kPixels, s3);
      return;
    }
    const V any = T::Or(T::Or(s0, s1), T::Or(s2, s3));
    if (T::All(T::Eq32(T::And(any, alphaMask_), zero_))) return;
    OverMixed(s0, dst);
    OverMixed(s1, dst + T::kPixels);
    OverMixed(s2, dst + 2 * T::kPixels);
    OverMixed(s3, dst + 3 * T::kPixels);
  }

  // OverMixed for pixels whose alpha is neither 0 nor 255, where e = a and W = 255 - a, and
  // the destination's alpha is kept.
  V OverInterior(V s, V d) const {
    const V sRb = T::And(s, lowBytes_), dRb = T::And(d, lowBytes_);
    const V sAg = T::template Srl16<8>(s), dAg = T::template Srl16<8>(d);
    const V a = T::SpreadHigh16(sAg);
    const V w = T::Sub16(m255_, a);
    return Join(MixLanes(sRb, dRb, a, w), MixLanes(sAg, dAg, a, w), T::And(d, alphaMask_));
  }

  // The plain blend by the source alpha: transparent pixels keep the destination, opaque ones
  // take the source, the rest mix their colour and keep the destination's alpha.
  void OverPlain(const ARGB* src, ARGB* dst) const {
    const V s = T::Load(src);
    const V a = T::template Srl32<24>(s);
    if (T::All(T::Eq32(a, zero_))) return;
    if (T::All(T::Eq32(a, ff_))) {
      T::Store(dst, s);
      return;
    }
    OverMixed(s, dst);
  }

  // (c x e + d x W) >> 8 for every channel of the vector at once, with no widening: red and
  // blue stay where they are in 16-bit lanes, green and alpha are shifted down a byte. A mixed
  // pixel takes e = a and W = 255 - a, a clear one W = 256 and an opaque one e = 256, so those
  // give the destination or the source whole; no sum exceeds 256 x 255.
  void OverMixed(V s, ARGB* dst) const {
    const V d = T::Load(dst);
    const V sRb = T::And(s, lowBytes_), dRb = T::And(d, lowBytes_);
    const V sAg = T::template Srl16<8>(s), dAg = T::template Srl16<8>(d);
    const V a = T::SpreadHigh16(sAg);
    const V full = T::Eq16(a, m255_);
    const V e = T::Sub16(a, full);
    const V w = T::Sub16(T::Sub16(m255_, a), T::Eq16(a, zero_));
    // A mixed or clear pixel keeps the destination's alpha, an opaque one is opaque.
    T::Store(dst, Join(MixLanes(sRb, dRb, e, w), MixLanes(sAg, dAg, e, w), T::And(T::Or(d, full), alphaMask_)));
  }

  // c x e + d x W in each 16-bit lane.
  static V MixLanes(V c, V d, V e, V w) { return T::Add16(T::Mul16(c, e), T::Mul16(d, w)); }

  // The pixels from the mixed red and blue lanes, the mixed green and alpha lanes (the high
  // byte of each lane is the result) and the alpha to keep.
  V Join(V rb, V ag, V alpha) const {
    return T::Or(T::Or(T::template Srl16<8>(rb), T::And(ag, greenMask_)), alpha);
  }

  // The blend by the source alpha weighted with k, of the source's, the tint's or the grey colour.
  template <bool kTint, bool kGrey>
  void Over(const ARGB* src, ARGB* dst) const {
    const V s = T::Load(src);
    const V a = T::template Srl32<24>(s);
    const V skip = T::Eq32(a, zero_);
    if (T::All(skip)) return;
    const V d = T::Load(dst);
    const V e = Weight(a);
    const V c = Colour<kTint, kGrey>(s);
    V out = Select(alphaMask_, d, T::Pack16(Mix(c, d, e, false), Mix(c, d, e, true)));
    out = Select(T::Eq32(e, ff_), T::Or(T::And(s, alphaMask_), c), out);
    T::Store(dst, Select(skip, d, out));
  }

  template <bool kTint, bool kSubtract>
  void Add(const ARGB* src, ARGB* dst) const {
    const V s = T::Load(src);
    const V a = T::template Srl32<24>(s);
    const V skip = T::Eq32(a, zero_);
    if (T::All(skip)) return;
    const V d = T::Load(dst);
    const V e = Weight(a);
    const V c = Colour<kTint, false>(s);
    const V lo = T::template Srl16<8>(T::Mul16(T::UnpackLo8(c, zero_), SpreadLo(e)));
    const V hi = T::template Srl16<8>(T::Mul16(T::UnpackHi8(c, zero_), SpreadHi(e)));
    const V t = T::AndNot(alphaMask_, T::Pack16(lo, hi));
    const V out = kSubtract ? T::SubSat8(d, t) : T::AddSat8(d, t);
    T::Store(dst, Select(skip, d, out));
  }

  const BlendArgs& args_;
  const V k_, one_, ff_, m255_, alphaMask_, lowBytes_, greenMask_, alphaOne_, alphaEnds_, tint_, grey85_, zero_;
};

}  // namespace

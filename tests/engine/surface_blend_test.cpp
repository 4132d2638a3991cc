// The blits' bytes: a table of single-pixel cases, and the fast kernels against the formulas.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/blend.h"
#include "engine/surface.h"

namespace {

// Picks the Surface method that RunBlit calls. The choice also decides how a case's parameter is
// read.
enum class Call { kBlit, kAlpha, kTint, kAdd, kAddTint, kSub, kSubTint, kGray, kGrayTint };

struct BlendCase {
  const char* name;
  Call call;
  ARGB src;
  ARGB dst;
  ARGB param;  // constant alpha or tint
  // The blit's return value, which is not the same as a changed pixel: a transparent source
  // changes nothing and still returns true.
  bool drawn;
  ARGB expected;
};

bool RunBlit(Surface& dst, const Surface& src, Call call, ARGB param) {
  // Constant alphas sit in the low byte. Tints use the whole value, and the plain blit ignores it.
  const auto k = static_cast<std::uint8_t>(param);
  switch (call) {
    case Call::kBlit: return dst.Blit(0, 0, &src, 0, 0, 1, 1);
    case Call::kAlpha: return dst.BlitAlpha(0, 0, &src, 0, 0, 1, 1, k);
    case Call::kTint: return dst.BlitTint(0, 0, &src, 0, 0, 1, 1, param);
    case Call::kAdd: return dst.BlitAdd(0, 0, &src, 0, 0, 1, 1, k);
    case Call::kAddTint: return dst.BlitAddTint(0, 0, &src, 0, 0, 1, 1, param);
    case Call::kSub: return dst.BlitSub(0, 0, &src, 0, 0, 1, 1, k);
    case Call::kSubTint: return dst.BlitSubTint(0, 0, &src, 0, 0, 1, 1, param);
    case Call::kGray: return dst.BlitGray(0, 0, &src, 0, 0, 1, 1, k);
    case Call::kGrayTint: return dst.BlitGrayTint(0, 0, &src, 0, 0, 1, 1, param);
  }
  return false;
}

// Products are cut by a shift of 8, not divided by 255, so full values lose one. Half red over
// blue: 255 * 128 >> 8 is 127 (7F) for red, and 255 * 127 >> 8 is 126 (7E) for blue. Adding white
// at 255 gives 255 * 255 >> 8 = 254. Subtracting 0x40 at 255 takes away 63, so 0x80 becomes 0x41.
// Grey of pure blue is 255 / 3 = 85, and at alpha 128 that is 42 (2A).
const BlendCase kCases[] = {
    {"transparent source leaves the destination", Call::kBlit, 0x00FFFFFF, 0x12345678, 0, true, 0x12345678},
    {"opaque source replaces all four bytes", Call::kBlit, 0xFF102030, 0x40FFFFFF, 0, true, 0xFF102030},
    {"half red over blue, alpha byte kept", Call::kBlit, 0x80FF0000, 0xFF0000FF, 0, true, 0xFF7F007E},
    {"shift by 8: white at 254 over black", Call::kBlit, 0xFEFFFFFF, 0xFF000000, 0, true, 0xFFFDFDFD},
    {"constant alpha 0 draws nothing", Call::kAlpha, 0xFFFFFFFF, 0x11223344, 0, false, 0x11223344},
    {"constant alpha 255 is the plain blit", Call::kAlpha, 0x80FF0000, 0xFF0000FF, 255, true, 0xFF7F007E},
    {"constant alpha 128 of opaque white", Call::kAlpha, 0xFFFFFFFF, 0x00000000, 128, true, 0x007F7F7F},
    {"constant alpha on translucent source", Call::kAlpha, 0x80FFFFFF, 0x40102030, 200, true, 0x406D7680},
    {"faint pixel with weight 0 still darkens", Call::kAlpha, 0x01FFFFFF, 0xFF808080, 100, true, 0xFF7F7F7F},
    {"constant alpha skips transparent source", Call::kAlpha, 0x00FFFFFF, 0xFF808080, 100, true, 0xFF808080},
    {"tint colour through the source alpha", Call::kTint, 0x80123456, 0xFF000000, 0xFF00FF00, true, 0xFF007F00},
    {"tint at full weight writes its colour", Call::kTint, 0xFF123456, 0x00000000, 0xFF0000FF, true, 0xFF0000FF},
    {"tint of alpha 0 draws nothing", Call::kTint, 0xFF123456, 0x00000000, 0x000000FF, false, 0x00000000},
    {"add of white at 255 gives 254", Call::kAdd, 0xFFFFFFFF, 0xFF000000, 255, true, 0xFFFEFEFE},
    {"add saturates, alpha byte kept", Call::kAdd, 0xFF808080, 0x40C0C0C0, 255, true, 0x40FFFFFF},
    {"add of alpha 0 draws nothing", Call::kAdd, 0xFFFFFFFF, 0xFF000000, 0, false, 0xFF000000},
    {"add with a tint", Call::kAddTint, 0xFF000000, 0x00102030, 0x80FF0000, true, 0x008F2030},
    {"subtract stops at 0", Call::kSub, 0xFF404040, 0xFF302010, 255, true, 0xFF000000},
    {"subtract", Call::kSub, 0xFF404040, 0xFFFF8040, 255, true, 0xFFC04101},
    {"subtract with a tint", Call::kSubTint, 0xFF000000, 0xFF0000FF, 0xFF000080, true, 0xFF000080},
    {"grey of white is 254", Call::kGray, 0xFFFFFFFF, 0xFF000000, 255, true, 0xFFFEFEFE},
    {"grey of blue at alpha 128", Call::kGray, 0xFF0000FF, 0xFF000000, 128, true, 0xFF2A2A2A},
    {"grey with a tint is the tint blit", Call::kGrayTint, 0x80123456, 0xFF000000, 0xFF00FF00, true, 0xFF007F00},
};

TEST(SurfaceBlend, SinglePixelTable) {
  for (const BlendCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Surface src(1, 1, c.src);
    Surface dst(1, 1, c.dst);
    EXPECT_EQ(RunBlit(dst, src, c.call, c.param), c.drawn);
    EXPECT_EQ(dst.GetPixels()[0], c.expected);
    // The constructor fills the columns past the width with the same colour, so a kernel that
    // writes too far right shows here.
    EXPECT_EQ(dst.GetPixels()[1], c.dst) << "the padding column was written";
  }
}

// Source alphas drawn so that 0, 255 and runs of them (the kernels' shortcuts) are common.
std::vector<ARGB> RandomRow(std::mt19937& rng, int n) {
  std::vector<ARGB> row(n);
  std::uniform_int_distribution<std::uint32_t> any;
  // Kinds 0 and 1 make the whole row transparent or opaque, 2 leaves the alphas random, and 3
  // picks anew for each pixel, so that shortcuts begin and end in the middle of a row.
  const int runKind = static_cast<int>(rng() % 4);
  for (ARGB& p : row) {
    ARGB v = any(rng);
    const int kind = runKind == 3 ? static_cast<int>(rng() % 4) : runKind;
    // Only the alpha byte is forced. The colour stays random, so a kernel that lets the colour of
    // a transparent pixel through is caught.
    if (kind == 0) v &= 0x00FFFFFF;
    if (kind == 1) v |= 0xFF000000;
    p = v;
  }
  return row;
}

// Blends the same input three ways: through BlendRows, through the SSE2 kernel with a plain tail,
// and through the plain formula alone. All three have to agree to the byte.
TEST(SurfaceBlend, FastKernelsGiveTheFormulasBytes) {
  const BlendOp ops[] = {BlendOp::kOver, BlendOp::kOverAlpha, BlendOp::kOverTint, BlendOp::kAdd,
                         BlendOp::kAddTint, BlendOp::kSub, BlendOp::kSubTint, BlendOp::kGray};
  // The ends of the range, both sides of the middle and one value between. Weight 0 is left out,
  // as the blits return without drawing for it.
  const std::uint32_t weights[] = {1, 2, 127, 128, 200, 254, 255};
  // A fixed seed, so that a failure comes back with the same rows.
  std::mt19937 rng(1234);
  for (BlendOp op : ops) {
    for (std::uint32_t k : weights) {
      for (int trial = 0; trial < 40; ++trial) {
        // Rows of any width, so that every kernel and the pixel-by-pixel tail take part.
        const int n = 1 + static_cast<int>(rng() % 67), rows = 1 + trial % 3;
        // The weight and the tint are both filled in for each operation, whichever of them it
        // reads.
        const BlendArgs args{op, k, static_cast<ARGB>(rng())};
        const std::vector<ARGB> src = RandomRow(rng, n * rows);
        std::vector<ARGB> fast = RandomRow(rng, n * rows);
        // Copied before any blending, since each way writes over its destination.
        std::vector<ARGB> sse2 = fast;
        std::vector<ARGB> plain = fast;
        // The stride equals the width here, so rows follow each other without padding.
        BlendRows(args, src.data(), n, fast.data(), n, n, rows);
        // The SSE2 form alone, as processors without AVX2 run it.
        const int done = BlendRowsSse2(args, src.data(), n, sse2.data(), n, n, rows, 0);
        for (int row = 0; row < rows; ++row) {
          BlendRowPlain(args, src.data() + row * n + done, sse2.data() + row * n + done, n - done);
        }
        // Rows without gaps can be blended as one long row, so the reference needs no loop.
        BlendRowPlain(args, src.data(), plain.data(), n * rows);
        ASSERT_EQ(fast, plain) << "op " << static_cast<int>(op) << " k " << k << " n " << n;
        ASSERT_EQ(sse2, plain) << "SSE2 op " << static_cast<int>(op) << " k " << k << " n " << n;
      }
    }
  }
}

}  // namespace

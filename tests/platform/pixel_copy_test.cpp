// Copying into a window's mirror only what differs from what it shows.
#include "platform/window/pixel_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::RECT;
using platform::detail::CopyChangedPixels;

constexpr int kW = 8, kH = 6;
constexpr int kPitch = kW * 4;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The answer is one box around the differing pixels, with right and bottom exclusive: (5, 1) and
// (2, 4) give left 2, top 1, right 5 + 1 = 6, bottom 4 + 1 = 5. With all set, the whole picture is
// answered even when nothing differs.
TEST(CopyChangedPixels, CopiesAndAnswersOnlyWhatDiffers) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // source pixels (x, y) that differ
    bool all;
    RECT answer;
  };
  const Case cases[] = {
      {"nothing differs", {}, false, {}},
      {"nothing differs, all asked for", {}, true, {0, 0, kW, kH}},
      {"one pixel", {{3, 2}}, false, {3, 2, 4, 3}},
      {"the first and the last pixel", {{0, 0}, {kW - 1, kH - 1}}, false, {0, 0, kW, kH}},
      {"two rows apart", {{5, 1}, {2, 4}}, false, {2, 1, 6, 5}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> dst(kW * kH, 0xFF102030), src(dst);
    for (auto [x, y] : c.changed) src[y * kW + x] = 0xFF405060;
    std::vector<std::uint32_t> before = dst;
    EXPECT_TRUE(Same(CopyChangedPixels(dst.data(), kPitch, src.data(), kPitch, kW, kH, c.all), c.answer)) << c.what;
    EXPECT_EQ(dst, src) << c.what << ": the mirror holds the source afterwards";
  }
}

TEST(CopyChangedPixels, KeepsToItsBlockInPicturesOfOtherPitches) {
  // A 2 x 2 block from the middle of a wider source into the corner of a wider mirror.
  std::vector<std::uint32_t> src(16 * 4, 7), dst(10 * 3, 1);
  // Row 1, column 5 of the source. The block starts at index 16 + 4 (row 1, column 4), so this is
  // its pixel (1, 0).
  src[1 * 16 + 5] = 9;
  // Pitches count bytes while the pointers step in pixels. The mirror holds 1 everywhere, so the
  // block's 7s and its 9 all differ and the full 2 x 2 is answered.
  const RECT changed = CopyChangedPixels(dst.data(), 10 * 4, src.data() + 16 + 4, 16 * 4, 2, 2, false);
  EXPECT_TRUE(Same(changed, RECT{0, 0, 2, 2}));
  EXPECT_EQ(dst[0], 7u);
  EXPECT_EQ(dst[1], 9u);
  EXPECT_EQ(dst[10], 7u);
  EXPECT_EQ(dst[2], 1u) << "outside the block";
  EXPECT_EQ(dst[20], 1u) << "outside the block";
  // Zero width wins over all being true.
  EXPECT_TRUE(Same(CopyChangedPixels(dst.data(), 40, src.data(), 64, 0, 2, true), RECT{})) << "an empty block";
}

}  // namespace

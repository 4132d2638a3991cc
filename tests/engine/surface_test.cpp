// Surface construction, clipping, lines, rectangles, tiled blits and pixel loading.
#include "engine/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

// There is no bounds check. Tests use this to read the padding too, with x from the width up to
// the stride.
ARGB At(const Surface& s, int x, int y) { return s.GetPixels()[y * s.GetStride() + x]; }

// Alpha varies with the position, so blits of this source really blend. Pixel (0, 0) has alpha
// 0x30 and (5, 1) has 255; at (5, 2) the sum is 262, and the unsigned shift drops the carry and
// leaves 6.
ARGB Pattern(int x, int y) { return static_cast<ARGB>(0x30 + 40 * x + 7 * y) << 24 | (x * 0x1F) << 8 | y * 0x21; }

// Each pixel a distinct opaque colour from its position.
void Number(Surface& s) {
  for (int y = 0; y < s.GetHeight(); ++y) {
    // The row goes into the green byte and the column into the blue one: x 3, y 2 is 0xFF000203.
    // Being opaque, the pixels come through a plain blit unchanged.
    for (int x = 0; x < s.GetWidth(); ++x) s.GetPixels()[y * s.GetStride() + x] = 0xFF000000u | (y << 8) | x;
  }
}

TEST(Surface, ConstructionRefusesBadSizesWithZero) {
  // The last pair fails by its area: 2^28 pixels, which is 1 GiB at four bytes each.
  const std::pair<int, int> bad[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -1}, {INT_MAX, 1}, {16385, 1}, {16384, 16384}};
  for (auto [w, h] : bad) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    try {
      // Construction fails by throwing the int 0, not an exception class, so callers have to catch
      // int.
      Surface s(w, h, 0);
      ADD_FAILURE() << "no throw";
    } catch (int e) {
      EXPECT_EQ(e, 0);
    }
    // One pixel is enough as a buffer, because the size has to be refused before the memory is
    // used.
    ARGB pixel = 0;
    EXPECT_THROW(Surface(w, h, &pixel, w), int);
  }
  ARGB row[4] = {};
  // A stride of 3 cannot hold rows of 4 pixels.
  EXPECT_THROW(Surface(4, 1, row, 3), int);
}

TEST(Surface, StrideRuleAndFill) {
  // The width is rounded up to a multiple of four and four more are added: 5 gives 8 + 4 = 12, and
  // 4 gives 4 + 4 = 8. Each row so has at least four columns of padding.
  const std::pair<int, int> strides[] = {{1, 8}, {4, 8}, {5, 12}, {640, 644}, {1024, 1028}};
  for (auto [w, stride] : strides) {
    Surface s(w, 2, 0);
    EXPECT_EQ(s.GetStride(), stride);
    EXPECT_EQ(s.GetPitch(), stride * 4);
  }
  Surface one(1, 1, 0x80123456);
  // Eight pixels are the whole row with its padding, so the fill colour covers both.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(one.GetPixels()[i], 0x80123456u);
  // A surface for a decoder: only the columns past the width are set.
  Surface rows(5, 3, Surface::RowsWrittenByCaller{});
  // The first five columns are not read, since their content is left to the caller.
  for (int y = 0; y < 3; ++y) {
    for (int x = 5; x < 12; ++x) EXPECT_EQ(rows.GetPixels()[y * 12 + x], 0u);
  }
  EXPECT_THROW(Surface(0, 3, Surface::RowsWrittenByCaller{}), int);
  ARGB buffer[24] = {};
  // A wrapped buffer is used in place with the stride given, so its pitch is 12 * 4 = 48 bytes.
  Surface wrapped(5, 2, buffer, 12);
  EXPECT_EQ(wrapped.GetPixels(), buffer);
  EXPECT_EQ(wrapped.GetPitch(), 48);
}

TEST(Surface, ClipRectTable) {
  struct Case {
    int x, y, w, h;
    bool visible;
    // Looked at only when the rectangle is visible.
    int cx, cy, cw, ch;
  } const cases[] = {
      {10, 10, 20, 20, true, 10, 10, 20, 20},      // inside
      {-3, 0, 2, 5, false, 0, 0, 0, 0},            // wholly left
      {-3, -4, 10, 10, true, 0, 0, 7, 6},          // over the top-left corner
      {90, 95, 20, 20, true, 90, 95, 10, 5},       // over the bottom-right corner
      {10, 0, 0, 0, true, 10, 0, 90, 100},         // zero size reaches the edges
      {100, 0, 5, 5, false, 0, 0, 0, 0},           // right of the surface
      {0, 100, 5, 5, false, 0, 0, 0, 0},           // below it
      {5, 5, -3, 4, false, 0, 0, 0, 0},            // negative width
      {5, 5, 4, -3, false, 0, 0, 0, 0},            // negative height
      {50, 50, INT_MAX, INT_MAX, true, 50, 50, 50, 50},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, false, 0, 0, 0, 0},
      {INT_MIN + 1, 0, INT_MAX, 1, false, 0, 0, 0, 0},
  };
  // The extreme rows test sums that leave the range of int. 50 + INT_MAX does not fit and still
  // has to be cut to 50 columns. INT_MIN + INT_MAX is -1, so that rectangle ends left of the
  // surface, and INT_MIN + 1 + INT_MAX is 0, which ends right at the edge and shows nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
    // ClipRect changes its arguments in place, so the case is copied first.
    int x = c.x, y = c.y, w = c.w, h = c.h;
    ASSERT_EQ(ClipRect(100, 100, &x, &y, &w, &h), c.visible);
    if (c.visible) {
      EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.cx, c.cy, c.cw, c.ch}));
    }
    Surface s(100, 100, 0);
    EXPECT_EQ(s.IsRectVisible(c.x, c.y, c.w, c.h), c.visible);
  }
}

// Every destination pixel either keeps its colour or holds the source pixel the blit maps to it.
TEST(Surface, BlitClipsAtEveryEdge) {
  struct Case {
    int dstX, dstY, srcX, srcY, w, h;
  } const cases[] = {
      {3, 3, 0, 0, 4, 4},    {-2, 3, 0, 0, 4, 4},   {3, -2, 0, 0, 4, 4},  {8, 3, 0, 0, 4, 4},
      {3, 8, 0, 0, 4, 4},    {-2, -2, 0, 0, 4, 4},  {8, 8, 0, 0, 4, 4},   {3, 3, -2, -1, 4, 4},
      {3, 3, 2, 2, 4, 4},    {-1, -1, 1, 1, 0, 0},  {-3, 2, -1, 0, 6, 2}, {9, 9, 3, 3, 5, 5},
      {0, 0, 0, 0, 20, 20},  {5, 5, 0, 0, 0, 0},
  };
  Surface src(4, 4, 0);
  Number(src);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dstX << "," << c.dstY << " from " << c.srcX << "," << c.srcY << " size "
                                    << c.w << "," << c.h);
    Surface dst(10, 10, 0x11111111);
    int sx = c.srcX, sy = c.srcY, w = c.w, h = c.h;
    // The source rectangle is cut to the source before the destination counts. Source (-2, -1)
    // with size 4 by 4 becomes (0, 0) with size 2 by 3, and a blit to (3, 3) then starts at (5,
    // 4).
    ClipRect(4, 4, &sx, &sy, &w, &h);
    // Cutting moves both rectangles by the same amount, so this distance holds for each copied
    // pixel.
    const int offsetX = c.srcX - c.dstX, offsetY = c.srcY - c.dstY;
    // Each case reaches the surface with at least one pixel, so the blit reports true.
    EXPECT_TRUE(dst.Blit(c.dstX, c.dstY, &src, c.srcX, c.srcY, c.w, c.h));
    const int x0 = c.dstX + (sx - c.srcX), y0 = c.dstY + (sy - c.srcY);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        // The destination's own edges need no test here, as the loops visit only pixels on the
        // surface.
        const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
        const ARGB expected = inside ? At(src, x + offsetX, y + offsetY) : 0x11111111u;
        ASSERT_EQ(At(dst, x, y), expected) << "at " << x << "," << y;
      }
    }
    for (int y = 0; y < 10; ++y) {
      for (int x = 10; x < dst.GetStride(); ++x) ASSERT_EQ(At(dst, x, y), 0x11111111u);
    }
  }
}

TEST(Surface, BlitOutsideChangesNothing) {
  Surface src(4, 4, 0xFFFFFFFF);
  Surface dst(10, 10, 0x22222222);
  // Destination x and y, then source x and y. A blit to -4 with width 4 ends right at the edge,
  // and source column 4 lies just past the last one. The rows with INT_MAX and INT_MIN would
  // overflow int if positions were added or subtracted without care.
  const int far[][4] = {{10, 0, 0, 0}, {0, 10, 0, 0}, {-4, 0, 0, 0}, {0, -4, 0, 0}, {0, 0, 4, 0},
                        {INT_MAX, INT_MAX, 0, 0}, {INT_MIN, INT_MIN, 0, 0}, {0, 0, INT_MIN, INT_MIN},
                        {INT_MAX, 0, INT_MIN, 0}};
  for (const auto& f : far) {
    EXPECT_FALSE(dst.Blit(f[0], f[1], &src, f[2], f[3], 4, 4));
    EXPECT_FALSE(dst.BlitAdd(f[0], f[1], &src, f[2], f[3], 4, 4, 255));
  }
  EXPECT_FALSE(dst.Blit(0, 0, nullptr, 0, 0, 4, 4));
  EXPECT_FALSE(dst.Blit(0, 0, &src, 0, 0, -1, 4));
  for (int i = 0; i < dst.GetStride() * 10; ++i) ASSERT_EQ(dst.GetPixels()[i], 0x22222222u);
}

std::set<std::pair<int, int>> Plotted(const Surface& s) {
  std::set<std::pair<int, int>> points;
  for (int y = 0; y < s.GetHeight(); ++y) {
    // Runs to the stride, so a pixel plotted in the padding turns up as a point and fails the
    // comparison.
    for (int x = 0; x < s.GetStride(); ++x) {
      if (At(s, x, y) != 0) points.insert({x, y});
    }
  }
  return points;
}

TEST(Surface, LinePoints) {
  using Points = std::set<std::pair<int, int>>;
  struct Case {
    int x1, y1, x2, y2;
    Points expected;
  } const cases[] = {
      {3, 3, 3, 3, {{3, 3}}},
      {-5, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {1, 0, 1, 3, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {9, 9, 20, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    Surface s(8, 8, 0);
    // A line wholly off the surface reports true as well. It just leaves no points.
    EXPECT_TRUE(s.DrawLine(c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFF));
    EXPECT_EQ(Plotted(s), c.expected);
  }
}

// The line walk, step by step, as a reference for the clipped walk.
std::set<std::pair<int, int>> WalkLine(int x1, int y1, int x2, int y2, int w, int h) {
  std::set<std::pair<int, int>> points;
  // The distances are doubled so that half a step stays a whole number. The doubling has to fit
  // int, so this walk is for short lines only.
  int dx = x2 - x1, dy = y2 - y1, ax = std::abs(2 * dx), ay = std::abs(2 * dy);
  int sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1, x = x1, y = y1;
  auto plot = [&] {
    if (x >= 0 && x < w && y >= 0 && y < h) points.insert({x, y});
  };
  // Steps along the longer axis. Equal lengths take the second branch, where each step also moves
  // x, which gives a clean diagonal.
  if (ax > ay) {
    // From (0, 0) to (5, 2): ax is 10, ay is 4, and the error starts at 4 - 5 = -1. After one step
    // it is 3, so y moves to 1 and 10 is taken off before x goes to 2. The points are (0,0),
    // (1,0), (2,1), (3,1), (4,2), (5,2).
    for (int err = ay - ax / 2;; x += sx, err += ay) {
      plot();
      // Tested after plotting, so the end point belongs to the line and a line of no length is one
      // pixel.
      if (x == x2) break;
      if (err >= 0) y += sy, err -= ax;
    }
  } else {
    for (int err = ax - ay / 2;; y += sy, err += ax) {
      plot();
      if (y == y2) break;
      if (err >= 0) x += sx, err -= ay;
    }
  }
  return points;
}

TEST(Surface, LinesMatchTheFullWalk) {
  unsigned seed = 7;
  auto next = [&seed](int range) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on each platform.
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly and are dropped. Range 60 gives -30 to 29.
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range)) - range / 2;
  };
  for (int i = 0; i < 3000; ++i) {
    // The small range keeps lines near the 23 by 17 surface. The large one makes long lines that
    // enter and leave it, where the clipped walk has to join in with the right error value.
    const int range = i % 2 ? 60 : 400;
    const int x1 = next(range), y1 = next(range), x2 = next(range), y2 = next(range);
    Surface s(23, 17, 0);
    s.DrawLine(x1, y1, x2, y2, 0xFFFFFFFF);
    ASSERT_EQ(Plotted(s), WalkLine(x1, y1, x2, y2, 23, 17)) << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

TEST(Surface, HugeLinesStayBoundedAndExact) {
  Surface s(16, 16, 0);
  // The length, 2^32 - 1, does not fit int, and walking each step would take billions of rounds.
  // The line has to jump to the surface and still hit the exact pixels.
  EXPECT_TRUE(s.DrawLine(INT_MIN, 3, INT_MAX, 3, 0xFFFFFFFF));
  EXPECT_TRUE(s.DrawLine(7, INT_MAX, 7, INT_MIN, 0xFFFFFFFF));
  std::set<std::pair<int, int>> expected;
  for (int i = 0; i < 16; ++i) expected.insert({i, 3}), expected.insert({7, i});
  EXPECT_EQ(Plotted(s), expected);
  Surface d(16, 16, 0);
  // Both axes start at the same value, so the visible part has to be exactly the pixels with x
  // equal to y.
  EXPECT_TRUE(d.DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFFFFFF));
  std::set<std::pair<int, int>> diagonal;
  for (int i = 0; i < 16; ++i) diagonal.insert({i, i});
  EXPECT_EQ(Plotted(d), diagonal);
}

TEST(Surface, RectOutline) {
  Surface one(4, 4, 0xFF000000);
  EXPECT_TRUE(one.DrawRect(0, 0, 1, 1, 0xFF123456));
  EXPECT_EQ(At(one, 0, 0), 0xFF123456u);
  EXPECT_EQ(At(one, 1, 0), 0xFF000000u);
  // A translucent corner pixel is blended by all four lines.
  Surface four(4, 4, 0xFF000000);
  EXPECT_TRUE(four.DrawRect(0, 0, 1, 1, 0x80FFFFFF));
  // Each pass gives (255 * 128 + old * 127) >> 8, so the corner goes 0, 127, 190, 221, 237, and
  // 237 is 0xED.
  EXPECT_EQ(At(four, 0, 0), 0xFFEDEDEDu);
  // Hanging over the right and bottom edges: the sides run along those edges.
  Surface s(6, 6, 0);
  // The outline is cut to the surface first, so the right and bottom sides are drawn at 5 and not
  // lost at 11.
  EXPECT_TRUE(s.DrawRect(2, 2, 10, 10, 0xFFFFFFFF));
  std::set<std::pair<int, int>> expected;
  for (int i = 2; i < 6; ++i) {
    expected.insert({i, 2}), expected.insert({i, 5}), expected.insert({2, i}), expected.insert({5, i});
  }
  EXPECT_EQ(Plotted(s), expected);
  // Column 6 is the first one past a width of 6.
  EXPECT_FALSE(s.DrawRect(6, 0, 2, 2, 0xFFFFFFFF));
  EXPECT_FALSE(s.DrawRect(0, 0, -2, 2, 0xFFFFFFFF));
}

TEST(Surface, FillStoresClearCoversPadding) {
  Surface s(5, 3, 0);
  // Starting at -1 with width 3 leaves columns 0 and 1, and the height of 10 ends at the last row.
  // The colour is stored with its alpha and not blended.
  EXPECT_TRUE(s.FillRect(-1, 1, 3, 10, 0x80FF0000));
  for (int y = 0; y < 3; ++y) {
    // Filling leaves the padding alone, while Clear below writes it as well.
    for (int x = 0; x < s.GetStride(); ++x) {
      EXPECT_EQ(At(s, x, y), (y >= 1 && x < 2) ? 0x80FF0000u : 0u) << x << "," << y;
    }
  }
  EXPECT_FALSE(s.FillRect(5, 0, 1, 1, 0xFFFFFFFF));
  s.Clear(0x01020304);
  for (int i = 0; i < s.GetStride() * 3; ++i) EXPECT_EQ(s.GetPixels()[i], 0x01020304u);
}

TEST(Surface, TiledBlit) {
  Surface src(10, 10, 0);
  Number(src);
  Surface wide(30, 12, 0);
  // A width of 25 takes two whole tiles and the left half of a third.
  wide.BlitTiled(0, 0, 25, 10, &src, 0, 0, 10, 10, 255, nullptr);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 30; ++x) {
      EXPECT_EQ(At(wide, x, y), (x < 25 && y < 10) ? At(src, x % 10, y) : 0u) << x << "," << y;
    }
  }
  Surface small(8, 8, 0);
  // The area is smaller than the tile, so only source columns and rows 2 to 7 are used, although
  // the tile reaches past the source.
  small.BlitTiled(1, 1, 6, 6, &src, 2, 2, 10, 10, 255, nullptr);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 7 && y >= 1 && y < 7;
      EXPECT_EQ(At(small, x, y), inside ? At(src, x + 1, y + 1) : 0u);
    }
  }
  // A clip cuts the area; the tiles stay anchored at the area's corner.
  Surface clipped(30, 12, 0);
  // Left, top, right, bottom, with right and bottom not included.
  const RECT clip{12, 3, 22, 5};
  clipped.BlitTiled(-3, 0, 40, 12, &src, 0, 0, 10, 10, 255, &clip);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 12 && x < 22 && y >= 3 && y < 5;
      // The area starts at -3, so column 12 shows source column (12 + 3) % 10 = 5. Tiles counted
      // from the clip's edge would show column 0 there.
      EXPECT_EQ(At(clipped, x, y), inside ? At(src, (x + 3) % 10, y) : 0u) << x << "," << y;
    }
  }
}

// Tiles laid one by one over the whole area, each cut to the area, as a reference for the
// tiled blit, which visits only the tiles that reach the surface.
void TileOneByOne(Surface& dst, int dstX, int dstY, int dstW, int dstH, const Surface& src, int srcX, int srcY,
                  int srcW, int srcH, std::uint8_t alpha, const RECT* clip) {
  // The part of the area that may be drawn: the area itself, narrowed by the clip if there is one.
  RECT r{dstX, dstY, dstX + dstW, dstY + dstH};
  if (clip) r = {std::max(r.left, clip->left), std::max(r.top, clip->top), std::min(r.right, clip->right),
                 std::min(r.bottom, clip->bottom)};
  // Has to come before the tile counts, which divide by the source size.
  if (r.left >= r.right || r.top >= r.bottom || alpha == 0 || srcW <= 0 || srcH <= 0) return;
  // An area narrower than the tile is one tile cut to its width. Otherwise the count is rounded
  // up: 25 over 10 gives 3, and the last tile is cut below.
  const int tileW = dstW < srcW ? dstW : srcW, cols = dstW < srcW ? 1 : (dstW + srcW - 1) / srcW;
  const int tileH = dstH < srcH ? dstH : srcH, rows = dstH < srcH ? 1 : (dstH + srcH - 1) / srcH;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const RECT tile{dstX + col * tileW, dstY + row * tileH, dstX + (col + 1) * tileW, dstY + (row + 1) * tileH};
      const RECT cut{std::max(tile.left, r.left), std::max(tile.top, r.top), std::min(tile.right, r.right),
                     std::min(tile.bottom, r.bottom)};
      if (cut.left >= cut.right || cut.top >= cut.bottom) continue;
      // The source start moves by as much as the drawn area cuts from the tile's left side. A tile
      // from 7 to 17 with the area starting at 12 begins 5 columns into the source.
      const int sx = srcX + (r.left > tile.left ? r.left - tile.left : 0);
      const int sy = srcY + (r.top > tile.top ? r.top - tile.top : 0);
      // The surface's edges are not considered here. The blits clip to them themselves.
      if (alpha == 255) {
        dst.Blit(cut.left, cut.top, &src, sx, sy, cut.right - cut.left, cut.bottom - cut.top);
      } else {
        dst.BlitAlpha(cut.left, cut.top, &src, sx, sy, cut.right - cut.left, cut.bottom - cut.top, alpha);
      }
    }
  }
}

TEST(Surface, TiledBlitMatchesTilesLaidOneByOne) {
  Surface src(7, 5, 0);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) src.GetPixels()[y * src.GetStride() + x] = Pattern(x, y);
  }
  unsigned seed = 11;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1103515245u + 12345u;
    // Both ends are included.
    return lo + static_cast<int>((seed >> 8) % static_cast<unsigned>(hi - lo + 1));
  };
  for (int i = 0; i < 2000; ++i) {
    // Sizes from -2 to 0 are drawn too, so empty areas are part of the comparison.
    const int dstX = next(-30, 30), dstY = next(-30, 30), dstW = next(-2, 60), dstH = next(-2, 60);
    // The source rectangle may start outside the 7 by 5 source or reach past it, which leaves gaps
    // between the tiles.
    const int srcX = next(-3, 8), srcY = next(-3, 6), srcW = next(0, 9), srcH = next(0, 7);
    // Every third round has full alpha, which chance alone would rarely give.
    const std::uint8_t alpha = i % 3 == 0 ? 255 : static_cast<std::uint8_t>(next(0, 255));
    // The edges are drawn separately, so some clips have left past right and have to draw nothing.
    const RECT clip{next(-5, 20), next(-5, 20), next(0, 40), next(0, 40)};
    const RECT* useClip = i % 2 ? &clip : nullptr;
    Surface fast(24, 20, 0xFF102030), reference(24, 20, 0xFF102030);
    fast.BlitTiled(dstX, dstY, dstW, dstH, &src, srcX, srcY, srcW, srcH, alpha, useClip);
    TileOneByOne(reference, dstX, dstY, dstW, dstH, src, srcX, srcY, srcW, srcH, alpha, useClip);
    // Compares whole rows with their padding, so writes past the width count as differences.
    ASSERT_EQ(std::memcmp(fast.GetPixels(), reference.GetPixels(), 20 * fast.GetPitch()), 0)
        << "area " << dstX << "," << dstY << " " << dstW << "x" << dstH << " source " << srcX << "," << srcY << " "
        << srcW << "x" << srcH << " alpha " << int{alpha} << (useClip ? " clipped" : "");
  }
}

TEST(Surface, TiledBlitDrawsNothingForEmptyInput) {
  Surface src(4, 4, 0xFFFFFFFF);
  Surface dst(8, 8, 0);
  // Left equals right, so it is empty in spite of its height of 4.
  const RECT empty{5, 5, 5, 9};
  dst.BlitTiled(0, 0, 8, 8, &src, 0, 0, 0, 4, 255, nullptr);
  dst.BlitTiled(0, 0, 8, 8, &src, 0, 0, 4, 0, 255, nullptr);
  dst.BlitTiled(0, 0, 8, 8, &src, 0, 0, 4, 4, 0, nullptr);
  dst.BlitTiled(0, 0, -8, 8, &src, 0, 0, 4, 4, 255, nullptr);
  dst.BlitTiled(0, 0, 8, 8, &src, 0, 0, 4, 4, 255, &empty);
  dst.BlitTiled(0, 0, 8, 8, nullptr, 0, 0, 4, 4, 255, nullptr);
  for (int i = 0; i < dst.GetStride() * 8; ++i) ASSERT_EQ(dst.GetPixels()[i], 0u);
  // A huge area of tiny tiles costs only the tiles on the surface.
  Surface one(1, 1, 0xFF00FF00);
  // INT_MIN + INT_MAX is -1, so this area ends before the surface and draws nothing. The next one
  // covers all of it.
  dst.BlitTiled(INT_MIN, INT_MIN, INT_MAX, INT_MAX, &one, 0, 0, 1, 1, 255, nullptr);
  dst.BlitTiled(-5, -5, INT_MAX, INT_MAX, &one, 0, 0, 1, 1, 128, nullptr);
  // 255 * 128 >> 8 is 127, one blend over an empty pixel with its alpha byte kept at 0. Full green
  // would mean that the area before had been drawn.
  EXPECT_EQ(At(dst, 7, 7), 0x00007F00u);
}

TEST(Surface, LoadPixelsFlipsWhileCopying) {
  // Each row has two pixels of three bytes and two bytes of filler, which makes the pitch of 8.
  const std::uint8_t rgb[2][8] = {{1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}};
  std::uint8_t copy[2][8];
  std::memcpy(copy, rgb, sizeof copy);
  Surface s(2, 2, 0);
  ASSERT_TRUE(s.LoadPixels(copy, 8, 2, 2, 24, true));
  // The last source row comes first because of the flip. Bytes 7, 8, 9 are blue, green and red,
  // and alpha is set to 255.
  EXPECT_EQ(At(s, 0, 0), 0xFF090807u);
  EXPECT_EQ(At(s, 1, 0), 0xFF0C0B0Au);
  EXPECT_EQ(At(s, 0, 1), 0xFF030201u);
  EXPECT_EQ(std::memcmp(copy, rgb, sizeof copy), 0) << "the source was changed";
  const ARGB argb[2][2] = {{0x01, 0x02}, {0x03, 0x04}};
  // A negative height counts as two rows and does not flip by itself. At 32 bits the pixels are
  // taken as they are, alpha 0 included.
  ASSERT_TRUE(s.LoadPixels(argb, 8, 2, -2, 32, false));
  EXPECT_EQ(At(s, 1, 1), 0x04u);
  // Refused in turn: a wrong width, a wrong height, a depth of 16 bits, no source, and a pitch of
  // 4 where two pixels need 8.
  EXPECT_FALSE(s.LoadPixels(argb, 8, 3, 2, 32, false));
  EXPECT_FALSE(s.LoadPixels(argb, 8, 2, 3, 32, false));
  EXPECT_FALSE(s.LoadPixels(argb, 8, 2, 2, 16, false));
  EXPECT_FALSE(s.LoadPixels(nullptr, 8, 2, 2, 32, false));
  EXPECT_FALSE(s.LoadPixels(argb, 4, 2, 2, 32, false));
}

}  // namespace

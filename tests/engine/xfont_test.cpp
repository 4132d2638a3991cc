/*
 * Checks a bitmap font that builds glyphs on demand, caches them by character code and blends them
 * onto surfaces. Creation settles the description and metrics, measuring works from those metrics
 * alone, and drawing fetches glyphs as it moves a pen along the text. GetGlyph makes a glyph if
 * needed while FindGlyph only looks, so the tests use FindGlyph to see what an earlier call
 * cached. Expected images are built separately, from the platform's own glyph bitmaps or from
 * surface blits, and compared pixel by pixel.
 */
#include "engine/xfont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A double-byte character's code is its lead byte times 256 plus its trail byte: 0xD6 and 0xD0
// give 0xD6D0.
constexpr std::uint32_t kZhong = 0xD6D0;  // 中
constexpr ARGB kBackground = 0xFF808080;
// Far larger than the surfaces used here, so this clip does not cut anything off.
constexpr RECT kEverywhere = {0, 0, 1 << 20, 1 << 20};

// A positive height asks the platform for the full cell height, which is why the tests can expect
// GetHeight to return the same number. Fields not set here stay zero.
LOGFONTA SongTi(int height, std::int32_t weight = platform::FW_NORMAL, bool italic = false) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = platform::DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "宋体");
  return lf;
}

// Copies just the visible width of each row, so padding between the width and the stride cannot
// make two equal images differ.
std::vector<ARGB> Pixels(const Surface& s) {
  std::vector<ARGB> out;
  for (int y = 0; y < s.GetHeight(); ++y) {
    const ARGB* row = s.GetPixels() + static_cast<std::ptrdiff_t>(y) * s.GetStride();
    out.insert(out.end(), row, row + s.GetWidth());
  }
  return out;
}

class XFontTest : public testing::Test {
 protected:
  void SetUp() override {
    LOGFONTA lf = SongTi(12);
    ASSERT_TRUE(font_.Create(&lf, 0, 0));
    tm_ = font_.GetTextMetrics();
  }

  // Where a glyph drawn with the pen at (penX, penY) lands.
  const Glyph* Placed(std::uint32_t code, int penX, int penY, int* x, int* y) {
    // GetGlyph has to come first, because FindGlyph does not create anything. For a character
    // without a glyph the result is null and x and y are left as they were.
    font_.GetGlyph(code);
    const Glyph* g = font_.FindGlyph(code);
    if (g) {
      *x = penX + g->originX;
      *y = penY + g->topOffset;
    }
    return g;
  }

  XFont font_;
  TEXTMETRICA tm_{};
};

TEST(XFontDefaults, DescribeSongTi12BeforeCreation) {
  XFont font;
  const LOGFONTA* lf = font.GetLogFont();
  EXPECT_EQ(lf->lfHeight, 12);
  EXPECT_EQ(lf->lfWeight, 400);
  EXPECT_EQ(lf->lfItalic, 0);
  EXPECT_EQ(lf->lfCharSet, 1);
  EXPECT_STREQ(lf->lfFaceName, "宋体");
  EXPECT_EQ(font.FindGlyph(kZhong), nullptr);

  // A null description keeps the defaults checked above, so the font comes out 12 high.
  ASSERT_TRUE(font.Create(nullptr, 0, 0));
  EXPECT_EQ(font.GetHeight(), 12);
}

TEST(XFontCreate, StyleFlagsRewriteTheDescription) {
  // With style 0 the description is kept as given. Any other style in the table sets italic and
  // underline from its flags alone, so XFONT_SMOOTH by itself clears italic. The weight changes
  // only when a weight flag is present, and the heaviest flag wins: heavy, then bold, then light.
  struct Case {
    const char* what;
    std::int32_t weight;
    bool italic;
    std::uint32_t style;
    std::int32_t wantWeight;
    int wantItalic;
    int wantUnderline;
  } cases[] = {
      {"bold over italic", 400, true, XFONT_BOLD, 700, 0, 0},
      {"no style keeps all", 400, true, 0, 400, 1, 0},
      {"heavy", 400, false, XFONT_HEAVY, 900, 0, 0},
      {"heavy wins over bold", 400, false, XFONT_HEAVY | XFONT_BOLD | XFONT_LIGHT, 900, 0, 0},
      {"bold wins over light", 400, false, XFONT_BOLD | XFONT_LIGHT, 700, 0, 0},
      {"light", 400, false, XFONT_LIGHT, 300, 0, 0},
      {"italic keeps weight", 550, false, XFONT_ITALIC, 550, 1, 0},
      {"underline", 400, true, XFONT_UNDERLINE, 400, 0, 1},
      {"smooth alone clears italic", 400, true, XFONT_SMOOTH, 400, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XFont font;
    LOGFONTA lf = SongTi(12, c.weight, c.italic);
    ASSERT_TRUE(font.Create(&lf, c.style, 0));
    EXPECT_EQ(font.GetLogFont()->lfWeight, c.wantWeight);
    EXPECT_EQ(font.GetLogFont()->lfItalic, c.wantItalic);
    EXPECT_EQ(font.GetLogFont()->lfUnderline, c.wantUnderline);
    // The metrics must report the rewritten weight, which shows that the font was built after the
    // style was applied.
    EXPECT_EQ(font.GetTextMetrics().tmWeight, c.wantWeight);
  }

  // The program's three fonts.
  for (auto [height, style] : {std::pair{12, 0u}, std::pair{12, XFONT_BOLD}, std::pair{13, XFONT_HEAVY}}) {
    XFont font;
    LOGFONTA lf = SongTi(height);
    ASSERT_TRUE(font.Create(&lf, style, 0));
    EXPECT_EQ(font.GetHeight(), height);
  }
  XFont tooTall;
  LOGFONTA lf = SongTi(5000);
  EXPECT_FALSE(tooTall.Create(&lf, 0, 0));
}

TEST_F(XFontTest, ExtentFollowsTheGrid) {
  const int a = tm_.tmAveCharWidth;
  const int m = tm_.tmMaxCharWidth;
  const int h = tm_.tmHeight;
  // Width is that of the widest line, counted as narrow or full cells: "ab\ncde" is 3 narrow cells
  // wide and 2 lines high. Carriage return and line feed each start a line, so "a\r\nb" is 3 lines
  // high. Tab and other control characters take no width. A lead byte counts as a full cell even
  // when the text ends after it, as with "\xB0", or when its trail byte is invalid, while "\x80"
  // counts as a narrow one.
  struct Case {
    const char* text;
    int cx;
    int cy;
  } cases[] = {
      {"", 0, h},           {"ab", 2 * a, h},          {"中", m, h},
      {"a\nb", a, 2 * h},   {"a\r\nb", a, 3 * h},      {"a\tb\x01", 2 * a, h},
      {"ab\ncde", 3 * a, 2 * h}, {"中a\n", m + a, 2 * h}, {"\x80", a, h},
      {"\xB0", m, h},       {"\x81\x7F", m, h},        {"游戏 大厅", 4 * m + a, h},
  };
  for (const Case& c : cases) {
    SIZE size = font_.GetTextExtent(c.text);
    EXPECT_EQ(size.cx, c.cx) << c.text;
    EXPECT_EQ(size.cy, c.cy) << c.text;
  }
  // Null text measures like empty text, one line high.
  EXPECT_EQ(font_.GetTextExtent(nullptr).cy, h);
  // Measuring makes no glyphs.
  EXPECT_EQ(font_.FindGlyph(kZhong), nullptr);
}

// The glyph holds exactly what the platform renders: 1-bit as opaque black, grey levels as
// alpha min(255, 4 x level).
TEST(XFontGlyph, HoldsThePlatformBitmapAsAlpha) {
  for (std::uint32_t style : {0u, XFONT_SMOOTH}) {
    SCOPED_TRACE(style);
    // Large enough for fully covered grey pixels.
    LOGFONTA lf = SongTi(style ? 24 : 12);
    XFont font;
    ASSERT_TRUE(font.Create(&lf, style, 0));
    // A second font made from the same description, asked directly, so the expected bits do not
    // pass through the code being tested.
    auto reference = platform::GlyphFont::Create(lf);
    ASSERT_NE(reference, nullptr);
    platform::UINT format = style ? platform::GGO_GRAY8_BITMAP : platform::GGO_BITMAP;
    for (std::uint32_t code : {kZhong, std::uint32_t{'g'}, std::uint32_t{0xB9FA}}) {
      platform::GLYPHMETRICS gm{};
      // Called with no buffer, this returns the number of bytes needed; the second call fills a
      // buffer of that size.
      platform::DWORD size = reference->GetGlyphOutline(code, format, &gm, 0, nullptr);
      ASSERT_NE(size, platform::GDI_ERROR);
      std::vector<std::uint8_t> bits(size);
      reference->GetGlyphOutline(code, format, &gm, size, bits.data());
      // Rows are padded to a multiple of four bytes, so the row length is taken from the total
      // size and not from the width. A 1-bit row 12 pixels wide takes 4 bytes, not 2.
      std::size_t rowBytes = size / gm.gmBlackBoxY;

      font.GetGlyph(code);
      const Glyph* g = font.FindGlyph(code);
      ASSERT_NE(g, nullptr);
      ASSERT_EQ(g->GetWidth(), static_cast<int>(gm.gmBlackBoxX));
      ASSERT_EQ(g->GetHeight(), static_cast<int>(gm.gmBlackBoxY));
      EXPECT_EQ(g->blackBoxWidth, static_cast<int>(gm.gmBlackBoxX));
      EXPECT_EQ(g->blackBoxHeight, static_cast<int>(gm.gmBlackBoxY));
      EXPECT_EQ(g->originX, gm.gmptGlyphOrigin.x);
      // The platform measures the glyph's top upwards from the baseline, whereas topOffset counts
      // down from the top of the line. With an ascent of 10 and an origin of 9 the glyph starts 1
      // pixel down.
      EXPECT_EQ(g->topOffset, font.GetTextMetrics().tmAscent - gm.gmptGlyphOrigin.y);
      EXPECT_EQ(g->cellIncX, gm.gmCellIncX);
      EXPECT_EQ(g->cellIncY, 0);
      bool sawFull = false;
      bool sawPartial = false;
      for (unsigned y = 0; y < gm.gmBlackBoxY; ++y) {
        for (unsigned x = 0; x < gm.gmBlackBoxX; ++x) {
          ARGB want = 0;
          if (style == 0) {
            // The leftmost pixel is the highest bit of its byte: x = 10 is bit 0x20 of byte 1.
            want = (bits[y * rowBytes + x / 8] & (0x80 >> (x % 8))) ? 0xFF000000 : 0;
          } else {
            // Grey levels run from 0 to 64. Level 32 gives alpha 128, and level 64 would give 256,
            // which no longer fits in a byte and is held at 255.
            want = std::min(255u, 4u * bits[y * rowBytes + x]) << 24;
          }
          ARGB got = g->GetPixels()[y * g->GetStride() + x];
          EXPECT_EQ(got, want) << x << "," << y;
          sawFull |= got == 0xFF000000;
          sawPartial |= got != 0 && got != 0xFF000000;
        }
      }
      // Guards against glyphs that match only because they are blank, and shows that partial alpha
      // occurs in smooth fonts alone.
      EXPECT_TRUE(sawFull);
      EXPECT_EQ(sawPartial, style != 0);
    }
  }
}

TEST_F(XFontTest, BlankCharacterMakesOneEmptyGlyphThatIsReused) {
  RECT clip = kEverywhere;
  Surface target(40, 20, kBackground);
  font_.DrawText(&target, 0, 0, " ", &clip);
  const Glyph* space = font_.FindGlyph(' ');
  ASSERT_NE(space, nullptr);
  // A blank has no bitmap to copy, so one transparent pixel takes its place. The black box fields
  // hold the size of a narrow cell instead of the bitmap's size.
  EXPECT_EQ(space->GetWidth(), 1);
  EXPECT_EQ(space->GetHeight(), 1);
  EXPECT_EQ(space->GetPixels()[0], 0u);
  EXPECT_EQ(space->blackBoxWidth, tm_.tmAveCharWidth);
  EXPECT_EQ(space->blackBoxHeight, tm_.tmHeight);
  EXPECT_EQ(space->originX, 0);
  EXPECT_EQ(space->topOffset, 0);
  EXPECT_EQ(space->cellIncX, 0);
  font_.DrawText(&target, 0, 0, "   ", &clip);
  font_.GetGlyph(' ');
  // The same address after more draws means the cached glyph was neither rebuilt nor moved.
  EXPECT_EQ(font_.FindGlyph(' '), space);
  EXPECT_EQ(Pixels(target), Pixels(Surface(40, 20, kBackground)));
}

// Text drawn as it should be: each glyph at its pen position, double-byte characters one
// glyph each advancing by the full width, in the font's colour.
TEST_F(XFontTest, DrawsEachCharacterAtItsPenPosition) {
  const ARGB red = 0xFFFF0000;
  font_.SetColor(red);
  RECT clip = kEverywhere;
  Surface target(80, 40, kBackground);
  font_.DrawText(&target, 3, 4, "中a\x01\t国\nb", &clip);

  Surface expected(80, 40, kBackground);
  // The control characters between the second and third glyph neither draw nor advance, so the
  // third sits one full and one narrow cell from the start. The line feed returns the pen to x = 3
  // and moves it one line height down.
  struct Placement {
    std::uint32_t code;
    int penX;
    int penY;
  } placements[] = {
      {kZhong, 3, 4},
      {'a', 3 + tm_.tmMaxCharWidth, 4},
      {0xB9FA, 3 + tm_.tmMaxCharWidth + tm_.tmAveCharWidth, 4},
      {'b', 3, 4 + tm_.tmHeight},
  };
  for (const Placement& p : placements) {
    int x = 0;
    int y = 0;
    const Glyph* g = Placed(p.code, p.penX, p.penY, &x, &y);
    ASSERT_NE(g, nullptr);
    for (int j = 0; j < g->GetHeight(); ++j) {
      for (int i = 0; i < g->GetWidth(); ++i) {
        // Unsmoothed glyphs are either opaque or empty and the colour is opaque, so storing the
        // colour gives the same pixel as blending it.
        if (g->GetPixels()[j * g->GetStride() + i] >> 24) expected.GetPixels()[(y + j) * expected.GetStride() + x + i] = red;
      }
    }
  }
  EXPECT_EQ(Pixels(target), Pixels(expected));
  // The lead and trail bytes made no glyphs of their own.
  EXPECT_EQ(font_.FindGlyph(0xD6), nullptr);
  EXPECT_EQ(font_.FindGlyph(0xD0), nullptr);
}

TEST_F(XFontTest, MissingGlyphDrawsNothingAndAdvancesByTheNarrowWidth) {
  RECT clip = kEverywhere;
  Surface withMissing(60, 20, kBackground);
  Surface plain(60, 20, kBackground);
  // 0x81 0x7F is a lead byte with an invalid trail: one character, which has no glyph.
  font_.DrawText(&withMissing, 2, 2, "\x81\x7F" "a", &clip);
  // Starting one narrow cell further right stands for the missing character's advance. The literal
  // above is split in two because "a" is a hexadecimal digit and would otherwise become part of
  // the escape before it.
  font_.DrawText(&plain, 2 + tm_.tmAveCharWidth, 2, "a", &clip);
  EXPECT_EQ(Pixels(withMissing), Pixels(plain));
  EXPECT_EQ(font_.FindGlyph(0x817F), nullptr);
  // The extent does not consult glyphs: it counts the full width.
  EXPECT_EQ(font_.GetTextExtent("\x81\x7F" "a").cx, tm_.tmMaxCharWidth + tm_.tmAveCharWidth);
}

TEST_F(XFontTest, ClipBoundsTheDrawingButGlyphsAreStillMade) {
  Surface full(60, 20, kBackground);
  RECT everywhere = kEverywhere;
  font_.DrawText(&full, 1, 1, "中国", &everywhere);

  // A new font is needed because font_ already cached both glyphs during the full draw, which
  // would hide whether a clipped draw makes them.
  XFont fresh;
  LOGFONTA lf = SongTi(12);
  ASSERT_TRUE(fresh.Create(&lf, 0, 0));
  Surface missed(60, 20, kBackground);
  RECT away = {40, 0, 60, 20};
  fresh.DrawText(&missed, 1, 1, "中国", &away);
  EXPECT_EQ(Pixels(missed), Pixels(Surface(60, 20, kBackground)));
  EXPECT_NE(fresh.FindGlyph(kZhong), nullptr);
  EXPECT_NE(fresh.FindGlyph(0xB9FA), nullptr);

  // A clip through the middle of the first character: inside it as drawn in full, outside
  // untouched.
  RECT half = {6, 4, 30, 9};
  Surface cut(60, 20, kBackground);
  font_.DrawText(&cut, 1, 1, "中国", &half);
  std::vector<ARGB> got = Pixels(cut);
  std::vector<ARGB> whole = Pixels(full);
  bool changed = false;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) {
      // The clip includes its left and top edges and excludes its right and bottom ones.
      bool inside = x >= half.left && x < half.right && y >= half.top && y < half.bottom;
      ARGB want = inside ? whole[y * 60 + x] : kBackground;
      EXPECT_EQ(got[y * 60 + x], want) << x << "," << y;
      changed |= got[y * 60 + x] != kBackground;
    }
  }
  // Without this the test would also pass if the clipped draw had painted nothing at all.
  EXPECT_TRUE(changed);
}

// Each draw blends the tinted glyph as the surface's own blit does, and a transparent
// colour draws nothing.
TEST_F(XFontTest, ColoursAndBlendsAreTheSurfaceBlits) {
  using Draw = void (XFont::*)(Surface*, int, int, const char*, const RECT*);
  using Blit = bool (Surface::*)(int, int, const Surface*, int, int, int, int, ARGB);
  // Pairs each draw method with the surface blit it has to match, so one loop covers all four
  // blend modes.
  struct Case {
    const char* what;
    Draw draw;
    Blit blit;
  } cases[] = {
      {"normal", &XFont::DrawText, &Surface::BlitTint},
      {"add", &XFont::DrawTextAdd, &Surface::BlitAddTint},
      {"sub", &XFont::DrawTextSub, &Surface::BlitSubTint},
      {"gray", &XFont::DrawTextGray, &Surface::BlitGrayTint},
  };
  RECT clip = kEverywhere;
  // Opaque, about half and nearly transparent. At the lowest alpha the blend may round back to the
  // background, so a visible change is demanded only of the opaque colour.
  for (ARGB colour : {0xFF20C040u, 0x8020C040u, 0x0120C040u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " " << std::hex << colour);
      font_.SetColor(colour);
      Surface target(30, 20, 0xC0605040);
      (font_.*c.draw)(&target, 2, 3, "中", &clip);
      Surface expected(30, 20, 0xC0605040);
      int x = 0;
      int y = 0;
      const Glyph* g = Placed(kZhong, 2, 3, &x, &y);
      ASSERT_NE(g, nullptr);
      (expected.*c.blit)(x, y, g, 0, 0, g->GetWidth(), g->GetHeight(), colour);
      EXPECT_EQ(Pixels(target), Pixels(expected));
      if (colour >> 24 == 0xFF) {
        EXPECT_NE(Pixels(target), Pixels(Surface(30, 20, 0xC0605040)));
      }
    }
  }
  // An alpha of 0 makes the colour transparent, even though its other channels are full.
  font_.SetColor(0x00FFFFFF);
  Surface target(30, 20, kBackground);
  font_.DrawText(&target, 2, 3, "中a", &clip);
  EXPECT_EQ(Pixels(target), Pixels(Surface(30, 20, kBackground)));
}

TEST_F(XFontTest, RefusesMissingArgumentsAndFarPositions) {
  Surface target(30, 20, kBackground);
  RECT clip = kEverywhere;
  font_.DrawText(nullptr, 0, 0, "a", &clip);
  font_.DrawText(&target, 0, 0, nullptr, &clip);
  font_.DrawText(&target, 0, 0, "a", nullptr);
  // The pen starts 3 short of the largest integer, so advancing by one full-width character would
  // pass the limit. Such positions must not wrap round and land on the surface.
  font_.DrawText(&target, INT32_MAX - 3, INT32_MIN + 1, "中中中\n\n\n中", &clip);
  EXPECT_EQ(Pixels(target), Pixels(Surface(30, 20, kBackground)));
}

}  // namespace

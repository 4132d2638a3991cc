/*
 * Checks GlyphFont against the layout and return values of the GDI glyph call it stands in for,
 * and checks the map that picks font files for a face name. MakeFont builds a font from a
 * LOGFONTA, and Render asks it twice for a glyph, once for the size and once for the bits, so most
 * tests read pixels through the Bitmap it returns. Other tests count shared file mappings as fonts
 * come and go, and render from several threads at once. The font map is shared by the whole
 * process, so its fixture puts it back after each test.
 */
#include "platform/glyph_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/glyph_font_map.h"
#include "platform/mapped_file.h"

namespace platform {
namespace {

// A double-byte character is passed as one number, lead byte high and trail byte low: bytes 0xD6
// 0xD0 become 0xD6D0.
constexpr UINT kZhong = 0xD6D0;         // 中
constexpr UINT kYi = 0xD2BB;            // 一, one long horizontal bar
constexpr UINT kFullWidthSpace = 0xA1A1;

std::unique_ptr<GlyphFont> MakeFont(const char* face, int height, int weight = FW_NORMAL, bool italic = false) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  // strncpy writes no terminator when the name fills the count; the zeroed struct supplies it in
  // the last byte.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return GlyphFont::Create(lf);
}

// One rendered glyph. When size is 0 or GDI_ERROR, bytes stays empty, so Bit and Level, which
// check no bounds, must not be called.
struct Bitmap {
  DWORD size = 0;
  GLYPHMETRICS metrics{};
  std::vector<std::uint8_t> bytes;

  // The row length is derived from the returned size and not from the width, so the tests see the
  // padding the font really used.
  std::size_t RowBytes() const { return metrics.gmBlackBoxY ? size / metrics.gmBlackBoxY : 0; }
  // The leftmost pixel is the highest bit: x = 10 reads byte 1 of the row with mask 0x80 >> 2 =
  // 0x20.
  bool Bit(unsigned x, unsigned y) const { return bytes[y * RowBytes() + x / 8] & (0x80 >> (x % 8)); }
  std::uint8_t Level(unsigned x, unsigned y) const { return bytes[y * RowBytes() + x]; }
};

// The first call has no buffer and gives the size and metrics; the second fills a buffer of
// exactly that size and must report the same size and metrics again.
Bitmap Render(GlyphFont& font, UINT code, UINT format) {
  Bitmap b;
  b.size = font.GetGlyphOutline(code, format, &b.metrics, 0, nullptr);
  if (b.size == GDI_ERROR || b.size == 0) return b;
  b.bytes.assign(b.size, 0xAA);  // whatever the font leaves unwritten shows
  GLYPHMETRICS again{};
  EXPECT_EQ(font.GetGlyphOutline(code, format, &again, b.size, b.bytes.data()), b.size);
  EXPECT_EQ(std::memcmp(&again, &b.metrics, sizeof again), 0);
  return b;
}

TEST(GlyphFontMetrics, CellHeightFromTheLogFont) {
  struct Case {
    int height;
    // A positive height, its negative and the cell agree here: 12 and -12 both give 12. Height 0
    // falls back to 12, and beyond 1000 either way there is no font.
    int cell;  // 0: no font
  } cases[] = {{12, 12}, {13, 13}, {0, 12}, {-12, 12}, {40, 40}, {1000, 1000}, {1001, 0}, {-1001, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    auto font = MakeFont("宋体", c.height);
    if (c.cell == 0) {
      EXPECT_EQ(font, nullptr);
      continue;
    }
    ASSERT_NE(font, nullptr);
    const TEXTMETRICA& tm = font->GetTextMetrics();
    EXPECT_EQ(tm.tmHeight, c.cell);
    // Ascent and descent share out the whole cell, so a baseline placed by the ascent leaves no
    // spare row.
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GT(tm.tmAscent, tm.tmDescent);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  }
}

TEST(GlyphFontMetrics, SongTiIsHalfAndFullWidthAndBoldAddsAPixel) {
  auto regular = MakeFont("宋体", 12);
  auto bold = MakeFont("宋体", 12, FW_BOLD);
  ASSERT_NE(regular, nullptr);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(regular->GetTextMetrics().tmAveCharWidth, 6);
  EXPECT_EQ(regular->GetTextMetrics().tmMaxCharWidth, 12);
  EXPECT_EQ(regular->GetTextMetrics().tmAscent, 10);
  EXPECT_EQ(regular->GetTextMetrics().tmWeight, FW_NORMAL);
  // Bold is one pixel wider in both columns of the grid: 6 becomes 7 and 12 becomes 13.
  EXPECT_EQ(bold->GetTextMetrics().tmAveCharWidth, 7);
  EXPECT_EQ(bold->GetTextMetrics().tmMaxCharWidth, 13);
  EXPECT_EQ(bold->GetTextMetrics().tmWeight, FW_BOLD);

  // The grid the program lays text on: glyph advances agree with the widths.
  GLYPHMETRICS gm{};
  // A call without a buffer still fills the metrics, which is all that is needed here.
  ASSERT_NE(regular->GetGlyphOutline('a', GGO_BITMAP, &gm, 0, nullptr), GDI_ERROR);
  EXPECT_EQ(gm.gmCellIncX, 6);
  ASSERT_NE(regular->GetGlyphOutline(kZhong, GGO_BITMAP, &gm, 0, nullptr), GDI_ERROR);
  EXPECT_EQ(gm.gmCellIncX, 12);
  EXPECT_LE(static_cast<int>(gm.gmBlackBoxY), 12);
  // The origin's y counts up from the baseline to the top of the box; above the ascent the glyph
  // would stick out of its cell.
  EXPECT_LE(gm.gmptGlyphOrigin.y, regular->GetTextMetrics().tmAscent);
}

TEST(GlyphFontBitmap, OneBitRowsArePaddedTo32BitsWithTheLeftmostPixelInBit7) {
  struct Case {
    UINT code;
    int height;
  } cases[] = {{'[', 12}, {kZhong, 12}, {kZhong, 13}, {kYi, 48}, {'W', 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " at " << std::dec << c.height);
    auto font = MakeFont("宋体", c.height);
    ASSERT_NE(font, nullptr);
    Bitmap b = Render(*font, c.code, GGO_BITMAP);
    ASSERT_NE(b.size, GDI_ERROR);
    unsigned w = b.metrics.gmBlackBoxX;
    unsigned h = b.metrics.gmBlackBoxY;
    ASSERT_GT(b.size, 0u);
    // Width is rounded up to whole 32-bit words: 12 pixels take (12 + 31) / 32 * 4 = 4 bytes a
    // row, 33 pixels take 8.
    EXPECT_EQ(b.size, (w + 31) / 32 * 4 * h);
    for (unsigned y = 0; y < h; ++y) {
      // Render filled the buffer with 0xAA beforehand, so a padding bit the font did not clear
      // shows up here.
      for (unsigned x = w; x < b.RowBytes() * 8; ++x) EXPECT_FALSE(b.Bit(x, y)) << x << "," << y;
    }
  }

  // 一 at 48 pixels is a bar wider than 32 pixels: a full row runs on into the second word.
  auto large = MakeFont("宋体", 48);
  Bitmap bar = Render(*large, kYi, GGO_BITMAP);
  ASSERT_GT(bar.metrics.gmBlackBoxX, 32u);
  EXPECT_EQ(bar.RowBytes(), 8u);
  bool fullRow = false;
  for (unsigned y = 0; y < bar.metrics.gmBlackBoxY; ++y) {
    bool full = true;
    for (unsigned x = 0; x < bar.metrics.gmBlackBoxX; ++x) full &= bar.Bit(x, y);
    fullRow |= full;
  }
  EXPECT_TRUE(fullRow);

  // '[' has its stem on the left.
  auto font = MakeFont("宋体", 12);
  Bitmap bracket = Render(*font, '[', GGO_BITMAP);
  ASSERT_GE(bracket.metrics.gmBlackBoxY, 3u);
  for (unsigned y = 0; y < bracket.metrics.gmBlackBoxY; ++y) EXPECT_TRUE(bracket.Bit(0, y)) << y;
  // Halfway down, the bracket is only its stem, so the last column must be empty; a mirrored bit
  // order would put ink there.
  EXPECT_FALSE(bracket.Bit(bracket.metrics.gmBlackBoxX - 1, bracket.metrics.gmBlackBoxY / 2));
  EXPECT_EQ(bracket.bytes[0] & 0x80, 0x80);
}

TEST(GlyphFontBitmap, GreyHas65LevelsInRowsPaddedTo4Bytes) {
  auto font = MakeFont("宋体", 48);
  ASSERT_NE(font, nullptr);
  for (UINT code : {kYi, static_cast<UINT>('O'), kZhong}) {
    SCOPED_TRACE(code);
    Bitmap b = Render(*font, code, GGO_GRAY8_BITMAP);
    ASSERT_NE(b.size, GDI_ERROR);
    unsigned w = b.metrics.gmBlackBoxX;
    unsigned h = b.metrics.gmBlackBoxY;
    // Grey rows hold one byte a pixel, rounded up to 4: a width of 45 gives 48 bytes.
    EXPECT_EQ(b.size, (w + 3) / 4 * 4 * h);
    bool full = false;
    bool partial = false;
    for (unsigned y = 0; y < h; ++y) {
      for (unsigned x = 0; x < w; ++x) {
        EXPECT_LE(b.Level(x, y), 64);
        // Level 64 is full cover, so the values run from 0 to 64. Both a full and a partly covered
        // pixel must turn up, or the glyph was not really smoothed.
        full |= b.Level(x, y) == 64;
        partial |= b.Level(x, y) > 0 && b.Level(x, y) < 64;
      }
      for (unsigned x = w; x < b.RowBytes(); ++x) EXPECT_EQ(b.Level(x, y), 0);
    }
    EXPECT_TRUE(full);
    EXPECT_TRUE(partial);
  }
}

TEST(GlyphFontBitmap, BlankCharactersHaveAOneByOneBoxAndNoBitmap) {
  auto font = MakeFont("宋体", 12);
  ASSERT_NE(font, nullptr);
  struct Case {
    UINT code;
    int advance;
  } cases[] = {{' ', 6}, {kFullWidthSpace, 12}};
  for (const Case& c : cases) {
    for (UINT format : {GGO_BITMAP, GGO_GRAY8_BITMAP}) {
      SCOPED_TRACE(testing::Message() << c.code << " format " << format);
      GLYPHMETRICS gm{};
      std::uint8_t buffer[16] = {};
      // Zero means there is nothing to copy and differs from GDI_ERROR: the metrics are still
      // filled in, and the advance moves the text on.
      EXPECT_EQ(font->GetGlyphOutline(c.code, format, &gm, 0, nullptr), 0u);
      EXPECT_EQ(font->GetGlyphOutline(c.code, format, &gm, sizeof buffer, buffer), 0u);
      EXPECT_EQ(gm.gmBlackBoxX, 1u);
      EXPECT_EQ(gm.gmBlackBoxY, 1u);
      EXPECT_EQ(gm.gmCellIncX, c.advance);
    }
  }
}

TEST(GlyphFontBitmap, RefusesWhatItCannotRender) {
  auto font = MakeFont("宋体", 12);
  ASSERT_NE(font, nullptr);
  GLYPHMETRICS gm{};
  // Cutting 0x1D6D0 to 16 bits would give kZhong, which has a glyph, so the range must be checked
  // before the code is narrowed. In 0x41D6 the high byte is plain ASCII and cannot lead a pair.
  struct Case {
    const char* what;
    UINT code;
    UINT format;
  } cases[] = {
      {"outline format", kZhong, 2},    {"metrics format", kZhong, 0},
      {"invalid trail byte", 0x817F, GGO_BITMAP}, {"lead byte alone", 0xB0, GGO_BITMAP},
      {"beyond 16 bits", 0x1D6D0, GGO_BITMAP},    {"no lead byte", 0x41D6, GGO_BITMAP},
      {"byte 0xFF", 0xFF, GGO_BITMAP},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(font->GetGlyphOutline(c.code, c.format, &gm, 0, nullptr), GDI_ERROR) << c.what;
  }
  EXPECT_EQ(font->GetGlyphOutline(kZhong, GGO_BITMAP, nullptr, 0, nullptr), GDI_ERROR);
  DWORD size = font->GetGlyphOutline(kZhong, GGO_BITMAP, &gm, 0, nullptr);
  ASSERT_NE(size, GDI_ERROR);
  // One byte short is refused as a whole: the unchanged 0x5A bytes prove that no partial glyph was
  // written.
  std::vector<std::uint8_t> small(size - 1, 0x5A);
  EXPECT_EQ(font->GetGlyphOutline(kZhong, GGO_BITMAP, &gm, size - 1, small.data()), GDI_ERROR);
  EXPECT_EQ(small, std::vector<std::uint8_t>(size - 1, 0x5A));
}

TEST(GlyphFontBitmap, SimulatedBoldWidensEveryStrokeByOnePixel) {
  auto regular = MakeFont("宋体", 12);
  auto bold = MakeFont("宋体", 12, FW_BOLD);
  ASSERT_NE(regular, nullptr);
  ASSERT_NE(bold, nullptr);
  for (UINT code : {kZhong, static_cast<UINT>('a')}) {
    SCOPED_TRACE(code);
    Bitmap r = Render(*regular, code, GGO_BITMAP);
    Bitmap b = Render(*bold, code, GGO_BITMAP);
    ASSERT_EQ(b.metrics.gmBlackBoxX, r.metrics.gmBlackBoxX + 1);
    ASSERT_EQ(b.metrics.gmBlackBoxY, r.metrics.gmBlackBoxY);
    EXPECT_EQ(b.metrics.gmptGlyphOrigin.x, r.metrics.gmptGlyphOrigin.x);
    EXPECT_EQ(b.metrics.gmptGlyphOrigin.y, r.metrics.gmptGlyphOrigin.y);
    EXPECT_EQ(b.metrics.gmCellIncX, r.metrics.gmCellIncX + 1);
    unsigned w = r.metrics.gmBlackBoxX;
    for (unsigned y = 0; y < r.metrics.gmBlackBoxY; ++y) {
      for (unsigned x = 0; x <= w; ++x) {
        // A bold pixel is set where the regular one or its left neighbour is: a row 1001 becomes
        // 11011. The two range tests keep the reads inside the regular box, which is one column
        // narrower.
        bool expected = (x < w && r.Bit(x, y)) || (x > 0 && r.Bit(x - 1, y));
        EXPECT_EQ(b.Bit(x, y), expected) << x << "," << y;
      }
    }
  }
}

// The leftmost ink of a row of '|'.
int LeftmostInk(const Bitmap& b, unsigned y) {
  for (unsigned x = 0; x < b.metrics.gmBlackBoxX; ++x) {
    // More than half of full cover counts as ink, so a faint smoothed edge does not shift the
    // result.
    if (b.Level(x, y) > 32) return static_cast<int>(x);
  }
  // No pixel in the row is more than half covered.
  return -1;
}

TEST(GlyphFontBitmap, ItalicSlantsTheGlyph) {
  auto upright = MakeFont("宋体", 24);
  auto italic = MakeFont("宋体", 24, FW_NORMAL, true);
  ASSERT_NE(upright, nullptr);
  ASSERT_NE(italic, nullptr);
  EXPECT_EQ(italic->GetTextMetrics().tmItalic, 1);
  Bitmap u = Render(*upright, '|', GGO_GRAY8_BITMAP);
  Bitmap i = Render(*italic, '|', GGO_GRAY8_BITMAP);
  ASSERT_GT(u.size, 0u);
  ASSERT_GT(i.size, 0u);
  // The row before the last; together with row 1 it keeps the measurement off the outermost rows,
  // which may be only partly covered.
  unsigned uLast = u.metrics.gmBlackBoxY - 2;
  unsigned iLast = i.metrics.gmBlackBoxY - 2;
  EXPECT_EQ(LeftmostInk(u, 1), LeftmostInk(u, uLast));
  // The top must lie over two pixels further right than the bottom, more than smoothing alone
  // would move it.
  EXPECT_GT(LeftmostInk(i, 1), LeftmostInk(i, iLast) + 2);
}

TEST(GlyphFontBitmap, ThreadsRenderTheSameGlyphsAsOneThread) {
  auto font = MakeFont("宋体", 12);
  ASSERT_NE(font, nullptr);
  const std::string text = "中文字体测试，Hello 123 游戏大厅";
  std::vector<UINT> codes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A byte from 0x81 up takes the next one as its trail byte, and ++i steps over it; other bytes
    // stand alone.
    if (c >= 0x81 && i + 1 < text.size()) {
      codes.push_back(c << 8 | static_cast<unsigned char>(text[++i]));
    } else {
      codes.push_back(c);
    }
  }
  std::vector<std::vector<std::uint8_t>> expected;
  // These come from one thread before the others start, so they are the reference for what
  // follows.
  for (UINT code : codes) expected.push_back(Render(*font, code, GGO_BITMAP).bytes);

  // Each thread counts in its own slot, so the counters need no lock.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t k = 0; k < codes.size(); ++k) {
          GLYPHMETRICS gm{};
          std::vector<std::uint8_t> bytes(256, 0);
          DWORD n = font->GetGlyphOutline(codes[k], GGO_BITMAP, &gm, 256, bytes.data());
          // Cut to the returned length, since the expected bytes have no spare room; errors and
          // blanks both become empty, as in Render.
          bytes.resize(n == GDI_ERROR ? 0 : n);
          if (bytes != expected[k]) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// All faces of the built-in map lie in one collection file.
TEST(GlyphFontFile, FontsOfOneFileShareOneMappingThatGoesWithTheLastFont) {
  // Later counts are taken relative to this one, so mappings already held elsewhere do not matter.
  std::size_t before = SharedMappingCount();
  auto alone = MakeFont("宋体", 12);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(SharedMappingCount(), before + 1);
  Bitmap reference = Render(*alone, kZhong, GGO_BITMAP);
  alone.reset();
  EXPECT_EQ(SharedMappingCount(), before);

  auto small = MakeFont("宋体", 12);
  auto large = MakeFont("宋体", 24, FW_BOLD);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(SharedMappingCount(), before + 1);
  // Each font renders from its own face, at its own size, on threads of its own.
  Bitmap smallGlyph;
  Bitmap largeGlyph;
  // The thread writes only largeGlyph, and this thread reads it only after the join.
  std::thread other([&] { largeGlyph = Render(*large, kZhong, GGO_GRAY8_BITMAP); });
  smallGlyph = Render(*small, kZhong, GGO_BITMAP);
  other.join();
  EXPECT_EQ(smallGlyph.bytes, reference.bytes);
  EXPECT_EQ(std::memcmp(&smallGlyph.metrics, &reference.metrics, sizeof reference.metrics), 0);
  EXPECT_GT(largeGlyph.metrics.gmBlackBoxY, 12u);

  small.reset();
  // The file must stay mapped while large still reads glyphs from it; the next line makes it do
  // so.
  EXPECT_EQ(SharedMappingCount(), before + 1);
  EXPECT_NE(large->GetGlyphOutline('a', GGO_BITMAP, &largeGlyph.metrics, 0, nullptr), GDI_ERROR);
  large.reset();
  EXPECT_EQ(SharedMappingCount(), before);
}

class FontMapTest : public testing::Test {
 protected:
  // SetFontMap changes state that outlives the test, so every test hands the next one the built-in
  // map.
  void TearDown() override { SetFontMap(""); }
};

bool EndsWith(const std::string& s, const std::string& tail) {
  // The length is compared first, because the unsigned subtraction would wrap for a string shorter
  // than the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(FontMapTest, SongTiGoesToWenQuanYiSharpAndMono) {
  FontFaces faces;
  ASSERT_TRUE(FindFontFaces("宋体", FW_NORMAL, false, &faces));
  EXPECT_TRUE(EndsWith(faces.wide.path, "wqy-zenhei.ttc")) << faces.wide.path;
  EXPECT_TRUE(EndsWith(faces.narrow.path, "wqy-zenhei.ttc")) << faces.narrow.path;
  // Both faces sit in the same collection file, so only the index tells them apart.
  EXPECT_NE(faces.wide.index, faces.narrow.index);
}

TEST_F(FontMapTest, OtherNamesGoToFontconfigWithAChineseFaceBeside) {
  FontFaces faces;
  ASSERT_TRUE(FindFontFaces("DejaVu Sans", FW_NORMAL, false, &faces));
  EXPECT_TRUE(EndsWith(faces.narrow.path, "DejaVuSans.ttf")) << faces.narrow.path;
  EXPECT_TRUE(EndsWith(faces.wide.path, "wqy-zenhei.ttc")) << faces.wide.path;

  // Such a font draws Latin from its own face and Chinese from the other.
  auto font = MakeFont("DejaVu Sans", 16);
  ASSERT_NE(font, nullptr);
  GLYPHMETRICS gm{};
  EXPECT_NE(font->GetGlyphOutline(kZhong, GGO_BITMAP, &gm, 0, nullptr), GDI_ERROR);
  EXPECT_NE(font->GetGlyphOutline('a', GGO_BITMAP, &gm, 0, nullptr), GDI_ERROR);
}

TEST_F(FontMapTest, SettingReplacesEntriesAndIgnoresMalformedOnes) {
  // The first three entries lack an equals sign, a name or a value and are skipped. The last one
  // counts, with the blanks around name and value trimmed.
  SetFontMap("nothing here;=DejaVu Sans;Empty=; \xe5\xae\x8b\xe4\xbd\x93 = DejaVu Sans ");
  FontFaces faces;
  ASSERT_TRUE(FindFontFaces("宋体", FW_NORMAL, false, &faces));
  EXPECT_TRUE(EndsWith(faces.wide.path, "DejaVuSans.ttf")) << faces.wide.path;
  EXPECT_TRUE(EndsWith(faces.narrow.path, "DejaVuSans.ttf")) << faces.narrow.path;

  // A face with no Chinese glyphs on either side: a double-byte character has no glyph.
  auto font = MakeFont("宋体", 12);
  ASSERT_NE(font, nullptr);
  GLYPHMETRICS gm{};
  EXPECT_EQ(font->GetGlyphOutline(kZhong, GGO_BITMAP, &gm, 0, nullptr), GDI_ERROR);
  EXPECT_NE(font->GetGlyphOutline('a', GGO_BITMAP, &gm, 0, nullptr), GDI_ERROR);

  // A new setting replaces the old one and does not add to it: the built-in face is back.
  SetFontMap("");
  ASSERT_TRUE(FindFontFaces("宋体", FW_NORMAL, false, &faces));
  EXPECT_TRUE(EndsWith(faces.wide.path, "wqy-zenhei.ttc")) << faces.wide.path;
}

}  // namespace
}  // namespace platform

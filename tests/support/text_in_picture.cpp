#include "tests/support/text_in_picture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/gbk.h"
#include "platform/glyph_font.h"

namespace test_support {
namespace {

struct Mask {
  int width = 0;
  int height = 0;
  std::vector<int> levels;  // 0 (blank) to 64 (inked)
};

platform::UINT CodeAt(const char* p) {
  const auto lead = static_cast<unsigned char>(p[0]);
  return platform::gbk::NextChar(p) - p == 2 ? (lead << 8) | static_cast<unsigned char>(p[1]) : lead;
}

bool DrawMask(const char* text, int emHeight, Mask* mask) {
  platform::LOGFONTA lf{};
  lf.lfHeight = -emHeight;
  lf.lfWeight = platform::FW_NORMAL;
  std::strcpy(lf.lfFaceName, "宋体");
  std::unique_ptr<platform::GlyphFont> font = platform::GlyphFont::Create(lf);
  if (!font) return false;
  const int ascent = font->GetTextMetrics().tmAscent;
  struct Placed {
    std::vector<std::uint8_t> levels;
    platform::GLYPHMETRICS gm;
    int pen;
  };
  std::vector<Placed> glyphs;
  int pen = 0;
  for (const char* p = text; *p != '\0'; p = platform::gbk::NextChar(p)) {
    Placed g{{}, {}, pen};
    const platform::DWORD size = font->GetGlyphOutline(CodeAt(p), platform::GGO_GRAY8_BITMAP, &g.gm, 0, nullptr);
    if (size == platform::GDI_ERROR) return false;
    g.levels.resize(std::max<platform::DWORD>(size, 1));
    if (size > 0) font->GetGlyphOutline(CodeAt(p), platform::GGO_GRAY8_BITMAP, &g.gm, size, g.levels.data());
    pen += g.gm.gmCellIncX;
    if (size > 0) glyphs.push_back(std::move(g));
  }
  mask->width = pen;
  mask->height = font->GetTextMetrics().tmHeight;
  mask->levels.assign(static_cast<std::size_t>(mask->width) * mask->height, 0);
  for (const Placed& g : glyphs) {
    const int pitch = (static_cast<int>(g.gm.gmBlackBoxX) + 3) & ~3;
    for (int row = 0; row < static_cast<int>(g.gm.gmBlackBoxY); ++row) {
      for (int column = 0; column < static_cast<int>(g.gm.gmBlackBoxX); ++column) {
        const int x = g.pen + g.gm.gmptGlyphOrigin.x + column;
        const int y = ascent - g.gm.gmptGlyphOrigin.y + row;
        if (x < 0 || y < 0 || x >= mask->width || y >= mask->height) continue;
        mask->levels[static_cast<std::size_t>(y) * mask->width + x] = g.levels[static_cast<std::size_t>(row) * pitch + column];
      }
    }
  }
  return true;
}

bool Dark(std::uint32_t p) { return ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80; }
bool Light(std::uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0; }

bool MatchesAt(const std::vector<std::uint32_t>& pixels, int width, const Mask& mask, int left, int top) {
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      const int level = mask.levels[static_cast<std::size_t>(y) * mask.width + x];
      const std::uint32_t p = pixels[static_cast<std::size_t>(top + y) * width + left + x];
      if (level >= 48 ? !Dark(p) : level == 0 && !Light(p)) return false;
    }
  }
  return true;
}

}  // namespace

bool PictureHasText(const std::vector<std::uint32_t>& pixels, int width, int height, const char* gbkText,
                    int emHeight) {
  Mask mask;
  if (!DrawMask(gbkText, emHeight, &mask) || mask.width > width || mask.height > height) return false;
  for (int top = 0; top + mask.height <= height; ++top) {
    for (int left = 0; left + mask.width <= width; ++left) {
      if (MatchesAt(pixels, width, mask, left, top)) return true;
    }
  }
  return false;
}

}  // namespace test_support

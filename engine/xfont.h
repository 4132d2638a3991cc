// Glyph-cache fonts: each character is rendered once into a Glyph and then drawn by tinting
// it into a surface. Text is GBK and lies on a fixed-pitch grid: single-byte characters
// advance by the average character width, double-byte ones by the maximum.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/surface.h"
#include "platform/glyph_font.h"

using platform::LOGFONTA;
using platform::SIZE;
using platform::TEXTMETRICA;

// Style flags of XFont::Create.
inline constexpr std::uint32_t XFONT_LIGHT = 1;           // weight 300
inline constexpr std::uint32_t XFONT_BOLD = 2;            // weight 700
inline constexpr std::uint32_t XFONT_HEAVY = 4;           // weight 900
inline constexpr std::uint32_t XFONT_ITALIC = 8;
inline constexpr std::uint32_t XFONT_UNDERLINE = 16;
inline constexpr std::uint32_t XFONT_SMOOTH = 0x10000000;  // 65 grey levels instead of one bit

// A cached glyph: the surface holds the black box with the coverage as alpha and black as
// colour. An empty glyph (a blank character) records the average width and the cell height.
class Glyph : public Surface {
 public:
  Glyph(int width, int height) : Surface(width, height, 0) {}

  std::int32_t blackBoxWidth = 0;
  std::int32_t blackBoxHeight = 0;
  std::int32_t originX = 0;    // from the pen to the black box's left edge
  std::int32_t topOffset = 0;  // rows from the top of the line to the top of the black box
  std::int32_t cellIncX = 0;
  std::int32_t cellIncY = 0;
};

class XFont {
 public:
  // Describes 宋体 12, regular; nothing can be drawn before Create.
  XFont();
  ~XFont();
  XFont(const XFont&) = delete;
  XFont& operator=(const XFont&) = delete;

  // Takes lf when given, applies the XFONT_* style (0 keeps the description as it is), makes
  // the font and empties the glyph table. reserved is not used.
  bool Create(const LOGFONTA* lf, std::uint32_t style, std::uint32_t reserved);

  // The tint of later draws; its alpha weights the glyph coverage, 0 draws nothing.
  void SetColor(ARGB color) { color_ = color; }
  int GetHeight() const { return metrics_.tmHeight; }
  const LOGFONTA* GetLogFont() const { return &logFont_; }
  const TEXTMETRICA& GetTextMetrics() const { return metrics_; }

  // Makes the glyph of a GBK code (a byte, or lead x 256 + trail) unless it exists. A code
  // the font cannot render gets none, and the next use tries again.
  void GetGlyph(std::uint32_t code);
  // The glyph made for code, or null.
  const Glyph* FindGlyph(std::uint32_t code) const;

  // Draws GBK text with its first line's top-left corner at (x, y), nothing outside clip
  // (target coordinates, required). CR and LF each start a new line; other control bytes are
  // skipped. The four differ only in the blend of the tinted glyphs.
  void DrawText(Surface* target, int x, int y, const char* text, const RECT* clip);
  void DrawTextAdd(Surface* target, int x, int y, const char* text, const RECT* clip);
  void DrawTextSub(Surface* target, int x, int y, const char* text, const RECT* clip);
  void DrawTextGray(Surface* target, int x, int y, const char* text, const RECT* clip);

  // The size of text on the grid; glyphs are not consulted. An empty text is one line high.
  SIZE GetTextExtent(const char* text) const;

  static constexpr std::uint32_t kGlyphCount = 65535;

 private:
  // The bytes one glyph bitmap is read into: a kept buffer of 8 KB and a larger one that
  // grows when needed, lent to one glyph at a time.
  class GlyphBuffer {
   public:
    // Null when size is 0, the buffer is lent already, or memory runs out.
    std::uint8_t* Acquire(std::uint32_t size);
    void Release() { current_ = nullptr; }

   private:
    static constexpr std::uint32_t kSmallSize = 8192;
    std::unique_ptr<std::uint8_t[]> small_;
    std::uint32_t largeSize_ = 0;
    std::unique_ptr<std::uint8_t[]> large_;
    std::uint8_t* current_ = nullptr;
  };

  using TintBlit = bool (Surface::*)(int, int, const Surface*, int, int, int, int, ARGB);

  void Draw(Surface* target, int x, int y, const char* text, const RECT* clip, TintBlit blit);
  void DrawGlyph(Surface* target, const Glyph& glyph, std::int64_t penX, std::int64_t penY, const RECT& clip,
                 TintBlit blit) const;
  Glyph* MakeGlyph(std::uint32_t code);
  Glyph* MakeEmptyGlyph(const platform::GLYPHMETRICS& gm) const;
  void ClearGlyphs();

  std::recursive_mutex lock_;  // glyph making; readers of the table take no lock
  std::unique_ptr<std::atomic<Glyph*>[]> glyphs_;
  TEXTMETRICA metrics_{};
  LOGFONTA logFont_{};
  platform::UINT format_;
  ARGB color_ = 0;
  std::unique_ptr<platform::GlyphFont> font_;
  GlyphBuffer buffer_;
};

// Fonts and glyph bitmaps in the manner of the Windows drawing interface: a font is made from a
// LOGFONTA, answers its TEXTMETRICA, and renders one character code at a time into a 1-bit or
// 65-level bitmap with the same row layout and metrics, so code written against that interface
// keeps its arithmetic. Character codes are GBK: a single byte, or (lead << 8) | trail.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/glyph_font_map.h"
#include "platform/types.h"
#include "platform/window/window_geometry.h"

namespace platform {

inline constexpr int LF_FACESIZE = 32;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t GB2312_CHARSET = 134;
inline constexpr std::int32_t FW_DONTCARE = 0;
inline constexpr std::int32_t FW_LIGHT = 300;
inline constexpr std::int32_t FW_NORMAL = 400;
inline constexpr std::int32_t FW_BOLD = 700;
inline constexpr std::int32_t FW_HEAVY = 900;

// Glyph formats.
inline constexpr UINT GGO_BITMAP = 1;        // 1 bit per pixel, rows padded to 32 bits, bit 7 leftmost
inline constexpr UINT GGO_GRAY8_BITMAP = 6;  // 1 byte per pixel, levels 0 to 64, rows padded to 4 bytes
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

// The 60-byte font description. lfHeight > 0 is the cell height in pixels, < 0 the character
// (em) height, 0 the default of 12.
struct LOGFONTA {
  std::int32_t lfHeight;
  std::int32_t lfWidth;
  std::int32_t lfEscapement;
  std::int32_t lfOrientation;
  std::int32_t lfWeight;
  std::uint8_t lfItalic;
  std::uint8_t lfUnderline;
  std::uint8_t lfStrikeOut;
  std::uint8_t lfCharSet;
  std::uint8_t lfOutPrecision;
  std::uint8_t lfClipPrecision;
  std::uint8_t lfQuality;
  std::uint8_t lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];  // GBK, zero-terminated
};
static_assert(sizeof(LOGFONTA) == 60);

struct TEXTMETRICA {
  std::int32_t tmHeight;  // cell height: ascent + descent
  std::int32_t tmAscent;
  std::int32_t tmDescent;
  std::int32_t tmInternalLeading;  // cell height minus em height
  std::int32_t tmExternalLeading;
  std::int32_t tmAveCharWidth;  // advance of a half-width character
  std::int32_t tmMaxCharWidth;  // advance of a full-width (double-byte) character
  std::int32_t tmWeight;
  std::int32_t tmOverhang;
  std::int32_t tmDigitizedAspectX;
  std::int32_t tmDigitizedAspectY;
  std::uint8_t tmFirstChar;
  std::uint8_t tmLastChar;
  std::uint8_t tmDefaultChar;
  std::uint8_t tmBreakChar;
  std::uint8_t tmItalic;
  std::uint8_t tmUnderlined;
  std::uint8_t tmStruckOut;
  std::uint8_t tmPitchAndFamily;
  std::uint8_t tmCharSet;
};

struct GLYPHMETRICS {
  UINT gmBlackBoxX;        // bitmap width
  UINT gmBlackBoxY;        // bitmap rows
  POINT gmptGlyphOrigin;   // top-left of the black box from the pen on the baseline, y upwards
  std::int16_t gmCellIncX;  // advance
  std::int16_t gmCellIncY;
};

// The size of a text.
struct SIZE {
  std::int32_t cx;
  std::int32_t cy;
};

class GlyphFont {
 public:
  // Null when no face can be found or opened, or the height is beyond 1000 pixels. Simulates
  // bold (each glyph one pixel wider, advances with it) and italic (a slant) when the face
  // found lacks them.
  static std::unique_ptr<GlyphFont> Create(const LOGFONTA& lf);
  ~GlyphFont();
  GlyphFont(const GlyphFont&) = delete;
  GlyphFont& operator=(const GlyphFont&) = delete;

  const TEXTMETRICA& GetTextMetrics() const { return metrics_; }

  // Renders code in format: with no buffer (or size 0) it answers the bytes the bitmap needs;
  // otherwise it writes the bitmap and answers the same count. A blank character answers 0
  // with a 1 x 1 black box. GDI_ERROR for another format, a code that is no GBK character,
  // a character that neither face has, or a buffer that is too small. Thread-safe.
  DWORD GetGlyphOutline(UINT code, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer);

  struct Face;  // a FreeType face with what this font simulates on it

 private:
  GlyphFont();
  Face* OpenFace(const FontFile& file, int weight, bool italic);
  bool OpenFaces(const FontFaces& files, int weight, bool italic);
  bool SetHeight(int height);
  void MeasureWidths(int em);

  std::mutex lock_;  // a face renders one glyph at a time
  std::vector<std::unique_ptr<Face>> faces_;
  Face* narrow_ = nullptr;
  Face* wide_ = nullptr;
  TEXTMETRICA metrics_{};
};

}  // namespace platform

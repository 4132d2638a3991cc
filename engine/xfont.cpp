/*
 * Renders GBK characters into cached alpha glyphs on first use and draws text by blending those
 * glyphs, tinted, into a surface. Drawing walks the text, has a missing glyph made, and hands the
 * part inside the clip to one of four surface blend methods. Making a glyph reads its bitmap from
 * the platform font into a scratch buffer, expands it to 32-bit pixels and publishes the pointer
 * in an atomic table indexed by character code. Font creation and glyph making share one lock,
 * while table lookups go without it. Creating the font again deletes the glyphs made so far, so no
 * glyph pointer may be kept across that call.
 */
#include "engine/xfont.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gbk.h"

using platform::GDI_ERROR;
using platform::GGO_BITMAP;
using platform::GGO_GRAY8_BITMAP;
using platform::GLYPHMETRICS;

namespace {

constexpr ARGB kOpaqueBlack = 0xFF000000;

std::unique_ptr<std::uint8_t[]> AllocateZeroed(std::uint32_t size) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]());
}

// Converts 1-bit rows (padded to 32 bits, bit 7 leftmost) into coverage alpha.
void ConvertBitmap(const std::uint8_t* bits, Glyph* glyph) {
  int width = glyph->GetWidth();
  // Width 33 gives (33 + 31) / 32 * 4 = 8 bytes a row.
  std::size_t rowBytes = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  for (int y = 0; y < glyph->GetHeight(); ++y) {
    const std::uint8_t* src = bits + rowBytes * y;
    ARGB* dst = glyph->GetPixels() + static_cast<std::size_t>(glyph->GetStride()) * y;
    for (int x = 0; x < width; ++x) {
      // Pixel 10 is in byte 1 under the mask 0x80 >> 2 = 0x20.
      if (src[x >> 3] & (0x80 >> (x & 7))) dst[x] = kOpaqueBlack;
    }
  }
}

// Converts rows of levels 0 to 64 (padded to 4 bytes) into coverage alpha.
void ConvertGray(const std::uint8_t* bits, Glyph* glyph) {
  int width = glyph->GetWidth();
  std::size_t rowBytes = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  for (int y = 0; y < glyph->GetHeight(); ++y) {
    const std::uint8_t* src = bits + rowBytes * y;
    ARGB* dst = glyph->GetPixels() + static_cast<std::size_t>(glyph->GetStride()) * y;
    for (int x = 0; x < width; ++x) {
      // Level 32 gives alpha 128. Level 64 would give 256, whose set bit the shift by 24 pushes
      // out, turning full coverage transparent, hence the limit of 255.
      ARGB alpha = std::min<ARGB>(255, 4u * src[x]);
      dst[x] = alpha << 24;
    }
  }
}

}  // namespace

// Lends the scratch bytes until Release. A null answer leaves nothing lent, so it needs no
// Release. The bytes are zeroed when allocated, not on each loan.
std::uint8_t* XFont::GlyphBuffer::Acquire(std::uint32_t size) {
  if (size == 0 || current_) return nullptr;
  if (size <= kSmallSize) {
    if (!small_) small_ = AllocateZeroed(kSmallSize);
    current_ = small_.get();
  } else {
    if (largeSize_ < size) {
      // The old block goes first, so the two never take up memory together, and the size drops to
      // 0 with it. If the allocation fails, the next call then tries again instead of trusting a
      // size without a block.
      large_.reset();
      largeSize_ = 0;
      large_ = AllocateZeroed(size);
      if (large_) largeSize_ = size;
    }
    current_ = large_.get();
  }
  return current_;
}

XFont::XFont() : glyphs_(new std::atomic<Glyph*>[kGlyphCount]), format_(GGO_BITMAP) {
  // A null entry means "not made yet" to the lookups, so the table has to be filled before any
  // use.
  for (std::uint32_t i = 0; i < kGlyphCount; ++i) glyphs_[i].store(nullptr, std::memory_order_relaxed);
  logFont_.lfHeight = 12;
  logFont_.lfWeight = platform::FW_NORMAL;
  logFont_.lfCharSet = platform::DEFAULT_CHARSET;
  std::strcpy(logFont_.lfFaceName, "宋体");
}

XFont::~XFont() { ClearGlyphs(); }

// Frees the glyphs and leaves the table ready for refilling. Pointers obtained from FindGlyph are
// dead afterwards.
void XFont::ClearGlyphs() {
  for (std::uint32_t i = 0; i < kGlyphCount; ++i) delete glyphs_[i].exchange(nullptr, std::memory_order_acq_rel);
}

// The new font is made before anything old is dropped: on failure the previous font, glyphs,
// metrics and colour stay in use, though logFont_ already holds the new description.
bool XFont::Create(const LOGFONTA* lf, std::uint32_t style, std::uint32_t /*reserved*/) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (lf) logFont_ = *lf;
  if (style != 0) {
    // The heaviest flag wins, so XFONT_HEAVY with XFONT_BOLD gives 900. Without a weight flag the
    // weight of the description stays.
    if (style & XFONT_HEAVY) {
      logFont_.lfWeight = platform::FW_HEAVY;
    } else if (style & XFONT_BOLD) {
      logFont_.lfWeight = platform::FW_BOLD;
    } else if (style & XFONT_LIGHT) {
      logFont_.lfWeight = platform::FW_LIGHT;
    }
    // Any non-zero style decides italic and underline outright: XFONT_BOLD alone clears an italic
    // set in lf.
    logFont_.lfItalic = (style & XFONT_ITALIC) ? 1 : 0;
    logFont_.lfUnderline = (style & XFONT_UNDERLINE) ? 1 : 0;
  }
  std::unique_ptr<platform::GlyphFont> font = platform::GlyphFont::Create(logFont_);
  if (!font) return false;
  ClearGlyphs();
  font_ = std::move(font);
  metrics_ = font_->GetTextMetrics();
  format_ = (style & XFONT_SMOOTH) ? GGO_GRAY8_BITMAP : GGO_BITMAP;
  // Creation resets the tint, so a colour has to be set after it.
  color_ = kOpaqueBlack;
  return true;
}

// The acquire load pairs with the release store in GetGlyph, so a reader that sees the pointer
// also sees finished pixels and offsets.
const Glyph* XFont::FindGlyph(std::uint32_t code) const {
  return code < kGlyphCount ? glyphs_[code].load(std::memory_order_acquire) : nullptr;
}

void XFont::GetGlyph(std::uint32_t code) {
  if (code >= kGlyphCount || glyphs_[code].load(std::memory_order_acquire)) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Another thread may have made the glyph between the first test and the lock; storing a second
  // one would leak the first.
  if (!font_ || glyphs_[code].load(std::memory_order_relaxed)) return;
  Glyph* glyph = nullptr;
  // An int thrown during glyph making skips MakeGlyph's own release. Unless the handler returns
  // the buffer, Acquire would refuse the glyphs that follow.
  try {
    glyph = MakeGlyph(code);
  } catch (int) {
    // A zero-sized black box or no memory: no glyph, the next use tries again.
    buffer_.Release();
    return;
  }
  glyphs_[code].store(glyph, std::memory_order_release);
}

// Asks the font twice, first for the byte count and then for the bitmap. The caller owns the
// result, and null leaves the table entry open for another try.
Glyph* XFont::MakeGlyph(std::uint32_t code) {
  GLYPHMETRICS gm{};
  platform::DWORD size = font_->GetGlyphOutline(code, format_, &gm, 0, nullptr);
  if (size == GDI_ERROR) return nullptr;
  if (size == 0) return MakeEmptyGlyph(gm);
  std::uint8_t* bits = buffer_.Acquire(size);
  if (!bits) return nullptr;
  if (font_->GetGlyphOutline(code, format_, &gm, size, bits) != size) {
    buffer_.Release();
    return MakeEmptyGlyph(gm);
  }
  // The reported box must fit the bytes received, or the converters would read past them. A 20 x
  // 12 box takes 4 * 12 = 48 bytes in one-bit form and 20 * 12 = 240 in grey. The 64-bit type
  // keeps the product from wrapping.
  std::uint64_t rowBytes = format_ == GGO_BITMAP ? (std::uint64_t{gm.gmBlackBoxX} + 31) / 32 * 4
                                                 : (std::uint64_t{gm.gmBlackBoxX} + 3) / 4 * 4;
  if (gm.gmBlackBoxX > static_cast<platform::UINT>(kMaxSurfaceSide) ||
      gm.gmBlackBoxY > static_cast<platform::UINT>(kMaxSurfaceSide) || rowBytes * gm.gmBlackBoxY > size) {
    buffer_.Release();
    return nullptr;
  }
  auto glyph = std::make_unique<Glyph>(static_cast<int>(gm.gmBlackBoxX), static_cast<int>(gm.gmBlackBoxY));
  if (format_ == GGO_BITMAP) {
    ConvertBitmap(bits, glyph.get());
  } else {
    ConvertGray(bits, glyph.get());
  }
  glyph->blackBoxWidth = static_cast<std::int32_t>(gm.gmBlackBoxX);
  glyph->blackBoxHeight = static_cast<std::int32_t>(gm.gmBlackBoxY);
  glyph->originX = gm.gmptGlyphOrigin.x;
  // The glyph origin is measured up from the baseline: with ascent 10 and origin 9 the box starts
  // 1 row below the line's top.
  glyph->topOffset = metrics_.tmAscent - gm.gmptGlyphOrigin.y;
  glyph->cellIncX = gm.gmCellIncX;
  glyph->cellIncY = gm.gmCellIncY;
  buffer_.Release();
  return glyph.release();
}

// Once stored, an empty glyph counts as made, so the font is not asked for that character again.
// Its offsets stay 0.
Glyph* XFont::MakeEmptyGlyph(const GLYPHMETRICS& gm) const {
  if (gm.gmBlackBoxX > static_cast<platform::UINT>(kMaxSurfaceSide) ||
      gm.gmBlackBoxY > static_cast<platform::UINT>(kMaxSurfaceSide)) {
    return nullptr;
  }
  auto glyph = std::make_unique<Glyph>(static_cast<int>(gm.gmBlackBoxX), static_cast<int>(gm.gmBlackBoxY));
  glyph->blackBoxWidth = metrics_.tmAveCharWidth;
  glyph->blackBoxHeight = metrics_.tmHeight;
  return glyph.release();
}

void XFont::DrawText(Surface* target, int x, int y, const char* text, const RECT* clip) {
  Draw(target, x, y, text, clip, &Surface::BlitTint);
}

void XFont::DrawTextAdd(Surface* target, int x, int y, const char* text, const RECT* clip) {
  Draw(target, x, y, text, clip, &Surface::BlitAddTint);
}

void XFont::DrawTextSub(Surface* target, int x, int y, const char* text, const RECT* clip) {
  Draw(target, x, y, text, clip, &Surface::BlitSubTint);
}

void XFont::DrawTextGray(Surface* target, int x, int y, const char* text, const RECT* clip) {
  Draw(target, x, y, text, clip, &Surface::BlitGrayTint);
}

void XFont::Draw(Surface* target, int x, int y, const char* text, const RECT* clip, TintBlit blit) {
  if (!target || !text || !clip) return;
  // 64-bit pens: a long enough text cannot wrap them round onto the target.
  std::int64_t penX = x;
  std::int64_t penY = y;
  for (const char* p = text; *p != '\0';) {
    const char* next = platform::gbk::NextChar(p);
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') {
      penX = x;
      penY += metrics_.tmHeight;
    } else if (c >= 32) {
      // The bytes B0 A1 give the code 0xB0A1; a single byte is its own code.
      std::uint32_t code = next - p == 2 ? (std::uint32_t{c} << 8) | static_cast<unsigned char>(p[1]) : c;
      GetGlyph(code);
      const Glyph* glyph = FindGlyph(code);
      if (glyph) DrawGlyph(target, *glyph, penX, penY, *clip, blit);
      // A double-byte character that got no glyph advances by the average width only.
      penX += code > 128 && glyph ? metrics_.tmMaxCharWidth : metrics_.tmAveCharWidth;
    }
    p = next;
  }
}

void XFont::DrawGlyph(Surface* target, const Glyph& glyph, std::int64_t penX, std::int64_t penY, const RECT& clip,
                      TintBlit blit) const {
  // Intersects the black box with the clip and shifts the source by what was cut. With left 95,
  // width 12 and clip.left 100, drawing starts at x 100 from glyph column 5 and is 7 wide, if the
  // right edge is not cut.
  std::int64_t left = penX + glyph.originX;
  std::int64_t top = penY + glyph.topOffset;
  std::int64_t x0 = std::max<std::int64_t>(left, clip.left);
  std::int64_t y0 = std::max<std::int64_t>(top, clip.top);
  std::int64_t x1 = std::min<std::int64_t>(left + glyph.blackBoxWidth, clip.right);
  std::int64_t y1 = std::min<std::int64_t>(top + glyph.blackBoxHeight, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  // Inside the clip, so every value fits an int.
  (target->*blit)(static_cast<int>(x0), static_cast<int>(y0), &glyph, static_cast<int>(x0 - left),
                  static_cast<int>(y0 - top), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), color_);
}

// Width is that of the widest line. With widths 6 and 12, "abc", a line feed and one double-byte
// character measure 18 wide and two lines high. A line end at the end of the text still adds a
// line.
SIZE XFont::GetTextExtent(const char* text) const {
  std::int64_t width = 0;
  std::int64_t height = metrics_.tmHeight;
  std::int64_t line = 0;
  for (const char* p = text ? text : ""; *p != '\0';) {
    const char* next = platform::gbk::NextChar(p);
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') {
      height += metrics_.tmHeight;
      width = std::max(width, line);
      line = 0;
    } else if (c >= 32) {
      line += c > 128 ? metrics_.tmMaxCharWidth : metrics_.tmAveCharWidth;
    }
    p = next;
  }
  width = std::max(width, line);
  // The sums are 64-bit, and a result too large for SIZE becomes INT32_MAX instead of wrapping
  // negative.
  auto fit = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); };
  return SIZE{fit(width), fit(height)};
}

/*
 * Makes fonts, places them in the handle pool and answers questions about them by handle. Each
 * query looks the handle up first and falls back to null or zero without a font.
 */
#include "engine/xfont_handle.h"

#include <cstring>
#include <new>

#include "platform/gbk.h"

namespace {

XFont* GetFont(HXFONT font) { return static_cast<XFont*>(GetHandlePool(POOL_HXFONT).Get(font)); }

}  // namespace

HXFONT CreateXFont(const char* face, int height, std::uint32_t style, std::uint32_t reserved) {
  if (face == nullptr) return 0;
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = platform::FW_NORMAL;
  lf.lfCharSet = platform::DEFAULT_CHARSET;
  // The structure is zeroed, so the byte left over ends the name.
  std::size_t length = platform::gbk::CutAtBoundary(face, sizeof lf.lfFaceName - 1);
  std::memcpy(lf.lfFaceName, face, length);
  return CreateXFontIndirect(&lf, style, reserved);
}

HXFONT CreateXFontIndirect(const LOGFONTA* lf, std::uint32_t style, std::uint32_t reserved) {
  if (lf == nullptr) return 0;
  auto* font = new (std::nothrow) XFont();
  if (font == nullptr) return 0;
  if (!font->Create(lf, style, reserved)) {
    delete font;
    return 0;
  }
  // From here the font belongs to the pool and is freed through DestroyXFont.
  return AdoptIntoPool(POOL_HXFONT, font);
}

void DestroyXFont(HXFONT font) { DeleteFromPool<XFont>(POOL_HXFONT, font); }

// The pointer leads into the font itself and dies with it.
const LOGFONTA* GetXFontDesc(HXFONT font) {
  const XFont* object = GetFont(font);
  return object != nullptr ? object->GetLogFont() : nullptr;
}

int GetXFontHeight(HXFONT font) {
  const XFont* object = GetFont(font);
  return object != nullptr ? object->GetHeight() : 0;
}

SIZE MeasureXFontText(HXFONT font, const char* text) {
  const XFont* object = GetFont(font);
  // XFont::GetTextExtent would give an empty text one line's height.
  if (object == nullptr || text == nullptr || text[0] == '\0') return SIZE{0, 0};
  return object->GetTextExtent(text);
}

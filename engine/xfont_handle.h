// Glyph-cache fonts kept in POOL_HXFONT and named by handle.
#pragma once
#include <cstdint>

#include "engine/handle_pool.h"
#include "engine/xfont.h"

// A regular font of that face (cut to 31 bytes at a character boundary) and cell height,
// with the XFONT_* style; 0 for a null face, a font that cannot be made or a full pool.
HXFONT CreateXFont(const char* face, int height, std::uint32_t style, std::uint32_t reserved);
HXFONT CreateXFontIndirect(const LOGFONTA* lf, std::uint32_t style, std::uint32_t reserved);
void DestroyXFont(HXFONT font);
// The font's description, or null for an invalid handle.
const LOGFONTA* GetXFontDesc(HXFONT font);
int GetXFontHeight(HXFONT font);
// (0, 0) for an invalid handle or a null or empty text.
SIZE MeasureXFontText(HXFONT font, const char* text);

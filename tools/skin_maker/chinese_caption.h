// Chinese captions for the skin's pictures, drawn with the engine's glyph fonts ("宋体" is mapped
// to the system's CJK font). Where no font renders them, the caller's Latin caption is drawn
// with the dot font instead, so the picture never goes without a label.
#pragma once
#include <string>

#include "tools/skin_maker/raster.h"

namespace skin {

// Draws the GBK text centred in the box with a font of that pixel height; false (nothing
// drawn) when the font renders none of it.
bool DrawFontCaption(Raster& r, double x, double y, double w, double h, const char* gbk, int height, bool bold,
                     Color c);
// The font caption with a soft shadow; failing that, the Latin caption in dots of size dot.
void DrawLabel(Raster& r, double x, double y, double w, double h, const char* gbk, int height, const char* latin,
               double dot, Color c);

}  // namespace skin

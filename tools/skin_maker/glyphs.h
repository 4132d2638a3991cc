// Lettering for the skin's pictures: a 5 x 7 dot font for short Latin captions and
// seven-segment digits for the number images.
#pragma once
#include <string>

#include "tools/skin_maker/raster.h"

namespace skin {

// Width of a caption drawn with dots of the given size (letters 6 dots apart).
double CaptionWidth(const std::string& text, double dot);
// Draws the caption with its top-left corner at (x, y); unknown characters leave a gap.
void DrawCaption(Raster& r, double x, double y, const std::string& text, double dot, Color c);
// Draws the caption centred in the box.
void DrawCaptionCentred(Raster& r, double x, double y, double w, double h, const std::string& text, double dot,
                        Color c);

// A seven-segment digit 0 .. 9 filling the box (x, y, w, h), segments of the given thickness.
void DrawSegmentDigit(Raster& r, double x, double y, double w, double h, int digit, double thickness, Color c);

}  // namespace skin

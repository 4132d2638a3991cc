/*
 * Draws the parts that the skin's pictures share: button faces, captions and card suits. A
 * captioned button is built in layers, with StateColor choosing the face colour, DrawButtonFace
 * painting the body and returning how far it moved, and the label following by that amount. Sizes
 * come from the raster or from the size argument, so the same code serves pictures of any scale.
 */
#include "tools/skin_maker/skin_style.h"

#include <algorithm>
#include <cmath>

#include "tools/skin_maker/chinese_caption.h"
#include "tools/skin_maker/glyphs.h"

namespace skin {

// A value outside the four states gets the base colour, as kNormal does.
Color StateColor(Color base, int state) {
  switch (state) {
    case kHover:
      return Shade(base, 0.22);
    case kPressed:
      return Shade(base, -0.25);
    case kDisabled:
      return Mix(base, Rgb(150, 150, 150), 0.8);
    default:
      return base;
  }
}

double DrawButtonFace(Raster& r, int state, Color base, double radius) {
  const Color face = StateColor(base, state);
  const double shift = state == kPressed ? 1 : 0;
  const double w = r.width();
  const double h = r.height();
  // The shadow fills rows 1 to h, and the face is h - 1 high. At h = 30 a normal face covers 0 to
  // 29 and leaves one row of shadow below; a pressed face covers 1 to 30 and hides it.
  r.FillRoundRect(0, 1, w, h - 1, radius, Rgb(0, 0, 0, 90));
  r.FillRoundRectGradient(0, shift, w, h - 1, radius, Shade(face, 0.3), Shade(face, -0.2));
  r.StrokeRoundRect(0, shift, w, h - 1, radius, 1, Shade(face, -0.45));
  if (state != kPressed) r.FillRoundRect(2, shift + 1.5, w - 4, (h - 1) * 0.42, radius * 0.8, Rgb(255, 255, 255, 46));
  return shift;
}

void DrawCaptionButton(Raster& r, int state, Color base, const char* gbk, int height, const char* latin, double dot) {
  // The corner radius is a third of the height up to 8: a button 18 high gets 6, and from 24 on it
  // stays 8.
  const double shift = DrawButtonFace(r, state, base, std::min(8.0, r.height() / 3.0));
  const Color ink = state == kDisabled ? Rgb(225, 225, 225, 200) : palette::kWhite;
  // The label box has the height and shift of the face, so the caption sinks with a pressed
  // button.
  DrawLabel(r, 0, shift, r.width(), r.height() - 1, gbk, height, latin, dot, ink);
}

Color SuitColor(int suit) { return suit == 0 || suit == 2 ? palette::kRed : Rgb(24, 24, 28); }

// s is half the height, and the shapes are given as fractions of it. The default case draws the
// club for 1 and for any value that is not another suit.
void DrawSuit(Raster& r, int suit, double cx, double cy, double size, Color c) {
  const double s = size / 2;
  switch (suit) {
    case 0:  // diamond
      r.FillPolygon({{cx, cy - s}, {cx + s * 0.72, cy}, {cx, cy + s}, {cx - s * 0.72, cy}}, c);
      break;
    case 2: {  // heart: two lobes over a point
      const double lobe = s * 0.52;
      r.FillShape(cx - s, cy - s, cx + s, cy + s,
                  [=](double x, double y) {
                    // For size 100, s is 50: the lobes have radius 26 and centres 24.7 to either
                    // side, so they just overlap in the middle.
                    const double lx = x - (cx - lobe * 0.95), rx = x - (cx + lobe * 0.95), ly = y - (cy - s * 0.35);
                    if (lx * lx + ly * ly <= lobe * lobe || rx * rx + ly * ly <= lobe * lobe) return true;
                    const double top = cy - s * 0.22;
                    if (y < top || y > cy + s * 0.95) return false;
                    // Half the width of the point at row y. It falls evenly from 0.98 s at top to
                    // 0 at cy + 0.95 s, which for size 100 is from 49 to 0.
                    const double half = (cy + s * 0.95 - y) / (cy + s * 0.95 - top) * s * 0.98;
                    return std::fabs(x - cx) <= half;
                  },
                  c);
      break;
    }
    case 3: {  // spade: an upside-down heart with a stem
      const double lobe = s * 0.5;
      r.FillShape(cx - s, cy - s, cx + s, cy + s,
                  [=](double x, double y) {
                    const double lx = x - (cx - lobe * 0.92), rx = x - (cx + lobe * 0.92), ly = y - (cy + s * 0.18);
                    if (lx * lx + ly * ly <= lobe * lobe || rx * rx + ly * ly <= lobe * lobe) return true;
                    const double bottom = cy + s * 0.1;
                    if (y > bottom || y < cy - s) return false;
                    // The blade widens evenly from 0 at cy - s to 0.96 s at bottom.
                    return std::fabs(x - cx) <= (y - (cy - s)) / (bottom - (cy - s)) * s * 0.96;
                  },
                  c);
      // The stem's tip lies inside the overlapping lobes, so no gap shows between them.
      r.FillPolygon({{cx, cy + s * 0.2}, {cx + s * 0.32, cy + s}, {cx - s * 0.32, cy + s}}, c);
      break;
    }
    default: {  // club: three balls and a stem
      const double ball = s * 0.42;
      r.FillEllipse(cx, cy - s * 0.5, ball, ball, c);
      r.FillEllipse(cx - s * 0.5, cy + s * 0.08, ball, ball, c);
      r.FillEllipse(cx + s * 0.5, cy + s * 0.08, ball, ball, c);
      // Closes the hole between the balls. For size 100 they have radius 21 but their centres are
      // at least 25 from the middle, which would stay unpainted.
      r.FillEllipse(cx, cy, ball * 0.6, ball * 0.6, c);
      r.FillPolygon({{cx, cy}, {cx + s * 0.3, cy + s}, {cx - s * 0.3, cy + s}}, c);
      break;
    }
  }
}

}  // namespace skin

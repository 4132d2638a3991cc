/*
 * Supplies repeatable pixel noise and the drawing scaffolds that several pictures share. NinePart
 * and CaptionIconButton prepare a canvas or button face and then hand it to a callback that paints
 * the content. No state is kept between calls.
 */
#include "tools/skin_maker/art_common.h"

#include <algorithm>
#include <cstdint>

#include "tools/skin_maker/skin_style.h"

namespace skin::art {

// Unsigned arithmetic makes the products wrap instead of overflowing, and negative coordinates
// convert cleanly. The low 16 bits divided by 65535 can reach both 0 and 1.
double Noise(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

void NinePart(Raster& frame, int part, const std::function<void(Raster&)>& paint) {
  // Each call paints the whole panel again, so paint must give the same picture every time or the
  // nine parts will not join. Part 5 copies from left = 2 widths, top = 1 height.
  Raster whole(frame.width() * 3, frame.height() * 3);
  paint(whole);
  const int left = (part % 3) * frame.width();
  const int top = (part / 3) * frame.height();
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) frame.Set(x, y, whole.At(left + x, top + y));
  }
}

void CaptionIconButton(Raster& r, int state, Color hot, const std::function<void(Raster&, double, Color)>& icon) {
  const double w = r.width();
  const double h = r.height();
  Color face = Rgb(255, 255, 255, 0);
  if (state == kHover) face = hot;
  if (state == kPressed) face = Shade(hot, -0.3);
  const double shift = state == kPressed ? 1 : 0;
  if (state == kHover || state == kPressed) {
    r.FillRoundRectGradient(0, 0, w, h, 4, Shade(face, 0.2), Shade(face, -0.15));
  }
  r.StrokeRoundRect(0, 0, w, h, 4, 1, Rgb(255, 255, 255, state == kDisabled ? 30 : 70));
  const Color ink = state == kDisabled ? Rgb(170, 170, 170, 140) : palette::kWhite;
  icon(r, shift, ink);
}

void Arrow(Raster& r, double x, double y, double w, double h, int direction, Color c) {
  const double cx = x + w / 2;
  const double cy = y + h / 2;
  // The shorter side sets the size: a 20 x 10 box gives s = 3.
  const double s = std::min(w, h) * 0.3;
  switch (direction) {
    case 0:
      r.FillPolygon({{cx - s, cy}, {cx + s * 0.7, cy - s}, {cx + s * 0.7, cy + s}}, c);
      break;
    case 1:
      r.FillPolygon({{cx, cy - s}, {cx + s, cy + s * 0.7}, {cx - s, cy + s * 0.7}}, c);
      break;
    case 2:
      r.FillPolygon({{cx + s, cy}, {cx - s * 0.7, cy + s}, {cx - s * 0.7, cy - s}}, c);
      break;
    default:
      r.FillPolygon({{cx, cy + s}, {cx - s, cy - s * 0.7}, {cx + s, cy - s * 0.7}}, c);
      break;
  }
}

}  // namespace skin::art

// A 32-bit picture the skin maker draws into: 0xAARRGGBB pixels, blended "over" with
// anti-aliased shapes (each pixel's coverage sampled on a 4 x 4 grid).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace skin {

using Color = std::uint32_t;

inline constexpr Color Rgb(int r, int g, int b, int a = 255) {
  return (static_cast<Color>(a) << 24) | (static_cast<Color>(r) << 16) | (static_cast<Color>(g) << 8) |
         static_cast<Color>(b);
}
// The colour with its alpha scaled by a factor of 0 .. 1.
Color Fade(Color c, double factor);
// t = 0 gives a, t = 1 gives b, channel by channel.
Color Mix(Color a, Color b, double t);
// Brighter (amount > 0) or darker (amount < 0), keeping the alpha.
Color Shade(Color c, double amount);

struct PointF {
  double x;
  double y;
};

class Raster {
 public:
  Raster(int width, int height, Color fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<Color>& pixels() const { return pixels_; }
  Color At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void Set(int x, int y, Color c);
  // Blends c over the pixel with the given coverage (0 .. 1); outside pixels are ignored.
  void Blend(int x, int y, Color c, double coverage = 1.0);

  // Fills every pixel of the box whose samples the predicate takes, with colour(x, y) at the
  // pixel's centre.
  void FillShape(double x0, double y0, double x1, double y1, const std::function<bool(double, double)>& inside,
                 const std::function<Color(double, double)>& colour);
  void FillShape(double x0, double y0, double x1, double y1, const std::function<bool(double, double)>& inside,
                 Color c);

  void FillRect(int x, int y, int w, int h, Color c);
  void FillRoundRect(double x, double y, double w, double h, double radius, Color c);
  // Top to bottom from top colour to bottom colour.
  void FillRoundRectGradient(double x, double y, double w, double h, double radius, Color top, Color bottom);
  void StrokeRoundRect(double x, double y, double w, double h, double radius, double thickness, Color c);
  void FillEllipse(double cx, double cy, double rx, double ry, Color c);
  void FillRing(double cx, double cy, double outer, double inner, Color c);
  void FillPolygon(const std::vector<PointF>& points, Color c);
  void Line(double x0, double y0, double x1, double y1, double thickness, Color c);
  // Copies (no blending) another raster's pixels with its top-left corner at (x, y).
  void Paste(const Raster& source, int x, int y);

 private:
  int width_;
  int height_;
  std::vector<Color> pixels_;
};

bool InsideRoundRect(double px, double py, double x, double y, double w, double h, double radius);
bool InsidePolygon(const std::vector<PointF>& points, double px, double py);

}  // namespace skin

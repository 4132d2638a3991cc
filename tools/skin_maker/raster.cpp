/*
 * Holds the pixel arithmetic and shape filling behind the skin's pictures. Most shapes are reduced
 * to a box and an inside test and handed to FillShape, which samples the test, turns the hits into
 * coverage and passes it to Blend. FillRect works on whole pixels and goes to Blend directly,
 * while Paste overwrites through Set. Colours keep straight, not premultiplied, alpha throughout,
 * and Blend and Set do the clipping that lets callers draw past the edges.
 */
#include "tools/skin_maker/raster.h"

#include <algorithm>
#include <cmath>

namespace skin {
namespace {

int Channel(Color c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Rounds to nearest and clamps each channel, so a sum slightly outside 0 .. 255 cannot spill into
// the next channel.
Color Pack(double a, double r, double g, double b) {
  auto clamp = [](double v) { return static_cast<Color>(std::clamp(static_cast<int>(std::lround(v)), 0, 255)); };
  return (clamp(a) << 24) | (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

constexpr int kSamples = 4;

}  // namespace

Color Fade(Color c, double factor) {
  // The new alpha is cut, not rounded: 255 * 0.5 gives 127. Factors outside 0 .. 1 end at 0 or
  // 255.
  return (c & 0x00FFFFFF) | (static_cast<Color>(std::clamp(Channel(c, 24) * factor, 0.0, 255.0)) << 24);
}

Color Mix(Color a, Color b, double t) {
  // A channel of 0 mixed with 200 at t = 0.25 gives 50. t itself is not limited; Pack clamps the
  // outcome.
  auto mix = [&](int shift) { return Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t; };
  return Pack(mix(24), mix(16), mix(8), mix(0));
}

Color Shade(Color c, double amount) {
  // The target takes the colour's own alpha, so mixing leaves alpha unchanged. An amount of 0.5
  // lifts a channel of 100 to 177.5, stored as 178.
  const Color target = amount >= 0 ? Rgb(255, 255, 255, Channel(c, 24)) : Rgb(0, 0, 0, Channel(c, 24));
  return Mix(c, target, std::fabs(amount));
}

Raster::Raster(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

void Raster::Set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

// Coverage scales the source's alpha. Opaque white at coverage 0.5 over opaque black gives sa =
// 0.5, oa = 1 and channels of 127.5, stored as 128.
void Raster::Blend(int x, int y, Color c, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  Color& d = pixels_[static_cast<std::size_t>(y) * width_ + x];
  const double sa = Channel(c, 24) / 255.0 * std::min(coverage, 1.0);
  const double da = Channel(d, 24) / 255.0;
  const double oa = sa + da * (1 - sa);
  // Both source and target are fully transparent; leaving here avoids a division by zero below.
  if (oa <= 0) {
    d = 0;
    return;
  }
  // The weighted sum is divided by the resulting alpha because stored colours are not
  // premultiplied.
  auto over = [&](int shift) { return (Channel(c, shift) * sa + Channel(d, shift) * da * (1 - sa)) / oa; };
  d = Pack(oa * 255, over(16), over(8), over(0));
}

// The box must enclose the whole shape, since pixels outside it are never tested.
void Raster::FillShape(double x0, double y0, double x1, double y1, const std::function<bool(double, double)>& inside,
                       const std::function<Color(double, double)>& colour) {
  // The box is widened to whole pixels and cut to the picture: 2.3 .. 5.1 covers columns 2 to 5.
  const int left = std::max(0, static_cast<int>(std::floor(x0)));
  const int top = std::max(0, static_cast<int>(std::floor(y0)));
  const int right = std::min(width_, static_cast<int>(std::ceil(x1)));
  const int bottom = std::min(height_, static_cast<int>(std::ceil(y1)));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis, so coverage
          // moves in steps of 1/16.
          if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
        }
      }
      if (hits > 0) Blend(x, y, colour(x + 0.5, y + 0.5), static_cast<double>(hits) / (kSamples * kSamples));
    }
  }
}

void Raster::FillShape(double x0, double y0, double x1, double y1, const std::function<bool(double, double)>& inside,
                       Color c) {
  FillShape(x0, y0, x1, y1, inside, [c](double, double) { return c; });
}

void Raster::FillRect(int x, int y, int w, int h, Color c) {
  // The limits are clipped before the loop, so a rectangle wholly outside draws nothing.
  for (int j = std::max(0, y); j < std::min(height_, y + h); ++j) {
    for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) Blend(i, j, c);
  }
}

bool InsideRoundRect(double px, double py, double x, double y, double w, double h, double radius) {
  // Right and bottom edges are excluded, so adjoining boxes share no sample. A box of no or
  // negative size contains nothing.
  if (px < x || py < y || px >= x + w || py >= y + h) return false;
  // A radius above half a side would turn the clamp ranges below inside out.
  const double r = std::min({radius, w / 2, h / 2});
  // The nearest point of the inner box is the corner's centre near a corner. In a 10 x 10 box of
  // radius 3, (1, 1) is measured from (3, 3): 4 + 4 = 8 is within 9, so it is inside.
  const double cx = std::clamp(px, x + r, x + w - r);
  const double cy = std::clamp(py, y + r, y + h - r);
  const double dx = px - cx;
  const double dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}

void Raster::FillRoundRect(double x, double y, double w, double h, double radius, Color c) {
  FillShape(x, y, x + w, y + h, [=](double px, double py) { return InsideRoundRect(px, py, x, y, w, h, radius); }, c);
}

void Raster::FillRoundRectGradient(double x, double y, double w, double h, double radius, Color top, Color bottom) {
  FillShape(
      x, y, x + w, y + h, [=](double px, double py) { return InsideRoundRect(px, py, x, y, w, h, radius); },
      [=](double, double py) { return Mix(top, bottom, std::clamp((py - y) / std::max(1.0, h), 0.0, 1.0)); });
}

void Raster::StrokeRoundRect(double x, double y, double w, double h, double radius, double thickness, Color c) {
  const double t = thickness;
  FillShape(x, y, x + w, y + h,
            [=](double px, double py) {
              // The band lies wholly inside the box. When it is thicker than half the box, the
              // inner shape is empty and the outline becomes a solid fill.
              return InsideRoundRect(px, py, x, y, w, h, radius) &&
                     !InsideRoundRect(px, py, x + t, y + t, w - 2 * t, h - 2 * t, std::max(0.0, radius - t));
            },
            c);
}

void Raster::FillEllipse(double cx, double cy, double rx, double ry, Color c) {
  FillShape(cx - rx, cy - ry, cx + rx, cy + ry,
            [=](double px, double py) {
              const double dx = (px - cx) / rx;
              const double dy = (py - cy) / ry;
              return dx * dx + dy * dy <= 1.0;
            },
            c);
}

void Raster::FillRing(double cx, double cy, double outer, double inner, Color c) {
  FillShape(cx - outer, cy - outer, cx + outer, cy + outer,
            [=](double px, double py) {
              const double d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
              // Squared distances spare a root; an inner radius of 0 gives a full disc.
              return d <= outer * outer && d >= inner * inner;
            },
            c);
}

bool InsidePolygon(const std::vector<PointF>& points, double px, double py) {
  bool inside = false;
  // Walks the edges with j one point behind i, starting from the closing edge, and flips at each
  // crossing to the right of the point. With no points the loop does not run and the result is
  // false.
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const PointF& a = points[i];
    const PointF& b = points[j];
    // Comparing with > on both ends counts a shared corner once and skips level edges, which would
    // divide by zero.
    if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

void Raster::FillPolygon(const std::vector<PointF>& points, Color c) {
  if (points.size() < 3) return;
  double x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
  for (const PointF& p : points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  FillShape(x0, y0, x1, y1, [&points](double px, double py) { return InsidePolygon(points, px, py); }, c);
}

void Raster::Line(double x0, double y0, double x1, double y1, double thickness, Color c) {
  const double half = thickness / 2;
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  // The floor lets a line of no length come out as a round dot instead of dividing by zero.
  const double length2 = std::max(1e-9, dx * dx + dy * dy);
  FillShape(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half,
            [=](double px, double py) {
              // Limits the nearest point to the segment, which gives the line round ends.
              const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0);
              const double ex = px - (x0 + t * dx);
              const double ey = py - (y0 + t * dy);
              return ex * ex + ey * ey <= half * half;
            },
            c);
}

void Raster::Paste(const Raster& source, int x, int y) {
  for (int j = 0; j < source.height(); ++j) {
    // Transparent source pixels replace what was there too; Set drops those outside.
    for (int i = 0; i < source.width(); ++i) Set(x + i, y + j, source.At(i, j));
  }
}

}  // namespace skin

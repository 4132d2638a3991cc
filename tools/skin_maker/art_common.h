// Helpers the painters share.
#pragma once
#include <functional>

#include "tools/skin_maker/raster.h"

namespace skin::art {

// Repeatable noise in 0 .. 1 for a pixel.
double Noise(int x, int y, int seed);
// Part 0 .. 8 (rows of three, top-left first) of a panel three parts wide and high that
// paint draws whole; the frame gets the part of its own size.
void NinePart(Raster& frame, int part, const std::function<void(Raster&)>& paint);
// An icon on a small dark caption button; hot colours the hover face.
void CaptionIconButton(Raster& r, int state, Color hot, const std::function<void(Raster&, double, Color)>& icon);
// Arrow pointing to the side given: 0 left, 1 up, 2 right, 3 down, centred in the box.
void Arrow(Raster& r, double x, double y, double w, double h, int direction, Color c);

}  // namespace skin::art

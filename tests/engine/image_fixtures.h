// Small image files made in memory for the reader tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/surface.h"

namespace image_fixtures {

using Bytes = std::vector<std::uint8_t>;
// The colour of pixel (x, y) of a fixture, as the readers give it back.
using PixelFn = std::function<ARGB(int x, int y)>;

ARGB Pattern(int x, int y);        // distinct translucent colours
ARGB OpaquePattern(int x, int y);  // the same, opaque

void PutU16(Bytes& b, std::size_t at, std::uint32_t v);
void PutU32(Bytes& b, std::size_t at, std::uint32_t v);

// A BMP of 24 or 32 bits (or 8 bits with a grey palette); a positive height is stored
// bottom-up, a negative one top-down.
Bytes MakeBmp(int bitCount, int width, int height, const PixelFn& pixel);
// A 32-bit true-colour TGA; topDown sets descriptor bit 5, alphaBits the low four bits.
Bytes MakeTga(int width, int height, bool topDown, int alphaBits, const PixelFn& pixel);

// The surface as the ZGF writer stores it; empty when it cannot be written.
Bytes MakeZgf(const Surface& surface, std::uint8_t compression);

struct PngLayout {
  int colourType;  // a PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  bool transparentIndex0 = false;  // a tRNS chunk making palette entry 0 transparent
};
// Written through libpng; samples are taken from pixel's channels (grey from its green,
// palette images index a palette of 16 greys by green / 16).
Bytes MakePng(int width, int height, const PngLayout& layout, const PixelFn& pixel);

// Written through libjpeg at quality 90, colour (from pixel's R, G, B) or grey (from green).
Bytes MakeJpeg(int width, int height, bool grey, const PixelFn& pixel);
// A four-component CMYK JPEG: C, M, Y, K from pixel's R, G, B, A.
Bytes MakeCmykJpeg(int width, int height, const PixelFn& pixel);

// Decodes with libjpeg's own RGB (or grey) output, for comparing with the reader.
std::vector<std::uint8_t> DecodeJpegReference(const Bytes& jpeg, int* width, int* height, int* components);

ARGB At(const Surface& s, int x, int y);

}  // namespace image_fixtures

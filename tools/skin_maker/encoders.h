// File forms of the skin: pictures as PNG, the engine's ZGF and 24-bit BMP, sounds as WAV,
// the do-nothing movie files of the quick phrases as SWF.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/skin_maker/raster.h"

namespace skin {

using Bytes = std::vector<std::uint8_t>;

// Empty when encoding fails.
Bytes EncodePng(const Raster& r);
Bytes EncodeZgf(const Raster& r);
// Bottom-up rows, no alpha: the form the splash reads.
Bytes EncodeBmp24(const Raster& r);
// 16-bit mono PCM.
Bytes EncodeWav(const std::vector<std::int16_t>& samples, int rate);
// An uncompressed movie of the given size in pixels with that many empty frames.
Bytes EncodeEmptySwf(int width, int height, int frameRate, int frames);

void PutU16(Bytes& out, std::uint32_t v);
void PutU32(Bytes& out, std::uint32_t v);

}  // namespace skin

// Readers of the five image formats the engine shows, and the writer of its own format.
// Each reader takes a whole file's bytes and answers a new surface that the caller owns, or
// null for data it refuses; nothing is logged.
#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/surface.h"

// Skin images have up to 0.6 million pixels (the largest is 576 x 976) and strips up to 3960
// pixels wide. An image may have seven times that, 4 Mi pixels (16 MB decoded), on a side of
// up to kMaxSurfaceSide: a file that claims more is refused before anything is made of it.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 22;

// The engine's own format: a 48-byte header, then a surface's whole pixel buffer.
inline constexpr std::uint32_t kZgfHeaderSize = 48;
inline constexpr std::uint32_t kZgfVersion = 0x020004B8;
inline constexpr std::uint8_t ZGF_ZLIB = 1;        // the payload is one zlib stream
inline constexpr std::uint8_t ZGF_NO_PIXELS = 2;   // reading gives a transparent surface
// Any other compression byte: the payload is the raw pixel buffer.

Surface* ReadZGF(const void* data, std::uint32_t size);
Surface* ReadBMP(const void* data, std::uint32_t size);
Surface* ReadPNG(const void* data, std::uint32_t size);
Surface* ReadJPEG(const void* data, std::uint32_t size);
Surface* ReadTGA(const void* data, std::uint32_t size);

// Writes the header and the surface's height x pitch bytes (zlib-compressed for ZGF_ZLIB) and
// flushes; true only when everything was written.
bool WriteZGF(const Surface* surface, std::FILE* file, std::uint8_t compression);
// The same into the named file (GBK), created or truncated.
bool WriteZGF(const Surface* surface, const char* fileName, std::uint8_t compression);

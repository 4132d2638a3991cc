// Little-endian numbers in the bytes of files: packs, the engine's image format, packed
// animations.
#pragma once
#include <cstdint>

inline std::uint32_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

inline std::uint32_t ReadU32(const std::uint8_t* p) { return ReadU16(p) | ReadU16(p + 2) << 16; }

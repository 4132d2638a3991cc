// Copying blocks of 32-bit pixels into a picture that mirrors a window, where they differ
// from what the window already shows: what did not change need not go out again.
#pragma once
#include <cstdint>

#include "platform/window/window_geometry.h"

namespace platform::detail {

// A block of a source picture and where it lands in the window's picture.
struct PixelBlock {
  int fromX, fromY;
  int toX, toY;
  int width, height;
};

// Copies a width x height block from src to dst (pitches in bytes) where its pixels differ,
// or every pixel when all is set. Answers the part that changed, relative to the block
// (empty when none did; the whole block when all is set).
RECT CopyChangedPixels(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int width, int height,
                       bool all);

}  // namespace platform::detail

/*
 * Compares a block row by row with the picture that mirrors the window, copies the span between a
 * row's first and last differing pixel, and gathers those spans into one bounding rectangle.
 */
#include "platform/window/pixel_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform::detail {
namespace {

std::uint32_t* RowOf(std::uint32_t* picture, int pitch, int y) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(picture) + std::ptrdiff_t{pitch} * y);
}

const std::uint32_t* RowOf(const std::uint32_t* picture, int pitch, int y) {
  return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(picture) +
                                                std::ptrdiff_t{pitch} * y);
}

}  // namespace

RECT CopyChangedPixels(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int width, int height,
                       bool all) {
  if (width <= 0 || height <= 0) return RECT{};
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  if (all) {
    for (int y = 0; y < height; ++y) std::memcpy(RowOf(dst, dstPitch, y), RowOf(src, srcPitch, y), rowBytes);
    return RECT{0, 0, width, height};
  }
  // Starts inside out, so the first differing row sets the edges through min and max; if no row
  // differs, right stays 0 and the answer is empty.
  RECT changed{width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    std::uint32_t* to = RowOf(dst, dstPitch, y);
    const std::uint32_t* from = RowOf(src, srcPitch, y);
    if (std::memcmp(to, from, rowBytes) == 0) continue;
    // The row is known to differ, so both scans stop inside it. 1 2 3 4 against 1 9 3 8 gives left
    // 1 and right 4.
    int left = 0;
    while (to[left] == from[left]) ++left;
    int right = width;
    while (to[right - 1] == from[right - 1]) --right;
    std::memcpy(to + left, from + left, static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
    changed = RECT{std::min(changed.left, left), std::min(changed.top, y), std::max(changed.right, right), y + 1};
  }
  return changed.right > changed.left ? changed : RECT{};
}

}  // namespace platform::detail

/*
 * Gives the readers their size check and turns an int thrown while a surface is built into a null
 * result.
 */
#include "engine/image/image_surface.h"

std::uint32_t ImageBufferSize(std::int64_t width, std::int64_t height) {
  // The sides are bounded before they are multiplied, so huge values never reach the product.
  if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return 0;
  if (width * height > kMaxImagePixels) return 0;
  return static_cast<std::uint32_t>(width * height * 4);
}

Surface* NewImageSurface(int width, int height) {
  try {
    return new Surface(width, height, 0);
  } catch (int) {
    return nullptr;
  }
}

Surface* NewDecodeSurface(int width, int height) {
  try {
    return new Surface(width, height, Surface::RowsWrittenByCaller{});
  } catch (int) {
    return nullptr;
  }
}

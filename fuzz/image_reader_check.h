// What every image reader must do with any bytes: answer null or a surface whose every pixel
// can be read, and give the same picture when it reads the same bytes again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/image/image_formats.h"

using ImageReader = Surface* (*)(const void* data, std::uint32_t size);

inline int CheckImageReader(ImageReader read, const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20) return 0;
  const auto length = static_cast<std::uint32_t>(size);
  std::unique_ptr<Surface> first(read(data, length));
  std::unique_ptr<Surface> second(read(data, length));
  if (!first != !second) std::abort();
  if (!first) return 0;
  const int width = first->GetWidth();
  const int height = first->GetHeight();
  if (width < 1 || height < 1 || first->GetStride() < width) std::abort();
  if (second->GetWidth() != width || second->GetHeight() != height) std::abort();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(ARGB);
  for (int y = 0; y < height; ++y) {
    if (std::memcmp(first->GetPixels() + static_cast<std::size_t>(y) * first->GetStride(),
                    second->GetPixels() + static_cast<std::size_t>(y) * second->GetStride(), rowBytes) != 0) {
      std::abort();
    }
  }
  return 0;
}

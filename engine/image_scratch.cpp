/*
 * Lends out decode memory and makes surfaces from decoded rows. A reader sizes its image with
 * ImageBufferSize, acquires a buffer, fills it and hands it to SurfaceFromRows. A set current_
 * marks a buffer as out until Release, which keeps the memory for the next image.
 */
#include "engine/image_scratch.h"

#include <new>

namespace {

std::uint8_t* AllocateZeroed(std::uint32_t size) { return new (std::nothrow) std::uint8_t[size](); }

}  // namespace

std::uint32_t ImageBufferSize(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return 0;
  if (std::int64_t{SurfaceStride(static_cast<int>(width))} * height > kMaxSurfacePixels) return 0;
  return static_cast<std::uint32_t>(width * height * 4);
}

Surface* SurfaceFromRows(const std::uint8_t* rows, int width, int height) {
  Surface* surface = nullptr;
  try {
    surface = new Surface(width, height, 0);
  } catch (int) {
    return nullptr;
  }
  surface->LoadPixels(rows, width * 4, width, height, 32, false);
  return surface;
}

ImageScratch& ImageScratch::Instance() {
  static ImageScratch scratch;
  return scratch;
}

ImageScratch::~ImageScratch() {
  delete[] small_;
  delete[] large_;
}

std::uint8_t* ImageScratch::Acquire(std::uint32_t size) {
  if (size == 0 || current_ != nullptr) return nullptr;
  // 512 x 256 x 4 is exactly 524288 bytes and still uses the small buffer; one more row goes to
  // the large one.
  if (size <= kSmallSize) {
    if (small_ == nullptr) {
      small_ = AllocateZeroed(kSmallSize);
      if (small_ == nullptr) return nullptr;
      smallSize_ = kSmallSize;
    }
    currentSize_ = smallSize_;
    current_ = small_;
    return current_;
  }
  if (large_ == nullptr || largeSize_ < size) {
    // The old buffer is freed before the bigger one is allocated, so the two are not held
    // together. With largeSize_ at 0, a failed allocation leaves a state from which the next call
    // can try again.
    delete[] large_;
    largeSize_ = 0;
    large_ = AllocateZeroed(size);
    if (large_ == nullptr) return nullptr;
    largeSize_ = size;
  }
  currentSize_ = largeSize_;
  current_ = large_;
  return current_;
}

void ImageScratch::Release() {
  current_ = nullptr;
  currentSize_ = 0;
}

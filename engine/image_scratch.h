// The one decode buffer the image readers share: a small buffer kept for ordinary images and
// a large one kept and reused for bigger ones. One image is decoded into it at a time.
#pragma once
#include <cstdint>

#include "engine/surface.h"

// width x height x 4 for an image the engine takes (each side from 1 to kMaxSurfaceSide, its
// surface within kMaxSurfacePixels); 0 for any other size.
std::uint32_t ImageBufferSize(std::int64_t width, std::int64_t height);

// A new surface of width x height filled from rows of width x 4 bytes; null when the surface
// cannot be made.
Surface* SurfaceFromRows(const std::uint8_t* rows, int width, int height);

class ImageScratch {
 public:
  static constexpr std::uint32_t kSmallSize = 524288;

  static ImageScratch& Instance();

  // A buffer of at least size bytes, or null when size is 0, a buffer is already out or
  // memory runs out. Its contents are whatever the last image left.
  std::uint8_t* Acquire(std::uint32_t size);
  void Release();

  ImageScratch(const ImageScratch&) = delete;
  ImageScratch& operator=(const ImageScratch&) = delete;

 private:
  ImageScratch() = default;
  ~ImageScratch();

  std::uint32_t smallSize_ = 0;
  std::uint8_t* small_ = nullptr;
  std::uint32_t largeSize_ = 0;
  std::uint8_t* large_ = nullptr;
  std::uint32_t currentSize_ = 0;
  std::uint8_t* current_ = nullptr;
};

// Holds the decode buffer for one reader and gives it back on every way out.
class ScratchLease {
 public:
  explicit ScratchLease(std::uint32_t size) : buffer_(ImageScratch::Instance().Acquire(size)) {}
  ~ScratchLease() {
    if (buffer_ != nullptr) ImageScratch::Instance().Release();
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;

  std::uint8_t* get() const { return buffer_; }

 private:
  std::uint8_t* buffer_;
};

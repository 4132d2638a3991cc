/*
 * Lends one process-wide block to a single borrower at a time. The arena serves each request by
 * moving an offset through that block and turns to malloc for a request the remaining bytes cannot
 * hold.
 */
#include "engine/image/image_scratch.h"

#include <cstdlib>
#include <new>

ImageScratch& ImageScratch::Instance() {
  static ImageScratch scratch;
  return scratch;
}

ImageScratch::~ImageScratch() { delete[] buffer_; }

std::uint8_t* ImageScratch::Acquire() {
  if (current_ != nullptr) return nullptr;
  if (buffer_ == nullptr) buffer_ = new (std::nothrow) std::uint8_t[kSmallSize]();
  current_ = buffer_;
  return current_;
}

void ImageScratch::Release() { current_ = nullptr; }

ScratchArena::~ScratchArena() {
  if (buffer_ != nullptr) ImageScratch::Instance().Release();
}

void* ScratchArena::Allocate(std::size_t size) {
  constexpr std::size_t kAlign = alignof(std::max_align_t);
  // Rounding keeps the next piece aligned: with an alignment of 16, 20 bytes take 32. A size near
  // the type's limit wraps to a small number, which rounded >= size catches.
  const std::size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
  if (buffer_ != nullptr && rounded >= size && rounded <= ImageScratch::kSmallSize - used_) {
    void* memory = buffer_ + used_;
    used_ += rounded;
    return memory;
  }
  return std::malloc(size);
}

void ScratchArena::Free(void* memory) {
  const auto at = reinterpret_cast<std::uintptr_t>(memory);
  const auto start = reinterpret_cast<std::uintptr_t>(buffer_);
  if (buffer_ != nullptr && at >= start && at - start < ImageScratch::kSmallSize) return;
  std::free(memory);
}

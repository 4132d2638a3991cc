// What of a picture changed since it was last copied out: the rectangles invalidated, kept
// apart where they lie apart so that only they are copied to the window, and the one
// rectangle that holds them all, which is what a render replays.
#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "platform/window/window_geometry.h"

using platform::RECT;

class DirtyRegion {
 public:
  // More parts than this are joined where joining adds the fewest pixels.
  static constexpr std::size_t kMaxParts = 8;

  // Adds a rectangle (not empty, already cut to the picture); it joins a part it meets or
  // lies close to.
  void Add(const RECT& r);
  // One part: all.
  void Set(const RECT& all);
  void Clear();

  bool IsEmpty() const { return count_ == 0; }
  // The smallest rectangle holding every part; empty when nothing is dirty.
  const RECT& Bounds() const { return bounds_; }
  std::span<const RECT> Parts() const { return {parts_.data(), count_}; }

 private:
  void Remove(std::size_t index);

  RECT bounds_{};
  std::array<RECT, kMaxParts> parts_{};
  std::size_t count_ = 0;
};

/*
 * Answers queries about an animation's ordered frames: its size and frame count, searches by
 * keyword, and single values copied into a caller's buffer. Size and count come from the header
 * when they are nonzero there, otherwise from the frames. Resource names are turned into handles
 * on each GetFrameInfo call, and no handle is kept here.
 */
#include "engine/animation.h"

#include <cstring>
#include <iterator>

#include "engine/resource_manager.h"

namespace {

bool SameKeyword(const AnimFrame& frame, const char* keyword) {
  // Bounded by the field size, since a keyword that fills all 64 bytes has no terminator.
  return std::strncmp(frame.keyword, keyword, kAnimNameSize) == 0;
}

// The bytes each kind writes, by AnimInfoKind.
constexpr std::uint32_t kInfoSizes[] = {sizeof(AnimFrameInfo), 8, 4, 4, 4};

template <typename T>
int WriteInfo(const T& value, void* out) {
  // Stops a type of unexpected size from compiling; the run-time check of the caller's size is
  // made in GetFrameInfo before this copy.
  static_assert(sizeof(T) == 4 || sizeof(T) == 8 || sizeof(T) == sizeof(AnimFrameInfo));
  std::memcpy(out, &value, sizeof(T));
  return 1;
}

}  // namespace

int Animation::GetWidth() const {
  if (header_.width != 0 || frames_.empty()) return header_.width;
  return frames_.front().w;
}

int Animation::GetHeight() const {
  if (header_.height != 0 || frames_.empty()) return header_.height;
  return frames_.front().h;
}

std::uint32_t Animation::GetFrameCount() const {
  return header_.frameCount != 0 ? header_.frameCount : static_cast<std::uint32_t>(frames_.size());
}

int Animation::FindFrame(const char* keyword, std::uint32_t start) const {
  if (keyword == nullptr) return -1;
  // A start at or past the end skips the loop, and the answer is -1.
  for (std::size_t i = start; i < frames_.size(); ++i) {
    if (SameKeyword(frames_[i], keyword)) return static_cast<int>(i);
  }
  return -1;
}

int Animation::CountFrames(const char* keyword, std::uint32_t start) const {
  int count = 0;
  for (std::size_t i = start; i < frames_.size(); ++i) {
    if (keyword == nullptr || SameKeyword(frames_[i], keyword)) ++count;
  }
  return count;
}

const AnimFrame* Animation::GetFrame(std::uint32_t index) const {
  return index < frames_.size() ? &frames_[index] : nullptr;
}

int Animation::GetFrameInfo(std::uint32_t index, int kind, void* out, std::uint32_t size) const {
  const AnimFrame* frame = GetFrame(index);
  // The range of kind is tested before it indexes kInfoSizes, whose order must follow
  // AnimInfoKind. The size must match exactly: asking for ANIINFO_OFFSET with a 4-byte buffer
  // answers 0 and writes nothing.
  if (frame == nullptr || out == nullptr || kind < 0 || kind >= static_cast<int>(std::size(kInfoSizes)) ||
      size != kInfoSizes[kind]) {
    return 0;
  }
  switch (kind) {
    case ANIINFO_BOUNDS: {
      AnimFrameInfo info{};
      info.texture = static_cast<HTEXTURE>(GetResource(RES_TEXTURE, frame->texture));
      info.x = frame->x;
      info.y = frame->y;
      info.w = frame->w;
      info.h = frame->h;
      info.alpha = frame->alpha;
      return WriteInfo(info, out);
    }
    case ANIINFO_OFFSET: {
      const std::int32_t offset[2] = {frame->offsetX, frame->offsetY};
      return WriteInfo(offset, out);
    }
    case ANIINFO_METHOD:
      return WriteInfo(frame->method, out);
    case ANIINFO_WAIT:
      return WriteInfo(frame->wait, out);
    case ANIINFO_EFFECT: {
      std::uint32_t effect = 0;
      // An empty name means a silent frame, which reports handle 0 without a lookup.
      if (frame->effect[0] != '\0') effect = static_cast<std::uint32_t>(GetResource(RES_EFFECT, frame->effect));
      return WriteInfo(effect, out);
    }
    default:
      return 0;
  }
}

void Animation::AddFrame(const AnimFrame& frame) {
  frames_.push_back(frame);
  // Overwrites whatever count the header was constructed with, so after an append GetFrameCount
  // matches the stored frames.
  header_.frameCount = static_cast<std::uint32_t>(frames_.size());
}

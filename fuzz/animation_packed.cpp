// The packed animation reader on any bytes: it either refuses them or gives an animation whose
// frames can all be asked about. Nothing may read past the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/animation.h"
#include "engine/resource_manager.h"

namespace {

void Walk(const Animation& animation) {
  for (std::uint32_t i = 0; i < animation.GetFrameCount(); ++i) {
    const AnimFrame* frame = animation.GetFrame(i);
    if (frame == nullptr) std::abort();
    if (std::memchr(frame->texture, 0, sizeof frame->texture) == nullptr) std::abort();
    animation.FindFrame(frame->keyword, i);
    std::uint8_t info[sizeof(AnimFrameInfo)];
    animation.GetFrameInfo(i, ANIINFO_OFFSET, info, 8);
  }
  animation.CountFrames(nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20) return 0;
  ResourceManager* manager = ResourceManager::Instance();
  if (manager == nullptr) return 0;
  std::unique_ptr<Animation> animation(
      manager->LoadAnimationData("PUBLIC.fuzz", data, static_cast<std::uint32_t>(size)));
  if (animation) Walk(*animation);
  return 0;
}

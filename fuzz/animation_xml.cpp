// The XML animation reader on any text: it either refuses it or gives an animation whose
// frames hold terminated, qualified names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/animation.h"
#include "engine/resource_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1u << 20) return 0;
  ResourceManager* manager = ResourceManager::Instance();
  if (manager == nullptr) return 0;
  std::unique_ptr<Animation> animation(manager->LoadAnimationXml(
      "PUBLIC.fuzz", reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size)));
  if (!animation) return 0;
  for (std::uint32_t i = 0; i < animation->GetFrameCount(); ++i) {
    const AnimFrame* frame = animation->GetFrame(i);
    if (frame == nullptr || std::memchr(frame->texture, 0, sizeof frame->texture) == nullptr ||
        std::strchr(frame->texture, '.') == nullptr) {
      std::abort();
    }
    std::uint32_t wait = 0;
    animation->GetFrameInfo(i, ANIINFO_WAIT, &wait, sizeof wait);
  }
  return 0;
}

// The resource description from memory: any text registers what it names, the pending
// resources are built (from an empty work folder, so nothing is found), and everything is
// released again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/resource_manager.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"

namespace {

bool UseEmptyWorkFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz_resource_xml_XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? std::string(made) + "/" : std::string();
  }();
  return !folder.empty() && SetWorkPath(folder.c_str()) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1u << 20 || !UseEmptyWorkFolder()) return 0;
  LoadResourceXml(data, static_cast<std::uint32_t>(size), nullptr, 0);
  LoadAllResources(nullptr, 0);
  GetResource(RES_EFFECT, "a");
  ResourceManager::Destroy();
  DetachAllPacks();
  return 0;
}

// The skin the build makes, loaded from a program folder the way the program loads it: the
// pack opened with the build's password, its description read from the pack, every resource
// built. Shared by the table's tests, benchmark and fuzz target.
#pragma once
#include <cstdint>

#include "build_settings.h"
#include "engine/file_data.h"
#include "engine/resource_manager.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"

namespace tabletest {

// True when the description loaded; without a sound device only the effects fail to build,
// and the pictures are what a table needs.
inline bool LoadProgramSkin(const char* folder) {
  if (SetWorkPath(folder) != 1) return false;
  if (AttachPack("resource.dat", build_settings::kPackPassword) != 1) return false;
  std::uint32_t size = 0;
  void* xml = FindInPacks("resource.xml", &size, nullptr);
  if (xml == nullptr) return false;
  const int loaded = LoadResourceXml(xml, size, build_settings::kPackPassword, 0);
  FreeFileData(xml);
  LoadAllResources(nullptr, 0);
  return loaded == 1;
}

}  // namespace tabletest

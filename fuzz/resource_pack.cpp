// The pack reader on any archive: the directory is indexed and every entry is read with the
// build's pack password. Nothing may crash, and a read either fails or hands out a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "build_settings.h"
#include "engine/resource_pack.h"
#include "fuzz/private_temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::PrivateTempFile(".zip");
  if (size > 1u << 20 || !fuzz::WritePrivateTempFile(path, data, size)) return 0;
  std::unique_ptr<ResourcePack> pack = ResourcePack::Open(path.c_str(), build_settings::kPackPassword);
  if (!pack) return 0;
  for (const std::string& name : pack->EntryNames()) {
    void* content = nullptr;
    std::uint32_t length = 0;
    PackReadResult result = pack->Read(name, &content, &length);
    if ((result == PackReadResult::kOk) != (content != nullptr)) std::abort();
    std::free(content);
  }
  return 0;
}

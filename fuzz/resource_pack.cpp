// The pack reader on any archive: the directory is indexed and every entry is read with the
// build's pack password. Nothing may crash, and a read either fails or hands out a buffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "build_settings.h"
#include "engine/resource_pack.h"

namespace {

const std::string& ArchivePath() {
  static const std::string path = "/tmp/fuzz_resource_pack_" + std::to_string(getpid()) + ".zip";
  return path;
}

bool WriteArchive(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(ArchivePath().c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20 || !WriteArchive(data, size)) return 0;
  std::unique_ptr<ResourcePack> pack = ResourcePack::Open(ArchivePath().c_str(), build_settings::kPackPassword);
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

#include "engine/resource_pack.h"

#include <unzip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <forward_list>
#include <system_error>
#include <vector>

#include "engine/file_data.h"
#include "engine/runtime.h"
#include "engine/zip_crypto.h"
#include "platform/file_system.h"
#include "platform/gbk.h"

namespace {

std::forward_list<std::unique_ptr<ResourcePack>> g_packs;

// Directory names longer than this could never be asked for.
constexpr std::size_t kMaxStoredName = 1024;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

unzFile Archive(void* handle) { return static_cast<unzFile>(handle); }

ZipEntryInfo ToEntryInfo(const unz_file_info64& info) {
  ZipEntryInfo entry;
  entry.flags = static_cast<std::uint32_t>(info.flag);
  entry.method = static_cast<std::uint32_t>(info.compression_method);
  entry.crc = static_cast<std::uint32_t>(info.crc);
  entry.dosDateTime = static_cast<std::uint32_t>(info.dosDate);
  entry.compressedSize = info.compressed_size;
  entry.uncompressedSize = info.uncompressed_size;
  return entry;
}

// Reads the current entry's stored bytes (raw mode: no decryption, no inflation).
bool ReadRaw(unzFile archive, std::uint8_t* out, std::size_t size) {
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < size) {
    std::size_t chunk = size - done < (1u << 20) ? size - done : (1u << 20);
    int n = unzReadCurrentFile(archive, out + done, static_cast<unsigned>(chunk));
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  unzCloseCurrentFile(archive);
  return ok;
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

bool NormalizePackName(const char* name, std::string& out) {
  out.clear();
  for (const char* p = name; *p;) {
    const char* next = platform::gbk::NextChar(p);
    if (next - p == 1) {
      out.push_back(*p == '/' ? '\\' : AsciiLower(*p));
    } else {
      out.append(p, static_cast<std::size_t>(next - p));
    }
    p = next;
  }
  return out.size() < MAX_PATH;
}

std::unique_ptr<ResourcePack> ResourcePack::Open(const char* path, const char* password) {
  if (path == nullptr || std::strlen(path) >= kPackPathSize) return nullptr;
  if (password != nullptr && std::strlen(password) >= kPackPasswordSize) return nullptr;
  std::unique_ptr<ResourcePack> pack(new ResourcePack());
  // Only a regular file: a directory is no archive and a FIFO would block the open.
  std::string osPath = platform::OsPath(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(osPath, error)) return nullptr;
  pack->archiveSize_ = std::filesystem::file_size(osPath, error);
  if (error) return nullptr;
  pack->archive_ = unzOpen64(osPath.c_str());
  if (pack->archive_ == nullptr) return nullptr;
  std::memcpy(pack->path_, path, std::strlen(path) + 1);
  if (password != nullptr) std::memcpy(pack->password_, password, std::strlen(password) + 1);
  pack->BuildIndex();
  return pack;
}

ResourcePack::~ResourcePack() {
  if (archive_ != nullptr) unzClose(Archive(archive_));
  WipeSecret(password_, sizeof password_);
}

void ResourcePack::BuildIndex() {
  unzFile archive = Archive(archive_);
  std::vector<char> stored(kMaxStoredName);
  std::string name;
  for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, stored.data(), stored.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
      break;
    }
    if (info.size_filename >= stored.size()) continue;
    std::string raw(stored.data(), info.size_filename);
    if (info.flag & kZipFlagUtf8Name) raw = platform::gbk::FromUtf8(raw);
    if (raw.find('\0') != std::string::npos || !NormalizePackName(raw.c_str(), name)) continue;
    index_.emplace(name, unzGetOffset64(archive));
  }
}

std::vector<std::string> ResourcePack::EntryNames() const {
  std::vector<std::string> names;
  names.reserve(index_.size());
  for (const auto& entry : index_) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

PackReadResult ResourcePack::Read(const std::string& wanted, void** data, std::uint32_t* size) {
  auto found = index_.find(wanted);
  if (found == index_.end()) return PackReadResult::kMissing;
  unzFile archive = Archive(archive_);
  unz_file_info64 info;
  if (unzSetOffset64(archive, found->second) != UNZ_OK ||
      unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return PackReadResult::kFailed;
  }
  // The sizes come from the archive: capped before anything is allocated.
  ZipEntryInfo entry = ToEntryInfo(info);
  if (entry.uncompressedSize > kMaxFileDataSize || entry.compressedSize > kMaxFileDataSize ||
      entry.compressedSize > archiveSize_ || !PlausibleZipSizes(entry)) {
    return PackReadResult::kFailed;
  }
  std::size_t rawSize = static_cast<std::size_t>(entry.compressedSize);
  std::size_t outSize = static_cast<std::size_t>(entry.uncompressedSize);
  std::unique_ptr<std::uint8_t, FreeDeleter> raw(static_cast<std::uint8_t*>(std::malloc(rawSize ? rawSize : 1)));
  std::unique_ptr<std::uint8_t, FreeDeleter> out(static_cast<std::uint8_t*>(std::malloc(outSize ? outSize : 1)));
  if (!raw || !out || !ReadRaw(archive, raw.get(), rawSize) ||
      !DecodeZipEntry(entry, raw.get(), rawSize, password_, out.get())) {
    return PackReadResult::kFailed;
  }
  *data = out.release();
  *size = static_cast<std::uint32_t>(outSize);
  return PackReadResult::kOk;
}

int AttachPack(const char* path, const char* password) {
  const char* resolved = path != nullptr ? ResolveFileName(path) : nullptr;
  if (resolved == nullptr) return 0;
  for (const auto& pack : g_packs) {
    if (EqualNoCase(pack->path(), resolved)) return 0;
  }
  std::unique_ptr<ResourcePack> pack = ResourcePack::Open(resolved, password);
  if (!pack) return 0;
  g_packs.push_front(std::move(pack));
  return 1;
}

void DetachAllPacks() { g_packs.clear(); }

void* FindInPacks(const char* name, std::uint32_t* size, const char* packPath) {
  if (name == nullptr) return nullptr;
  bool named = packPath != nullptr && *packPath != '\0';
  std::string wanted;
  bool fits = NormalizePackName(name, wanted);
  if (fits) {
    for (const auto& pack : g_packs) {
      if (named && !EqualNoCase(pack->path(), packPath)) continue;
      void* data = nullptr;
      std::uint32_t length = 0;
      PackReadResult result = pack->Read(wanted, &data, &length);
      if (result == PackReadResult::kOk) {
        if (size != nullptr) *size = length;
        return data;
      }
      if (result == PackReadResult::kFailed) {
        EngineLog(LOG_INFO, "Can't load '%s' from packs '%s'.", wanted.c_str(), pack->path());
        return nullptr;
      }
    }
  }
  if (named) {
    EngineLog(LOG_INFO, "Can't find '%s' from packs '%s'.", wanted.c_str(), packPath);
  } else {
    EngineLog(LOG_INFO, "Can't find '%s' from all packs.", wanted.c_str());
  }
  return nullptr;
}

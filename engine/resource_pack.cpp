/*
 * Keeps a process-wide list of opened zip archives and serves the content of their entries by
 * name. AttachPack opens an archive, indexes its directory and puts it at the front of the list;
 * FindInPacks brings the asked name into the same normalized form as the index and tries the packs
 * from the front, so a later pack hides equal names in earlier ones. A read jumps to the indexed
 * directory position, takes the stored bytes through minizip and leaves decryption and inflation
 * to DecodeZipEntry. The list and each archive's current entry are shared without a lock, so calls
 * must not overlap.
 */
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
#include "engine/little_endian.h"
#include "engine/pack_file_io.h"
#include "engine/runtime.h"
#include "engine/zip_crypto.h"
#include "platform/file_system.h"
#include "platform/gbk.h"

namespace {

// The list owns its packs: removing one runs the destructor, which closes the archive and wipes
// the password.
std::forward_list<std::unique_ptr<ResourcePack>> g_packs;

// Directory names longer than this could never be asked for.
constexpr std::size_t kMaxStoredName = 1024;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  // At least one string has ended here, so they are equal only if both have: "ab" against "abc"
  // compares '\0' with 'c'.
  return *a == *b;
}

unzFile Archive(void* handle) { return static_cast<unzFile>(handle); }

// The bytes "PK", 1, 2 read as a little-endian number. The 46 bytes are the fixed part of a
// directory header, before the name, extra field and comment.
constexpr std::uint32_t kDirectoryHeaderSignature = 0x02014b50;
constexpr std::size_t kDirectoryHeaderSize = 46;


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
    // Read in pieces of at most 1 MiB, because minizip takes the length as unsigned and returns
    // the count as int.
    std::size_t chunk = size - done < (1u << 20) ? size - done : (1u << 20);
    int n = unzReadCurrentFile(archive, out + done, static_cast<unsigned>(chunk));
    // Zero means the data ended before size bytes had come, which counts as a failure like a
    // negative code. A size of 0 skips the loop and succeeds.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  unzCloseCurrentFile(archive);
  return ok;
}

// Read hands its result to the caller as a std::malloc buffer, so the buffers are held with free,
// not delete, until then.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

bool NormalizePackName(std::string_view name, std::string& out) {
  out.clear();
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size() && name[i] != '\0';) {
    // A lead byte takes the next byte with it, as long as there is one.
    if (platform::gbk::IsLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() && name[i + 1] != '\0') {
      out.append(name.data() + i, 2);
      i += 2;
    } else {
      out.push_back(name[i] == '/' ? '\\' : AsciiLower(name[i]));
      ++i;
    }
  }
  // Strictly below, to leave room for a terminator. out holds the whole name even when this is
  // false, and FindInPacks still logs it.
  return out.size() < MAX_PATH;
}

std::unique_ptr<ResourcePack> ResourcePack::Open(const char* path, const char* password) {
  // Lengths equal to the buffer size are refused too, so the copies below can take the terminator
  // along.
  if (path == nullptr || std::strlen(path) >= kPackPathSize) return nullptr;
  if (password != nullptr && std::strlen(password) >= kPackPasswordSize) return nullptr;
  std::unique_ptr<ResourcePack> pack(new ResourcePack());
  // Only a regular file: a directory is no archive and a FIFO would block the open.
  std::string osPath = platform::OsPath(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(osPath, error)) return nullptr;
  pack->archiveSize_ = std::filesystem::file_size(osPath, error);
  if (error) return nullptr;
  pack->directory_ = std::make_unique<PackDirectory>();
  // Without a directory read in one piece the pack still opens: directory_ is null from here on
  // and BuildIndex walks the archive instead.
  if (!ReadPackDirectory(osPath.c_str(), pack->directory_.get())) pack->directory_.reset();
  zlib_filefunc64_def io;
  FillPackFileFunctions(&io, pack->directory_.get());
  pack->archive_ = unzOpen2_64(osPath.c_str(), &io);
  if (pack->archive_ == nullptr) return nullptr;
  std::memcpy(pack->path_, path, std::strlen(path) + 1);
  if (password != nullptr) std::memcpy(pack->password_, password, std::strlen(password) + 1);
  // Comes after archive_ is set, because the walking fallback moves through the open archive.
  pack->BuildIndex();
  return pack;
}

ResourcePack::~ResourcePack() {
  // Closed in the body, so the members, directory_ among them, are still alive while minizip shuts
  // down.
  if (archive_ != nullptr) unzClose(Archive(archive_));
  WipeSecret(password_, sizeof password_);
}

void ResourcePack::BuildIndex() {
  if (!IndexDirectory()) IndexByWalking();
  HashIndex();
}

namespace {

std::size_t HashName(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // The shift folds high bits into the low ones, which are the only bits the slot mask keeps.
  return static_cast<std::size_t>(h ^ (h >> 29));
}

}  // namespace

void ResourcePack::HashIndex() {
  // The capacity is a power of two, so a mask can replace the modulo, and at least twice the entry
  // count: 8 entries get 16 slots, 9 get 32. At least half the slots stay empty, which is what
  // ends the probing here and in Find.
  std::size_t capacity = 16;
  while (capacity < index_.size() * 2) capacity *= 2;
  slots_.assign(capacity, 0);
  for (std::uint32_t i = 0; i < index_.size(); ++i) {
    std::string_view name = NameOf(index_[i]);
    for (std::size_t slot = HashName(name) & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
      if (slots_[slot] == 0) {
        slots_[slot] = i + 1;
        break;
      }
      // A later entry of the same name gets no slot. It stays in index_, but neither Find nor
      // EntryNames reaches it.
      if (NameOf(index_[slots_[slot] - 1]) == name) break;
    }
  }
}

const ResourcePack::IndexEntry* ResourcePack::Find(std::string_view wanted) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  // Must probe exactly as HashIndex does; the first empty slot proves that the name is absent.
  // wanted has to be normalized already.
  for (std::size_t slot = HashName(wanted) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const IndexEntry& e = index_[slots_[slot] - 1];
    if (NameOf(e) == wanted) return &e;
  }
  return nullptr;
}

// Takes a stored name into the index under its lookup form; names that could never be asked
// for are left out.
void ResourcePack::AddToIndex(std::string_view stored, bool utf8, std::uint64_t offset) {
  std::string converted;
  if (utf8) {
    converted = platform::gbk::FromUtf8(stored);
    // stored now views converted, which is why that string is declared outside this block.
    stored = converted;
  }
  // Reused for every entry, so that indexing allocates nothing per name.
  static thread_local std::string name;
  // Lookup names end at their first zero byte, so a stored name containing one could not be
  // matched.
  if (stored.find('\0') != std::string_view::npos || !NormalizePackName(stored, name)) return;
  // Positions are kept instead of pointers, since names_ may move as it grows. The entry comes
  // before the append because nameAt is the old size: with 10 characters stored, "a.txt" gets
  // nameAt 10 and nameLength 5.
  index_.push_back(IndexEntry{static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size()), offset});
  names_ += name;
}

// The index from the directory read in one piece: each entry's offset is the one minizip
// would report for it. False when there is no such directory.
bool ResourcePack::IndexDirectory() {
  if (!directory_) return false;
  const std::vector<std::uint8_t>& bytes = directory_->bytes;
  const std::size_t size = directory_->directorySize;
  index_.reserve(directory_->entries);
  names_.reserve(size);
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < directory_->entries && at + kDirectoryHeaderSize <= size; ++i) {
    const std::uint8_t* h = &bytes[at];
    if (ReadU32(h) != kDirectoryHeaderSignature) break;
    const std::size_t nameLength = ReadU16(h + 28);
    // Name, extra field and comment follow the fixed part: with a 9-byte name and nothing else,
    // next is at + 55.
    const std::size_t next = at + kDirectoryHeaderSize + nameLength + ReadU16(h + 30) + ReadU16(h + 32);
    // A header reaching past the directory ends the indexing; the entries before it stay, and the
    // result is still true, so no walk follows.
    if (next > size) break;
    if (nameLength < kMaxStoredName) {
      std::string_view stored(reinterpret_cast<const char*>(h + kDirectoryHeaderSize), nameLength);
      AddToIndex(stored, (ReadU16(h + 8) & kZipFlagUtf8Name) != 0, directory_->logicalStart + at);
    }
    at = next;
  }
  return true;
}

void ResourcePack::IndexByWalking() {
  unzFile archive = Archive(archive_);
  std::vector<char> stored(kMaxStoredName);
  for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, stored.data(), stored.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
      break;
    }
    // A name that fills the buffer may have been cut, so the entry is skipped and the walk goes
    // on.
    if (info.size_filename >= stored.size()) continue;
    AddToIndex(std::string_view(stored.data(), info.size_filename), (info.flag & kZipFlagUtf8Name) != 0,
               unzGetOffset64(archive));
  }
}

std::vector<std::string> ResourcePack::EntryNames() const {
  std::vector<std::string> names;
  names.reserve(index_.size());
  // Goes through slots_, not index_, so that hidden duplicates are left out. Slots lie in hash
  // order, hence the sort.
  for (std::uint32_t number : slots_) {
    if (number != 0) names.emplace_back(NameOf(index_[number - 1]));
  }
  std::sort(names.begin(), names.end());
  return names;
}

PackReadResult ResourcePack::Read(const std::string& wanted, void** data, std::uint32_t* size) {
  const IndexEntry* found = Find(wanted);
  if (found == nullptr) return PackReadResult::kMissing;
  unzFile archive = Archive(archive_);
  unz_file_info64 info;
  if (unzSetOffset64(archive, found->offset) != UNZ_OK ||
      unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return PackReadResult::kFailed;
  }
  // The sizes come from the archive: capped before anything is allocated.
  ZipEntryInfo entry = ToEntryInfo(info);
  // An entry cannot store more bytes than the archive file has, so a larger claim is refused along
  // with sizes above the cap.
  if (entry.uncompressedSize > kMaxFileDataSize || entry.compressedSize > kMaxFileDataSize ||
      entry.compressedSize > archiveSize_ || !PlausibleZipSizes(entry)) {
    return PackReadResult::kFailed;
  }
  std::size_t rawSize = static_cast<std::size_t>(entry.compressedSize);
  std::size_t outSize = static_cast<std::size_t>(entry.uncompressedSize);
  // malloc(0) may return null, which would pass for a failed allocation; an empty entry therefore
  // asks for one byte.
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
    // Both sides are resolved paths, so one archive named in two relative ways is still
    // recognized.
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
      // packPath is compared as given, without resolving, so it must already have the form that
      // path() returns.
      if (named && !EqualNoCase(pack->path(), packPath)) continue;
      void* data = nullptr;
      std::uint32_t length = 0;
      PackReadResult result = pack->Read(wanted, &data, &length);
      if (result == PackReadResult::kOk) {
        if (size != nullptr) *size = length;
        return data;
      }
      // An entry that exists but cannot be read ends the search; an older pack's entry of the same
      // name is not used in its place.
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

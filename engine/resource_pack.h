// Resource packs: zip archives, most with a password, searched after the local disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct PackDirectory;

inline constexpr std::size_t kPackPathSize = 256;
inline constexpr std::size_t kPackPasswordSize = 64;

enum class PackReadResult { kMissing, kFailed, kOk };

// One attached archive. Its directory is indexed when it is opened: the lower-cased entry
// name (backslash separators) of the first entry of each name, to its directory position.
class ResourcePack {
 public:
  // Opens the archive at the resolved path. Null when the archive cannot be opened or the
  // path or password does not fit its buffer.
  static std::unique_ptr<ResourcePack> Open(const char* path, const char* password);
  ~ResourcePack();
  ResourcePack(const ResourcePack&) = delete;
  ResourcePack& operator=(const ResourcePack&) = delete;

  const char* path() const { return path_; }
  // The names of the index, sorted.
  std::vector<std::string> EntryNames() const;
  // Reads the entry of that wanted name (already lower-cased) whole into a buffer from
  // std::malloc: kMissing when the pack has no such entry, kFailed when it cannot be read.
  PackReadResult Read(const std::string& wanted, void** data, std::uint32_t* size);

 private:
  ResourcePack() = default;
  void BuildIndex();
  bool IndexDirectory();
  void AddToIndex(std::string_view stored, bool utf8, std::uint64_t offset);
  void IndexByWalking();
  void HashIndex();

  // An entry of the index: its name within names_ and its directory position.
  struct IndexEntry {
    std::uint32_t nameAt;
    std::uint32_t nameLength;
    std::uint64_t offset;
  };
  std::string_view NameOf(const IndexEntry& e) const { return std::string_view(names_).substr(e.nameAt, e.nameLength); }
  const IndexEntry* Find(std::string_view wanted) const;

  char path_[kPackPathSize] = {};
  std::uint64_t archiveSize_ = 0;
  std::unique_ptr<PackDirectory> directory_;  // the central directory, read in one piece
  char password_[kPackPasswordSize] = {};
  // Every name in one buffer, the entries in directory order (the first of equal names
  // counts) and an open-addressing table of entry numbers + 1 by name: a few thousand entries
  // are indexed without an allocation each.
  std::string names_;
  std::vector<IndexEntry> index_;
  std::vector<std::uint32_t> slots_;
  void* archive_ = nullptr;  // the minizip handle
};

// Puts the archive at the front of the pack list. Null or empty password: none. 1 on
// success, 0 when the resolved path is already attached or the archive does not open.
int AttachPack(const char* path, const char* password);
// Closes every pack and wipes its password.
void DetachAllPacks();
// The content of the first pack entry of that name (either separator, any ASCII case);
// null or empty packPath searches every pack front to back, else only the pack of that path.
void* FindInPacks(const char* name, std::uint32_t* size, const char* packPath);

// The form pack entries are looked up by: '/' becomes '\' and ASCII capitals small letters,
// never inside a double-byte character. False when it does not fit MAX_PATH.
bool NormalizePackName(std::string_view name, std::string& out);

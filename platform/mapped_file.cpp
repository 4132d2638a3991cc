#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {
namespace {

// What tells a file from the one that stood at its path before.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedSeconds = 0;
  long modifiedNanoseconds = 0;

  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

struct Entry {
  Identity identity;
  std::weak_ptr<const MappedFile> mapping;
};

struct Cache {
  std::mutex lock;
  std::map<std::string, Entry> entries;  // by path; entries whose mapping went are dropped on the next lookup
};

// Never destroyed, so that a mapping asked for during exit still finds it.
Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

// Maps the whole file; null when it cannot. Non-blocking, so that a FIFO at the path does not
// wait for a writer; fstat then turns it away.
const unsigned char* Map(const std::string& path, std::size_t* size, Identity* identity) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* p = MAP_FAILED;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  close(fd);  // the mapping keeps the file
  if (p == MAP_FAILED) return nullptr;
  *size = static_cast<std::size_t>(st.st_size);
  *identity = IdentityOf(st);
  return static_cast<const unsigned char*>(p);
}

}  // namespace

MappedFile::~MappedFile() { munmap(const_cast<unsigned char*>(data_), size_); }

std::shared_ptr<const MappedFile> MapFileShared(const std::string& path) {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  std::erase_if(cache.entries, [](const auto& entry) { return entry.second.mapping.expired(); });
  struct stat st {};
  auto found = cache.entries.find(path);
  if (found != cache.entries.end() && stat(path.c_str(), &st) == 0 && IdentityOf(st) == found->second.identity) {
    if (auto mapping = found->second.mapping.lock()) return mapping;
  }
  std::size_t size = 0;
  Identity identity;
  const unsigned char* data = Map(path, &size, &identity);
  if (!data) {
    cache.entries.erase(path);
    return nullptr;
  }
  std::shared_ptr<const MappedFile> mapping(new MappedFile(data, size));
  cache.entries[path] = Entry{identity, mapping};
  return mapping;
}

std::size_t SharedMappingCount() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  return static_cast<std::size_t>(std::count_if(cache.entries.begin(), cache.entries.end(),
                                                [](const auto& entry) { return !entry.second.mapping.expired(); }));
}

}  // namespace platform

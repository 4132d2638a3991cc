// Whole files mapped read-only and shared: every user of one file reads the same pages, so
// a large file that many users touch counts once in the resident set.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class MappedFile {
 public:
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  friend std::shared_ptr<const MappedFile> MapFileShared(const std::string& path);
  MappedFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  const unsigned char* data_;
  std::size_t size_;
};

// The mapping of the file at path (a system path), shared with every other holder of it
// while the file is the one that was mapped; a file replaced or changed since is mapped anew.
// The mapping goes with its last holder. Null when the file is missing, not a regular file,
// empty or cannot be mapped. Thread-safe.
std::shared_ptr<const MappedFile> MapFileShared(const std::string& path);

// How many files are mapped now through MapFileShared.
std::size_t SharedMappingCount();

}  // namespace platform

// A file of the fuzz run's own for readers that take a path: created once with mkstemps
// (mode 0600, an unpredictable name) and removed when the run ends.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

inline std::string MakePrivateTempFile(const char* suffix) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/fuzz_XXXXXX" + suffix;
  int fd = mkstemps(pattern.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
  if (fd < 0) return {};
  close(fd);
  return pattern;
}

// The path for this run (empty when no file could be made); the same on every call.
inline const std::string& PrivateTempFile(const char* suffix) {
  static const std::string path = [suffix] {
    std::string made = MakePrivateTempFile(suffix);
    static std::string removeAtExit;
    removeAtExit = made;
    if (!made.empty()) std::atexit([] { unlink(removeAtExit.c_str()); });
    return made;
  }();
  return path;
}

// Replaces the file's content with the bytes.
inline bool WritePrivateTempFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

}  // namespace fuzz

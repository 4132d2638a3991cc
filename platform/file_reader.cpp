/*
 * Loads a whole regular file into a malloc buffer. The name is resolved, the file is opened and
 * then checked through its descriptor, and the size from fstat sets both the allocation and the
 * number of bytes read.
 */
#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/file_system.h"

namespace platform {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool ReadFully(int fd, unsigned char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before the size fstat reported, for example because it was
    // shortened meanwhile.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// On failure data is null and size is left unwritten.
FileReadResult ReadRegularFile(const char* name, std::uint32_t maxSize, void** data, std::uint32_t* size) {
  *data = nullptr;
  std::string path = OsPath(name);
  if (path.empty()) return FileReadResult::kNotOpened;
  // Non-blocking, so that opening a FIFO does not wait for a writer; fstat then turns it away.
  Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return FileReadResult::kNotOpened;
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileReadResult::kNotOpened;
  // Checked before allocating; it also ensures that the length fits the 32-bit size.
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxSize) return FileReadResult::kFailed;

  std::size_t length = static_cast<std::size_t>(st.st_size);
  // malloc(0) may return null, which would look like running out of memory.
  auto* buffer = static_cast<unsigned char*>(std::malloc(length == 0 ? 1 : length));
  if (buffer == nullptr) return FileReadResult::kFailed;
  if (!ReadFully(fd.get(), buffer, length)) {
    std::free(buffer);
    return FileReadResult::kFailed;
  }
  *data = buffer;
  *size = static_cast<std::uint32_t>(length);
  return FileReadResult::kOk;
}

}  // namespace platform

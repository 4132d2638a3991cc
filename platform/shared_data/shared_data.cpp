// Named blocks as POSIX shared memory. Only this module maps them; its users see handles.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "platform/shared_data/zds_interface.h"

namespace platform {
namespace {

constexpr std::int32_t kSlots = 32;

// A slot is free exactly when data is null. Known and Map both go by that, so size and fd mean
// nothing until data is set.
struct Mapping {
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  int fd = -1;  // kept for Read and Write
};

// pread and pwrite until size bytes are moved, the object ends or an error stops them.
template <typename Transfer, typename Byte>
std::uint32_t TransferAll(Transfer transfer, int fd, std::uint32_t offset, Byte* bytes, std::uint32_t size) {
  std::uint32_t done = 0;
  while (done < size) {
    // Each round carries on where the last one stopped: with offset 100 and 30 bytes done, the
    // next call works at object position 130 and at bytes + 30.
    ssize_t n = transfer(fd, bytes + done, size - done, static_cast<off_t>(offset) + done);
    // A signal that interrupted the call before anything moved is not an end, so the same range is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    // 0 from pread is the end of the object. An error stops here too, and the caller sees either
    // only as a short count.
    if (n <= 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return done;
}

// Callers check the name with IsValidBlockName first. It refuses '/', so the slash added here is
// the only one.
std::string ObjectName(const char* name) { return std::string("/") + name; }

// An object someone else could have written, or of a size no block has, is not opened: the
// answer is the error number that says why (0: trusted).
int Distrust(int fd, std::uint32_t* size) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return EACCES;
  if (!S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > static_cast<off_t>(kMaxBlockSize)) return EINVAL;
  *size = static_cast<std::uint32_t>(st.st_size);
  return 0;
}

class Store final : public SharedDataInterface {
 public:
  std::int32_t Create(const char* name, std::uint32_t size, std::uint32_t flags) override {
    if (!IsValidBlockName(name) || flags != 0 || size == 0 || size > kMaxBlockSize) return -1;
    std::string object = ObjectName(name);
    // O_EXCL makes a taken name fail here, so the shm_unlink further down can only remove the
    // object this call made.
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return -1;
    // The mode must not depend on the umask.
    bool ready = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
    // Mapping waits for ftruncate: a new object has length 0, and touching a mapped page past the
    // end raises SIGBUS.
    std::int32_t handle = ready ? Map(fd, size) : -1;
    if (handle < 0) {
      close(fd);
      shm_unlink(object.c_str());
    }
    return handle;
  }

  std::int32_t Open(const char* name) override {
    if (!IsValidBlockName(name)) {
      errno = EINVAL;
      return -1;
    }
    int fd = shm_open(ObjectName(name).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return -1;
    std::uint32_t size = 0;
    const int error = Distrust(fd, &size);
    std::int32_t handle = error == 0 ? Map(fd, size) : -1;
    if (handle < 0) {
      close(fd);
      if (error != 0) errno = error;
    }
    return handle;
  }

  std::uint32_t Size(std::int32_t handle) override {
    std::lock_guard<std::mutex> guard(lock_);
    return Known(handle) ? slots_[handle].size : 0;
  }

  std::uint8_t* Data(std::int32_t handle) override {
    std::lock_guard<std::mutex> guard(lock_);
    return Known(handle) ? slots_[handle].data : nullptr;
  }

  // Pointers that Data gave for this handle are invalid afterwards. The number must not be used
  // again either, since Map may give the freed slot to another block.
  void Close(std::int32_t handle) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!Known(handle)) return;
    munmap(slots_[handle].data, slots_[handle].size);
    close(slots_[handle].fd);
    slots_[handle] = Mapping{};
  }

  // The lock is held across the copy, so a Close on another thread cannot take the descriptor away.
  std::uint32_t Read(std::int32_t handle, std::uint32_t offset, void* out, std::uint32_t size) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!Known(handle) || out == nullptr) return 0;
    return TransferAll(pread, slots_[handle].fd, offset, static_cast<std::uint8_t*>(out), size);
  }

  std::uint32_t Write(std::int32_t handle, std::uint32_t offset, const void* in, std::uint32_t size) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!Known(handle) || in == nullptr) return 0;
    return TransferAll(pwrite, slots_[handle].fd, offset, static_cast<const std::uint8_t*>(in), size);
  }

  bool Remove(const char* name) override {
    return IsValidBlockName(name) && shm_unlink(ObjectName(name).c_str()) == 0;
  }

 private:
  bool Known(std::int32_t handle) const { return handle >= 0 && handle < kSlots && slots_[handle].data != nullptr; }

  std::int32_t Map(int fd, std::uint32_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return -1;
    std::lock_guard<std::mutex> guard(lock_);
    // Takes the lowest free slot, whose index is the handle. With all 32 in use the new mapping is
    // undone and -1 returned.
    for (std::int32_t i = 0; i < kSlots; ++i) {
      if (slots_[i].data == nullptr) {
        slots_[i] = Mapping{static_cast<std::uint8_t*>(p), size, fd};
        return i;
      }
    }
    munmap(p, size);
    return -1;
  }

  std::mutex lock_;
  Mapping slots_[kSlots];
};

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::SharedDataInterface* ZDSInterface() {
  static platform::Store store;
  return &store;
}

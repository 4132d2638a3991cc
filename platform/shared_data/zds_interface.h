// The shared-data module "Shared.dll": named data blocks that one process leaves for another
// (the launcher's launch record for the client). A block named N is the POSIX shared-memory
// object "/N", owned by the user and writable by nobody else. The module and its users
// compile this one header, so the order of the virtual operations is the interface.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr std::size_t kMaxBlockName = 200;
inline constexpr std::uint32_t kMaxBlockSize = 1u << 20;

// Letters, digits, '.', '_' and '-', 1 to 200 of them, not starting with '.'.
constexpr bool IsValidBlockName(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '.') return false;
  std::size_t n = 0;
  for (; name[n] != '\0'; ++n) {
    char c = name[n];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok || n >= kMaxBlockName) return false;
  }
  return true;
}

// Handles are small numbers; -1 means failure. Every operation may be called from any thread.
class SharedDataInterface {
 public:
  // 0: a new block of size bytes (1 to kMaxBlockSize, zero-filled, mode 0600); -1 when the
  // name is invalid or taken. flags must be 0.
  virtual std::int32_t Create(const char* name, std::uint32_t size, std::uint32_t flags) = 0;
  // 1: an existing block; -1 when there is none, or it belongs to another user, is writable by
  // group or others, is not a plain object, or its size is 0 or above kMaxBlockSize. errno then
  // says which: ENOENT none, EACCES another user's or writable by others, EINVAL the kind or
  // the size (an invalid name: EINVAL too).
  virtual std::int32_t Open(const char* name) = 0;
  // 2: the block's size, 0 for an unknown handle.
  virtual std::uint32_t Size(std::int32_t handle) = 0;
  // 3: the block's bytes (shared with every process that has it open), null for an unknown handle.
  virtual std::uint8_t* Data(std::int32_t handle) = 0;
  // 4: forgets the handle, unmaps the block and closes its descriptor; the block itself stays.
  virtual void Close(std::int32_t handle) = 0;
  // 5: removes the named block; handles open on it stay valid. False when there was none.
  virtual bool Remove(const char* name) = 0;
  // 6 and 7: copy up to size bytes between the block at offset and the buffer through the
  // handle's descriptor, not its mapping, so that a block its owner cut short after it was
  // opened gives a short count instead of a fault. Answer the bytes copied (0 for an unknown
  // handle).
  virtual std::uint32_t Read(std::int32_t handle, std::uint32_t offset, void* out, std::uint32_t size) = 0;
  virtual std::uint32_t Write(std::int32_t handle, std::uint32_t offset, const void* in, std::uint32_t size) = 0;

 protected:
  ~SharedDataInterface() = default;
};

}  // namespace platform

extern "C" {
// The module's one entry point: the process-wide interface (never null).
using ZDSInterfaceProc = platform::SharedDataInterface* (*)();
}

#include "room/shared_block.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>

#include "engine/runtime.h"
#include "platform/module.h"

namespace {

// Why the module would not open the block under the token (its error numbers).
struct Refusal {
  int error;
  const char* reason;
};
constexpr Refusal kRefusals[] = {
    {ENOENT, "there is no launch block under the token"},
    {EACCES, "the launch block is another user's or others may write it"},
    {EINVAL, "the launch block is no plain object of 1 to 1048576 bytes"},
};

// The launch data comes from outside: its refusals are logged, never shown in a box.
void LogRefusal(const char* reason) { EngineLog(LOG_INFO, "Can't read the launch data: %s!", reason); }

void LogOpenRefusal(int error) {
  for (const Refusal& r : kRefusals) {
    if (r.error == error) {
      LogRefusal(r.reason);
      return;
    }
  }
  EngineLog(LOG_INFO, "Can't read the launch data: the launch block can't be opened (%s)!", std::strerror(error));
}

}  // namespace

SharedBlock::~SharedBlock() {
  Unload();
  OPENSSL_cleanse(block_, sizeof block_);
}

int SharedBlock::Load(const char* path) {
  Unload();
  module_ = platform::LoadLibrary(path);
  if (module_ == nullptr) return 0;
  getter_ = reinterpret_cast<ZDSInterfaceProc>(platform::GetProcAddress(module_, "ZDSInterface"));
  iface_ = getter_ != nullptr ? getter_() : nullptr;
  if (iface_ == nullptr) {
    Unload();
    return 0;
  }
  return 1;
}

int SharedBlock::Unload() {
  if (module_ != nullptr) platform::FreeLibrary(module_);
  module_ = nullptr;
  getter_ = nullptr;
  iface_ = nullptr;
  return 1;
}

int SharedBlock::Read(const char* name) {
  if (iface_ == nullptr) return 0;
  // The token comes from the command line: it must be a block name before it is used as one.
  if (!platform::IsValidBlockName(name)) {
    LogRefusal("the launch token is no block name");
    return 0;
  }
  errno = 0;
  std::int32_t h = iface_->Open(name);
  if (h == -1) {
    LogOpenRefusal(errno);
    return 0;
  }
  return Transfer(h, true);
}

int SharedBlock::Write(const char* name) {
  if (iface_ == nullptr || !platform::IsValidBlockName(name)) return 0;
  std::int32_t h = iface_->Open(name);
  if (h == -1) h = iface_->Create(name, LaunchData::kSize, 0);
  if (h == -1) return 0;
  const std::uint32_t size = LaunchData::kSize;
  for (int i = 0; i < 4; ++i) block_[i] = static_cast<std::uint8_t>(size >> (8 * i));
  return Transfer(h, false);
}

// Through the descriptor, not the mapping: a block cut short by another process after its
// size was checked reads short here instead of ending the program with SIGBUS.
int SharedBlock::Transfer(std::int32_t h, bool read) {
  const std::uint32_t size = iface_->Size(h);
  bool fits = size == LaunchData::kSize;
  if (read && !fits) {
    EngineLog(LOG_INFO, "Can't read the launch data: the launch block holds %u bytes, not %u!", size,
              static_cast<unsigned>(LaunchData::kSize));
  } else if (read) {
    std::uint8_t copy[LaunchData::kSize];
    fits = iface_->Read(h, 0, copy, sizeof copy) == sizeof copy;
    if (fits) {
      std::memcpy(block_, copy, sizeof block_);
    } else {
      LogRefusal("the launch block was cut short while it was read");
    }
    OPENSSL_cleanse(copy, sizeof copy);
  }
  if (fits && !read) fits = iface_->Write(h, 0, block_, sizeof block_) == sizeof block_;
  iface_->Close(h);
  return fits ? 1 : 0;
}

int SharedBlock::CopyOut(LaunchData* out) const {
  DecodeLaunchData(block_, out);
  return 1;
}

int SharedBlock::CopyIn(const LaunchData* in) {
  EncodeLaunchData(*in, block_);
  return 1;
}

int SharedBlock::Clear() {
  OPENSSL_cleanse(block_, sizeof block_);
  return 1;
}

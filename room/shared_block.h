// The client's reader of the launch record in the shared-data module "Shared.dll".
#pragma once
#include <cstdint>

#include "platform/shared_data/zds_interface.h"
#include "platform/types.h"
#include "room/launch_data.h"

class SharedBlock {
 public:
  SharedBlock() = default;
  ~SharedBlock();
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  // Loads the module and takes its interface; 0 when the module, its ZDSInterface or the
  // interface is missing (nothing stays loaded then).
  int Load(const char* path);
  int Unload();
  // The named block into the copy: 0 for a name that is not a valid block name, no block (or
  // one the module refuses), or a block of another size than 660 bytes, with a LOG_INFO line
  // that says which. The block's handle is closed again.
  int Read(const char* name);
  // The copy into the named block, made when there is none; its first word becomes 660.
  int Write(const char* name);
  int CopyOut(LaunchData* out) const;
  int CopyIn(const LaunchData* in);
  int Clear();

 private:
  // h is open; copies one way or the other when its size is right, then closes it.
  int Transfer(std::int32_t h, bool read);

  platform::HMODULE module_ = nullptr;
  platform::SharedDataInterface* iface_ = nullptr;
  ZDSInterfaceProc getter_ = nullptr;
  std::uint8_t block_[LaunchData::kSize] = {};
};

// The launch record from any 660 bytes: every text comes out terminated within its field and
// never ends inside a double-byte character, and encoding it again gives the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/gbk.h"
#include "room/launch_data.h"

namespace {

template <std::size_t N>
void CheckText(const char (&field)[N]) {
  std::size_t length = strnlen(field, N);
  if (length >= N) std::abort();
  if (platform::gbk::CutAtBoundary(std::string_view(field, length), length) != length) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[LaunchData::kSize] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  LaunchData record;
  DecodeLaunchData(bytes, &record);
  CheckText(record.host);
  CheckText(record.port);
  CheckText(record.windowTitle);
  CheckText(record.roomName);
  std::uint8_t again[LaunchData::kSize];
  EncodeLaunchData(record, again);
  LaunchData decoded;
  DecodeLaunchData(again, &decoded);
  if (std::memcmp(&record, &decoded, sizeof record) != 0) std::abort();
  return 0;
}

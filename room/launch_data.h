// The launch record that the launcher leaves for the client under the launch token: 660 bytes,
// little-endian, at fixed offsets.
#pragma once
#include <cstddef>
#include <cstdint>

class SharedBlock;

struct LaunchData {
  static constexpr std::size_t kSize = 660;

  // The texts are zero-terminated within their fields; credential is a 32-byte block.
  std::uint32_t size = 0;
  char host[32] = {};
  char port[32] = {};
  std::uint32_t loginValue = 0;
  std::uint32_t userIdHigh = 0;
  std::uint32_t userIdLow = 0;
  char credential[32] = {};
  char windowTitle[128] = {};
  char roomName[128] = {};

  LaunchData() = default;
  LaunchData(const LaunchData&) = default;
  LaunchData& operator=(const LaunchData&) = default;
  // The login fields do not outlive the record.
  ~LaunchData();

  // Zeroes the whole record in a way the compiler cannot drop.
  void Wipe();
};

// The wire form. Each text is taken up to its terminator within its field, at most the field
// less one byte and never ending inside a double-byte character, and always terminated.
void DecodeLaunchData(const std::uint8_t (&bytes)[LaunchData::kSize], LaunchData* out);
// Bytes not carried by the record (4 to 7, 116 to 403) are written as zero.
void EncodeLaunchData(const LaunchData& in, std::uint8_t (&bytes)[LaunchData::kSize]);

// The frame's start-up read, in order: the launch token (word 1 of commandLine; fewer than two
// words: "错误 : 命令行数据不完整!"), the shared-data module two folders up, else in the
// program folder (neither: "错误 : 初始化动态数据失败!"), then the block under the token
// into out (a missing or wrong block fails with a LOG_INFO line naming the reason). The two
// warnings are at LOG_WARNING, so they open a box. The module stays loaded in shared.
bool ReadLaunchData(const char* commandLine, SharedBlock* shared, LaunchData* out);

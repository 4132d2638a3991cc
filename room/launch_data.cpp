/*
 * Converts the launch record between its fixed 660-byte layout and LaunchData, and fetches it at
 * start-up through the shared block. Decoding and encoding visit the fields in the same order and
 * pass each text through TakeText, so both directions cut and terminate alike. ReadLaunchData
 * stops at the first step that fails.
 */
#include "room/launch_data.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime.h"
#include "platform/gbk.h"
#include "room/bios.h"
#include "room/command_line.h"
#include "room/shared_block.h"

namespace {

// Host and port take 32 bytes each, so 8 + 64 gives 72. The two 128-byte texts from 404 end at
// 660, the record size.
constexpr std::int32_t kHostAt = 8;
constexpr std::int32_t kLoginValueAt = 72;
constexpr std::int32_t kWindowTitleAt = 404;

// The search stops at N, so an unterminated field is not read past its end. source and field must
// be different arrays, because field is cleared before the copy.
template <std::size_t N>
void TakeText(const char (&source)[N], char (&field)[N]) {
  const char* end = std::find(source, source + N, '\0');
  std::size_t length = platform::gbk::CutAtBoundary(std::string_view(source, end - source), N - 1);
  std::memset(field, 0, N);
  std::memcpy(field, source, length);
}

template <std::size_t N>
void ReadText(ibios& in, char (&field)[N]) {
  char raw[N];
  in.Read(raw, N);
  TakeText(raw, field);
}

// Goes through a cleared copy so that bytes left behind a terminator in the record do not reach
// the output.
template <std::size_t N>
void WriteText(obios& out, const char (&field)[N]) {
  char clean[N];
  TakeText(field, clean);
  out.Write(clean, N);
}

}  // namespace

LaunchData::~LaunchData() { Wipe(); }

// Every member is plain data, so the whole object representation is the record.
void LaunchData::Wipe() { OPENSSL_cleanse(this, sizeof *this); }

void DecodeLaunchData(const std::uint8_t (&bytes)[LaunchData::kSize], LaunchData* out) {
  ibios in(bytes, LaunchData::kSize);
  in >> out->size;
  in.Seek(kHostAt, 0);
  ReadText(in, out->host);
  ReadText(in, out->port);
  in.Seek(kLoginValueAt, 0) >> out->loginValue >> out->userIdHigh >> out->userIdLow;
  in.Read(out->credential, sizeof out->credential);
  in.Seek(kWindowTitleAt, 0);
  ReadText(in, out->windowTitle);
  ReadText(in, out->roomName);
}

void EncodeLaunchData(const LaunchData& in, std::uint8_t (&bytes)[LaunchData::kSize]) {
  std::memset(bytes, 0, LaunchData::kSize);
  obios out(bytes, LaunchData::kSize);
  out << in.size;
  out.Seek(kHostAt, 0);
  WriteText(out, in.host);
  WriteText(out, in.port);
  // No seek is needed here: host and port have just ended at 72, where the login value belongs.
  out << in.loginValue << in.userIdHigh << in.userIdLow;
  out.Write(in.credential, sizeof in.credential);
  out.Seek(kWindowTitleAt, 0);
  WriteText(out, in.windowTitle);
  WriteText(out, in.roomName);
}

bool ReadLaunchData(const char* commandLine, SharedBlock* shared, LaunchData* out) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.size() < 2) {
    EngineLog(LOG_WARNING, "错误 : 命令行数据不完整!");
    return false;
  }
  if (!shared->Load(MakePath("../../Shared.dll")) && !shared->Load(MakePath("Shared.dll"))) {
    EngineLog(LOG_WARNING, "错误 : 初始化动态数据失败!");
    return false;
  }
  if (!shared->Read(words[1].c_str())) return false;
  // Reached only when every step succeeded; on a false return out has not been written.
  shared->CopyOut(out);
  return true;
}

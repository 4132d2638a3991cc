/*
 * Prepares everything the crash signals need while the program is still healthy: the dump path,
 * built from the program's folder and the base name, and the texts to show. InstallCrashHandler
 * passes them to the platform layer, which does the handling.
 */
#include "room/crash_handler.h"

#include <cstring>

#include "engine/runtime.h"
#include "platform/crash_handler.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/module.h"

namespace {

constexpr char kCaption[] = "异常警告";
constexpr char kMessage[] = "程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[%d]";
constexpr char kNotInstalled[] = "The crash handler could not be installed.";

char g_baseName[MAX_PATH];

// The length of programFile's folder with its last separator; 0 when there is none. A '\'
// inside a double-byte character is not one.
std::size_t FolderLength(const char* programFile) {
  // For C:\game\room.exe the separators at 2 and 7 give 3, then 8.
  std::size_t length = 0;
  for (const char* p = programFile; *p != '\0'; p = platform::gbk::NextChar(p)) {
    if (*p == '\\' || *p == '/') length = static_cast<std::size_t>(p - programFile) + 1;
  }
  return length;
}

}  // namespace

bool MakeCrashDumpPath(const char* programFile, const char* baseName, char* out) {
  if (programFile == nullptr || baseName == nullptr || out == nullptr) return false;
  constexpr char kExtension[] = ".dmp";
  const std::size_t folder = FolderLength(programFile);
  const std::size_t name = std::strlen(baseName);
  // The extension's size, 5, includes its terminating zero: folder 8 and name 6 need 19 bytes.
  // Testing before the first copy keeps out unchanged on failure.
  if (folder == 0 || folder + name + sizeof kExtension > MAX_PATH) return false;
  std::memcpy(out, programFile, folder);
  // '.' and ' ' are never GBK trail bytes, so bytewise replacement keeps every character.
  for (std::size_t i = 0; i < name; ++i) {
    const char c = baseName[i];
    out[folder + i] = c == '.' ? '-' : c == ' ' ? '_' : c;
  }
  std::memcpy(out + folder + name, kExtension, sizeof kExtension);
  return true;
}

bool InstallCrashHandler(const char* baseName, bool showMessages) {
  if (baseName == nullptr) return false;
  // Leaves room for the terminator and never splits a double-byte character.
  const std::size_t kept = platform::gbk::CutAtBoundary(baseName, MAX_PATH - 1);
  std::memcpy(g_baseName, baseName, kept);
  g_baseName[kept] = '\0';

  char programFile[MAX_PATH];
  char dumpPath[MAX_PATH];
  // The order matters: each step uses what the one before filled in, and the first failure skips
  // the rest.
  const bool installed =
      platform::GetModuleFileName(platform::GetModuleHandle(nullptr), programFile, sizeof programFile) != 0 &&
      MakeCrashDumpPath(programFile, g_baseName, dumpPath) &&
      platform::InstallCrashSignals(dumpPath, kCaption, kMessage, programFile);
  if (!installed && showMessages) platform::MessageBox(nullptr, kNotInstalled, g_baseName, platform::MB_ICONHAND);
  return installed;
}

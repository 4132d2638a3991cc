/*
 * Holds the process-wide basics: the log, the module's folder, the work path, path resolution and
 * a random number generator. InitModuleRecord comes first, because it sets the module handle that
 * CreateLogger passes on and makes the program folder the work path, against which MakePath
 * resolves relative names. Until CreateLogger succeeds, EngineLog drops its messages. All of this
 * state is shared without a lock.
 */
#include "engine/runtime.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/logger.h"
#include "engine/runtime_state.h"
#include "platform/file_system.h"
#include "platform/gbk.h"
#include "platform/gbk.h"
#include "platform/module.h"

namespace engine_state {
HINSTANCE g_module = nullptr;
char g_programFolder[MAX_PATH] = {};
Logger* g_logger = nullptr;
}  // namespace engine_state

using namespace engine_state;

namespace {
char g_workPath[MAX_PATH] = {};
// MakePath returns this buffer for relative names, so its result lasts only until the next such
// call.
char g_makePathResult[MAX_PATH] = {};
std::uint32_t g_randomState = 0;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// On this system a name starting with '/' is absolute, as one with a drive letter is.
bool IsAbsolute(const char* name) { return (name[0] != '\0' && name[1] == ':') || name[0] == '/'; }

// Removes the last folder of base (which ends with sep). A base that is the root alone stays.
void PopFolder(std::string& base, char sep) {
  // With nothing left to remove, ".." is kept, and the path climbs from wherever it is later
  // applied.
  if (base.empty()) {
    base += "..";
    base += sep;
    return;
  }
  std::string stripped = base.substr(0, base.size() - 1);
  if (stripped.empty()) return;  // the root: ".." past it stays there
  std::size_t p = stripped.find_last_of("\\/");
  std::string last = p == std::string::npos ? stripped : stripped.substr(p + 1);
  // A folder that is itself ".." cannot be removed, so another is added: "..\" becomes "..\..\",
  // while "\a\b\" becomes "\a\".
  if (last == "..") {
    base += "..";
    base += sep;
  } else {
    base.resize(p == std::string::npos ? 0 : p + 1);
  }
}
}  // namespace

void SeedRandom(std::uint32_t state) { g_randomState = state; }

void EngineLog(int level, const char* format, ...) {
  Logger* logger = g_logger;
  if (logger == nullptr || format == nullptr) return;
  // The log takes at most 8191 characters; the byte after them tells whether the last
  // double-byte character is whole, so a cut never leaves half of one.
  constexpr std::size_t kMaxText = 8191;
  char text[kMaxText + 2];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  std::size_t length = static_cast<std::size_t>(n);
  if (length > kMaxText) {
    // vsnprintf returns the length the full text would have, which may exceed the buffer. For
    // 10000 the view is limited to the 8192 characters really written.
    std::string_view formatted(text, length < sizeof text - 1 ? length : sizeof text - 1);
    text[platform::gbk::CutAtBoundary(formatted, kMaxText)] = '\0';
  }
  logger->Write(level, text);
}

int CreateLogger(const char* baseName, std::uint32_t console, std::uint32_t timeStamped) {
  // A second call keeps the existing logger, ignores its arguments and reports success.
  if (g_logger != nullptr) return 1;
  auto* logger = new Logger();
  if (!logger->Init(g_module, baseName, timeStamped, console, 1)) {
    delete logger;
    return 0;
  }
  g_logger = logger;
  return 1;
}

int InitModuleRecord(HINSTANCE module) {
  g_module = module ? module : platform::GetModuleHandle(nullptr);
  char file[MAX_PATH] = {};
  if (platform::GetModuleFileName(g_module, file, sizeof file) == 0) return 0;
  // cut ends up just behind the last separator: "C:\game\run.exe" is shortened to "C:\game\".
  char* cut = file;
  for (char* p = file; *p; p = const_cast<char*>(platform::gbk::NextChar(p))) {
    if (IsSeparator(*p)) cut = p + 1;
  }
  *cut = '\0';
  std::memcpy(g_programFolder, file, sizeof g_programFolder);
  return SetWorkPath(nullptr);
}

HINSTANCE GetModuleInstance() { return g_module; }

const char* GetProgramFolder() { return g_programFolder; }

const char* GetWorkPath() { return g_workPath; }

int SetWorkPath(const char* dir) {
  if (dir == nullptr) {
    std::memcpy(g_workPath, g_programFolder, sizeof g_workPath);
    return 1;
  }
  if (*dir == '\0') {
    // An empty work path makes MakePath resolve relative names against no folder at all.
    std::memset(g_workPath, 0, sizeof g_workPath);
    return 1;
  }
  if (!IsAbsolute(dir)) return 0;
  std::string path = dir;
  while (!path.empty() && IsSeparator(path.back())) path.pop_back();
  // The 2 covers the separator added below and the terminator. "/" has lost its only character by
  // now, so it is tested as the root. On failure the old work path stays.
  if (path.size() + 2 > MAX_PATH || !platform::IsDirectory(path.empty() ? "/" : path.c_str())) return 0;
  // Drive paths keep the system's '\'; a path from this system keeps its '/'.
  char sep = dir[0] == '/' ? '/' : '\\';
  for (char& c : path) {
    if (IsSeparator(c)) c = sep;
  }
  path += sep;
  std::memcpy(g_workPath, path.c_str(), path.size() + 1);
  return 1;
}

const char* ResolvePath(const char* name, const char* base, char* out) {
  if (name == nullptr || out == nullptr) return nullptr;
  // An absolute name is returned as the same pointer and out stays untouched; MakePath relies on
  // this to tell the two cases apart.
  if (IsAbsolute(name)) return name;
  if (base == nullptr) base = "";

  char sep = (std::strchr(name, '\\') || std::strchr(base, '\\')) ? '\\' : '/';
  std::string drive;
  std::string folder = base;
  // The drive is set aside so that ".." cannot remove it.
  if (folder.size() >= 2 && folder[1] == ':') {
    drive = folder.substr(0, 2);
    folder.erase(0, 2);
  }
  if (!folder.empty() && !IsSeparator(folder.back())) folder += sep;

  const char* rest = name;
  // Only leading "." and ".." segments are resolved; the first ordinary folder ends the loop and
  // the rest is appended unchanged. With base "C:\game\bin\" and name "..\img\a.png", folder goes
  // from "\game\bin\" to "\game\" to "\game\img\", giving "C:\game\img\a.png".
  while (true) {
    const char* end = rest;
    while (*end && !IsSeparator(*end)) ++end;
    if (*end == '\0') break;
    std::string segment(rest, end);
    if (segment == "..") {
      PopFolder(folder, sep);
    } else if (segment == ".") {
    } else if (segment.empty()) {
      // An empty segment comes from a leading '\' and restarts at the drive's root: "\a.png" under
      // "C:\game\" gives "C:\a.png".
      folder.assign(1, sep);
      rest = end + 1;
      break;
    } else {
      folder += segment;
      folder += sep;
      rest = end + 1;
      break;
    }
    rest = end + 1;
  }

  std::string result = drive + folder + rest;
  for (char& c : result) {
    if (IsSeparator(c)) c = sep;
  }
  if (result.size() + 1 > MAX_PATH) return nullptr;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return out;
}

const char* MakePath(const char* name, char* out) {
  if (name == nullptr) return nullptr;
  char result[MAX_PATH];
  const char* resolved = ResolvePath(name, g_workPath, result);
  if (resolved == nullptr) return nullptr;
  if (resolved == name) {
    if (out != nullptr) {
      std::size_t length = std::strlen(name);
      if (length + 1 > MAX_PATH) return nullptr;
      std::memcpy(out, name, length + 1);
    }
    return name;
  }
  std::memcpy(g_makePathResult, result, sizeof result);
  // The whole array is copied, so out must have room for MAX_PATH bytes, however short the path.
  if (out != nullptr) std::memcpy(out, result, sizeof result);
  return g_makePathResult;
}

int RandomInt(int min, int max) {
  if (max < min) std::swap(min, max);
  g_randomState = g_randomState * 214013u + 2531011u;
  std::uint32_t r = (g_randomState >> 15) ^ g_randomState;
  // Unsigned arithmetic keeps wide ranges from overflowing: -2 to 3 gives 6, and the full int
  // range wraps to 0, handled below.
  std::uint32_t range = static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min) + 1u;
  std::uint32_t offset = range == 0 ? r : r % range;  // range 0: the whole int range
  return static_cast<int>(static_cast<std::uint32_t>(min) + offset);
}

float RandomFloat(float min, float max) {
  g_randomState = g_randomState * 214013u + 2531011u;
  constexpr float c = 1.0f / 65535.0f;
  // The upper 16 bits, 0 to 65535, are scaled to 0 to 1 with both ends included, so max itself can
  // come up, give or take rounding.
  return min + (max - min) * static_cast<float>(g_randomState >> 16) * c;
}

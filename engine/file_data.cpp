/*
 * Turns names into full paths, reads files from disk or packs, and steps through folder searches.
 * LoadFileData resolves a name, tries the disk and then passes the name to the packs, while
 * ReadWholeFile goes straight to the disk. Resolved paths, found names and the open search are
 * single shared objects, so a caller must copy a returned name before the next call that rewrites
 * it.
 */
#include "engine/file_data.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "platform/directory_search.h"
#include "platform/file_reader.h"

namespace {

char g_resolved[MAX_PATH] = {};
platform::DirectorySearch g_search;
char g_foundName[MAX_PATH] = {};

}  // namespace

// The name must not be null; an empty one counts as relative.
bool IsAbsoluteFileName(const char* name) {
  return name[0] == '\\' || name[0] == '/' || (name[0] != '\0' && name[1] == ':');
}

const char* ResolveFileName(const char* name) {
  if (name == nullptr) return nullptr;
  std::string result = IsAbsoluteFileName(name) ? std::string(name) : std::string(GetWorkPath()) + name;
  // A length equal to the buffer size is refused too, because the terminating zero needs the last
  // byte.
  if (result.size() >= sizeof g_resolved) return nullptr;
  // '/' is never a trail byte of a double-byte character, so it can be replaced byte by byte.
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  // The path was built in a separate string, so name may itself point into g_resolved.
  std::memcpy(g_resolved, result.c_str(), result.size() + 1);
  return g_resolved;
}

void* LoadFileData(const char* name, std::uint32_t* size, int localOnly) {
  if (name == nullptr || *name == '\0') return nullptr;
  const char* path = ResolveFileName(name);
  void* data = nullptr;
  std::uint32_t length = 0;
  // A name too long to resolve keeps this value, so a relative one can still be found in the
  // packs.
  platform::FileReadResult result = platform::FileReadResult::kNotOpened;
  if (path != nullptr) result = platform::ReadRegularFile(path, kMaxFileDataSize, &data, &length);
  if (result == platform::FileReadResult::kOk) {
    if (size != nullptr) *size = length;
    return data;
  }
  // A kFailed read ends here even for a relative name, rather than falling back to a pack entry of
  // the same name.
  if (result == platform::FileReadResult::kFailed || IsAbsoluteFileName(name)) {
    EngineLog(LOG_INFO, "Can't load '%s' from local disk.", name);
    return nullptr;
  }
  if (localOnly) {
    EngineLog(LOG_INFO, "Can't find '%s' from local disk.", name);
    return nullptr;
  }
  return FindInPacks(name, size, nullptr);
}

void* ReadWholeFile(const char* path, std::uint32_t* size) {
  if (path == nullptr) return nullptr;
  void* data = nullptr;
  std::uint32_t length = 0;
  if (platform::ReadRegularFile(path, kMaxFileDataSize, &data, &length) != platform::FileReadResult::kOk) {
    return nullptr;
  }
  if (size != nullptr) *size = length;
  return data;
}

void FreeFileData(void* data) { std::free(data); }

const char* FindFile(const char* pattern) {
  if (pattern != nullptr) {
    const char* resolved = ResolveFileName(pattern);
    // A pattern that cannot be opened also closes the search, so a following call with null
    // returns null.
    if (resolved == nullptr || !g_search.Open(resolved)) {
      g_search.Close();
      return nullptr;
    }
  } else if (!g_search.IsOpen()) {
    return nullptr;
  }
  std::string name;
  while (g_search.Next(name)) {
    // A name too long for the buffer is skipped, not cut short.
    if (name.size() < sizeof g_foundName) {
      std::memcpy(g_foundName, name.c_str(), name.size() + 1);
      return g_foundName;
    }
  }
  g_search.Close();
  return nullptr;
}

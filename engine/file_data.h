// The engine's file layer: every data file is read from the local disk first, then from the
// attached resource packs. Buffers come from std::malloc, hold exactly the file's bytes
// (no terminating zero) and are released with FreeFileData.
#pragma once
#include <cstdint>

// Files and pack entries larger than this are refused before anything is allocated.
inline constexpr std::uint32_t kMaxFileDataSize = 256u << 20;

// A name starting with a backslash or a slash, or with a colon as its second character, is
// used unchanged; any other is appended to the work directory. Slashes become backslashes.
// The result is one shared buffer that the next call overwrites; null when it does not fit
// MAX_PATH.
const char* ResolveFileName(const char* name);

// True for the names ResolveFileName uses unchanged.
bool IsAbsoluteFileName(const char* name);

// The whole file, from disk, else (relative names only, and not localOnly) from the packs.
// size may be null. Null on failure, with a log line.
void* LoadFileData(const char* name, std::uint32_t* size, int localOnly = 0);

// A file of the local disk by the caller's path unchanged; no packs, no log line.
void* ReadWholeFile(const char* path, std::uint32_t* size);

void FreeFileData(void* data);

// With a pattern, starts a new search in a folder ('*' and '?' in the last component);
// with null, continues it. The bare name of the next match that is not a directory, in a
// shared buffer, or null when none is left (the search is then closed).
const char* FindFile(const char* pattern);

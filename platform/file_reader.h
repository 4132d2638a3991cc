// Reading a whole file of the local disk.
#pragma once
#include <cstdint>

namespace platform {

enum class FileReadResult {
  kOk,
  kNotOpened,  // missing, not readable, a directory or any other file that is not regular
  kFailed,     // opened, but too large, out of memory or the read came up short
};

// Reads the file named (GBK, through OsPath) whole into a buffer from std::malloc that
// holds exactly its bytes (an empty file still gets a non-null buffer). The caller frees
// it with std::free. Files of more than maxSize bytes fail.
FileReadResult ReadRegularFile(const char* name, std::uint32_t maxSize, void** data, std::uint32_t* size);

}  // namespace platform

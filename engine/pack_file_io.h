// Pack files read the way attaching and reading them needs: the central directory in one
// piece, one read for the directory's end and one for the directory, instead of minizip's
// seek and read per entry; minizip then works over a file layer that serves every read inside
// those bytes from memory and every other read from the file.
#pragma once
#include <ioapi.h>

#include <cstdint>
#include <vector>

struct PackDirectory {
  std::uint64_t fileSize = 0;
  std::uint64_t start = 0;            // where the directory lies in the file
  std::uint64_t logicalStart = 0;     // the directory offset the end record gives
  std::uint32_t entries = 0;          // as the end record counts them
  std::uint32_t directorySize = 0;
  std::vector<std::uint8_t> bytes;    // from start to the end of the file
};

// Reads the directory and what follows it. False when the file cannot be read or holds no
// end record of a plain archive (ZIP64 archives among them).
bool ReadPackDirectory(const char* osPath, PackDirectory* out);

// Fills def with the layer; directory (kept by the caller for as long as the archive is open)
// may be null or empty, then nothing is served from memory.
void FillPackFileFunctions(zlib_filefunc64_def* def, const PackDirectory* directory);

// The movie header reader on any bytes: nothing may crash, and a header it accepts has its
// sides within bounds. The same bytes as a movie file go through a show's open and clock.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/show.h"

namespace {

const std::string& MoviePath() {
  static const std::string path = "/tmp/fuzz_swf_header_" + std::to_string(getpid()) + ".swf";
  return path;
}

bool WriteMovie(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(MoviePath().c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SwfHeader header{};
  const bool accepted = ReadSwfHeader(data, size, &header);
  if (accepted && (header.width < 0 || header.width > kMaxMovieSide || header.height < 0 ||
                   header.height > kMaxMovieSide)) {
    std::abort();
  }
  if (!WriteMovie(data, size)) return 0;
  Show show;
  show.Init(nullptr);
  // The show reads the same header from the file's first bytes.
  if (show.Open(MoviePath(), 64, 64, nullptr, 0, 0) != (accepted ? 1 : 0)) std::abort();
  show.GotoFrame(70000);
  show.Forward();
  show.Back();
  show.GetCurrentFrame();
  show.GetState();
  std::remove(MoviePath().c_str());
  return 0;
}

// The movie header reader on any bytes: nothing may crash, and a header it accepts has its
// sides within bounds. The same bytes as a movie file go through a show's open and clock.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/show.h"
#include "fuzz/private_temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SwfHeader header{};
  const bool accepted = ReadSwfHeader(data, size, &header);
  if (accepted && (header.width < 0 || header.width > kMaxMovieSide || header.height < 0 ||
                   header.height > kMaxMovieSide)) {
    std::abort();
  }
  const std::string& path = fuzz::PrivateTempFile(".swf");
  if (!fuzz::WritePrivateTempFile(path, data, size)) return 0;
  Show show;
  show.Init(nullptr);
  // The show reads the same header from the file's first bytes.
  if (show.Open(path, 64, 64, nullptr, 0, 0) != (accepted ? 1 : 0)) std::abort();
  show.GotoFrame(70000);
  show.Forward();
  show.Back();
  show.GetCurrentFrame();
  show.GetState();
  return 0;
}

// The PNG image reader on any bytes.
#include "fuzz/image_reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return CheckImageReader(ReadPNG, data, size);
}

/*
 * Builds an uncompressed 24-bit BMP in memory: a 54-byte header written field by field in
 * little-endian order, then the padded pixel rows.
 */
#include "tests/support/bmp_file.h"

namespace test_support {
namespace {
void PutLe(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

std::string SolidBmp(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15, and 15 + 3 = 18 masked
  // gives 16, so one zero byte ends each row.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(height);
  std::string s = "BM";
  PutLe(s, 54 + imageSize, 4);
  PutLe(s, 0, 4);
  PutLe(s, 54, 4);
  PutLe(s, 40, 4);
  PutLe(s, static_cast<std::uint32_t>(width), 4);
  PutLe(s, static_cast<std::uint32_t>(height), 4);
  PutLe(s, 1, 2);
  PutLe(s, 24, 2);
  PutLe(s, 0, 4);
  PutLe(s, imageSize, 4);
  PutLe(s, 2835, 4);
  PutLe(s, 2835, 4);
  PutLe(s, 0, 4);
  PutLe(s, 0, 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      s.push_back(static_cast<char>(b));
      s.push_back(static_cast<char>(g));
      s.push_back(static_cast<char>(r));
    }
    s.append(rowBytes - static_cast<std::uint32_t>(width) * 3, '\0');
  }
  return s;
}

}  // namespace test_support

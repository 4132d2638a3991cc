// Uncompressed 32-bit true-colour TGA.
#include <cstring>

#include "engine/image_formats.h"
#include "engine/image_scratch.h"

namespace {

constexpr std::uint32_t kHeaderSize = 18;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kTopDown = 0x20;  // descriptor bit 5: the first row is the top one

}  // namespace

Surface* ReadTGA(const void* data, std::uint32_t size) {
  if (data == nullptr || size < kHeaderSize) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes[2] != kTrueColour || bytes[16] != 32) return nullptr;
  const int width = bytes[12] | (bytes[13] << 8);
  const int height = bytes[14] | (bytes[15] << 8);
  const std::uint32_t pixelBytes = ImageBufferSize(width, height);
  // At least 18 bytes are present here, so the subtraction cannot wrap. Bytes after the pixels are
  // accepted.
  if (pixelBytes == 0 || pixelBytes > size - kHeaderSize) return nullptr;
  // The lease lasts until the function returns, after SurfaceFromRows has read the buffer;
  // releasing it earlier would let another reader overwrite the rows.
  ScratchLease buffer(pixelBytes);
  if (buffer.get() == nullptr) return nullptr;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const bool topDown = (bytes[17] & kTopDown) != 0;
  const std::uint8_t* row = bytes + kHeaderSize;
  for (int y = 0; y < height; ++y, row += rowBytes) {
    // The buffer ends up top-down either way: in a bottom-up file 4 rows high, row 0 goes to 3 and
    // row 3 goes to 0.
    const int target = topDown ? y : height - 1 - y;
    std::memcpy(buffer.get() + target * rowBytes, row, rowBytes);
  }
  return SurfaceFromRows(buffer.get(), width, height);
}

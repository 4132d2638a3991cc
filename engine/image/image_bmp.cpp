// Windows bitmaps of 24 and 32 bits per pixel, bottom-up or top-down.
#include <cstdlib>
#include <memory>

#include "engine/image/image_formats.h"
#include "engine/image/image_surface.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

std::uint32_t ReadU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Width and height are signed in the file: a stored 0xFFFFFFFE reads as -2, and a negative height
// marks a top-down bitmap.
std::int32_t ReadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32(p)); }

}  // namespace

Surface* ReadBMP(const void* data, std::uint32_t size) {
  if (data == nullptr || size < kFileHeaderSize + kInfoHeaderSize) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
  const std::uint32_t offset = ReadU32(bytes + 10);
  const std::uint8_t* info = bytes + kFileHeaderSize;
  // Both sides are widened to 64 bits, so neither the absolute value of a height of -2147483648
  // nor the pitch product below can overflow.
  const std::int64_t width = ReadI32(info + 4);
  const std::int64_t height = ReadI32(info + 8);
  const int bitCount = info[14] | (info[15] << 8);
  const std::uint32_t imageSize = ReadU32(info + 20);
  // The offset is compared first, so the unsigned subtraction cannot wrap. The stored image size
  // must equal what follows the offset exactly; one trailing byte is enough to refuse the file.
  if (offset > size || size - offset != imageSize || (bitCount != 24 && bitCount != 32)) return nullptr;
  const std::int64_t rows = std::llabs(height);
  if (ImageBufferSize(width, rows) == 0) return nullptr;
  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 gives 3
  // words, so 12 bytes.
  const std::int64_t pitch = (bitCount * width + 31) / 32 * 4;
  if (pitch * rows > std::int64_t{size} - offset) return nullptr;
  std::unique_ptr<Surface> surface(NewImageSurface(static_cast<int>(width), static_cast<int>(rows)));
  if (!surface) return nullptr;
  // A positive height is a bottom-up file; the rows are turned while they are copied.
  surface->LoadPixels(bytes + offset, static_cast<int>(pitch), static_cast<int>(width), static_cast<int>(rows),
                      bitCount, height > 0);
  return surface.release();
}

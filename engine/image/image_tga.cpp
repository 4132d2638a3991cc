// Uncompressed 32-bit true-colour TGA.
#include <memory>

#include "engine/image/image_formats.h"
#include "engine/image/image_surface.h"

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
  if (pixelBytes == 0 || pixelBytes > size - kHeaderSize) return nullptr;
  std::unique_ptr<Surface> surface(NewImageSurface(width, height));
  if (!surface) return nullptr;
  // Pixels as stored (B, G, R, A); without bit 5 the file is bottom-up.
  surface->LoadPixels(bytes + kHeaderSize, width * 4, width, height, 32, (bytes[17] & kTopDown) == 0);
  return surface.release();
}

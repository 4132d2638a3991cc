// PNG through libpng: every colour type turned into 8-bit B, G, R, A rows. libpng's working
// memory, its zlib stream's included, comes from the shared decode buffer.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "engine/image/image_formats.h"
#include "engine/image/image_scratch.h"
#include "engine/image/image_surface.h"

namespace {

constexpr std::uint32_t kSignatureSize = 8;

struct PngSource {
  const std::uint8_t* data;
  std::uint32_t size;
  std::uint32_t position;
};

// libpng's read callback: the next bytes of the data, or libpng's error past its end.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->position) png_error(png, "read past the end of the data");
  std::memcpy(out, source->data + source->position, length);
  source->position += static_cast<std::uint32_t>(length);
}

png_voidp ArenaAllocate(png_structp png, png_alloc_size_t size) {
  return static_cast<ScratchArena*>(png_get_mem_ptr(png))->Allocate(size);
}

void ArenaFree(png_structp png, png_voidp memory) { static_cast<ScratchArena*>(png_get_mem_ptr(png))->Free(memory); }

// Turns every colour type and depth into 8-bit samples with alpha, in B, G, R, A order.
void SetTransformations(png_structp png, png_infop info) {
  const int colourType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if ((colourType & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// Decodes into a new surface. libpng's errors jump back into this frame, which holds only
// plain data (the surface by a plain pointer), so the jump passes no destructor.
Surface* DecodePng(PngSource* source, ScratchArena* arena) {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, arena, ArenaAllocate,
                                             ArenaFree);
  if (png == nullptr) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  Surface* volatile surface = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete surface;
    return nullptr;
  }
  png_set_read_fn(png, source, ReadFromMemory);
  png_read_info(png, info);
  if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
      ImageBufferSize(png_get_image_width(png, info), png_get_image_height(png, info)) != 0) {
    SetTransformations(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Every transformation must have ended in four bytes per pixel.
    if (ImageBufferSize(width, height) != 0 && png_get_rowbytes(png, info) == png_size_t{width} * 4) {
      surface = NewDecodeSurface(static_cast<int>(width), static_cast<int>(height));
    }
  }
  if (surface == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  for (int y = 0; y < surface->GetHeight(); ++y) {
    png_read_row(png, reinterpret_cast<png_bytep>(surface->GetPixels() + y * surface->GetStride()), nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return surface;
}

}  // namespace

Surface* ReadPNG(const void* data, std::uint32_t size) {
  if (data == nullptr || size < kSignatureSize) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (png_sig_cmp(bytes, 0, kSignatureSize) != 0) return nullptr;
  PngSource source{bytes, size, 0};
  ScratchArena arena;
  return arena.Ready() ? DecodePng(&source, &arena) : nullptr;
}

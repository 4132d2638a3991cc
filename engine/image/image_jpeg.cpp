// JPEG through libjpeg: colour and grey images as opaque B, G, R, A rows. libjpeg takes its
// working memory from its own manager, which cannot be given the shared decode buffer.
// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "engine/image/image_formats.h"
#include "engine/image/image_surface.h"

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's error exit: its message through the output routine, then back to the reader.
void JumpBack(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Colour spaces that libjpeg turns into B, G, R, A itself; the bytes are those of its RGB
// output with each pixel reordered and made opaque.
bool DecodesToBgra(J_COLOR_SPACE space) { return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB; }

// Any other output: one sample gives grey, three or more give R, G, B from the first three.
void ConvertRow(const JSAMPLE* in, int components, int width, std::uint8_t* out) {
  auto* pixel = reinterpret_cast<ARGB*>(out);
  for (int x = 0; x < width; ++x, in += components) {
    pixel[x] = components == 1 ? 0xFF000000u + in[0] * 0x010101u
                               : 0xFF000000u + in[0] * 0x10000u + in[1] * 0x100u + in[2];
  }
}

// Decodes into a new surface. libjpeg's errors jump back into this frame, which holds only
// plain data (the surface by a plain pointer), so the jump passes no destructor.
Surface* DecodeJpeg(const std::uint8_t* data, std::uint32_t size) {
  jpeg_decompress_struct cinfo{};
  JpegError error;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpBack;
  Surface* volatile surface = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    delete surface;
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  const bool direct = DecodesToBgra(cinfo.jpeg_color_space);
  if (direct) cinfo.out_color_space = JCS_EXT_BGRA;
  if (ImageBufferSize(cinfo.image_width, cinfo.image_height) != 0) {
    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    if (ImageBufferSize(cinfo.output_width, cinfo.output_height) != 0 && (direct || components == 1 || components >= 3)) {
      surface = NewDecodeSurface(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    }
  }
  if (surface == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  JSAMPARRAY sample = direct ? nullptr
                             : (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                          cinfo.output_width * cinfo.output_components, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    auto* row = reinterpret_cast<std::uint8_t*>(surface->GetPixels() + cinfo.output_scanline * surface->GetStride());
    if (direct) {
      JSAMPROW target = row;
      jpeg_read_scanlines(&cinfo, &target, 1);
    } else {
      jpeg_read_scanlines(&cinfo, sample, 1);
      ConvertRow(sample[0], cinfo.output_components, static_cast<int>(cinfo.output_width), row);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return surface;
}

}  // namespace

Surface* ReadJPEG(const void* data, std::uint32_t size) {
  if (data == nullptr || size == 0) return nullptr;
  return DecodeJpeg(static_cast<const std::uint8_t*>(data), size);
}

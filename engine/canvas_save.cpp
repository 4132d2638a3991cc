// Canvas::SaveImage: the picture (not the larger buffer behind it) written as BMP, PNG, JPEG,
// TGA or the engine's own format.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include <memory>
#include <new>
#include <vector>

#include "engine/canvas.h"
#include "engine/image/image_formats.h"
#include "platform/file_system.h"

namespace {

constexpr int kJpegQuality = 80;
constexpr std::uint32_t kPixelsPerMetre = 3780;

void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  PutU16(p, v & 0xFFFF);
  PutU16(p + 2, v >> 16);
}

const std::uint8_t* Row(const Surface& s, int y) {
  return reinterpret_cast<const std::uint8_t*>(s.GetPixels() + static_cast<std::size_t>(y) * s.GetStride());
}

bool WriteRows(const Surface& s, std::FILE* file) {
  const std::size_t bytes = static_cast<std::size_t>(s.GetWidth()) * 4;
  for (int y = 0; y < s.GetHeight(); ++y) {
    if (std::fwrite(Row(s, y), 1, bytes, file) != bytes) return false;
  }
  return true;
}

// 54-byte header, 32 bits, no compression, negative height: rows top-down.
bool WriteBmp(const Surface& s, std::FILE* file) {
  const std::uint32_t imageSize =
      static_cast<std::uint32_t>(s.GetWidth()) * 4 * static_cast<std::uint32_t>(s.GetHeight());
  std::uint8_t h[54] = {'B', 'M'};
  PutU32(h + 2, 54 + imageSize);
  PutU32(h + 10, 54);
  PutU32(h + 14, 40);
  PutU32(h + 18, static_cast<std::uint32_t>(s.GetWidth()));
  PutU32(h + 22, static_cast<std::uint32_t>(-s.GetHeight()));
  PutU16(h + 26, 1);
  PutU16(h + 28, 32);
  PutU32(h + 34, imageSize);
  PutU32(h + 38, kPixelsPerMetre);
  PutU32(h + 42, kPixelsPerMetre);
  return std::fwrite(h, 1, sizeof h, file) == sizeof h && WriteRows(s, file);
}

// Uncompressed true colour, 32 bits, descriptor 0x28: top-left origin, 8 alpha bits.
bool WriteTga(const Surface& s, std::FILE* file) {
  std::uint8_t h[18] = {0, 0, 2};
  PutU16(h + 12, static_cast<std::uint32_t>(s.GetWidth()));
  PutU16(h + 14, static_cast<std::uint32_t>(s.GetHeight()));
  h[16] = 32;
  h[17] = 0x28;
  return std::fwrite(h, 1, sizeof h, file) == sizeof h && WriteRows(s, file);
}

// 8-bit samples with alpha in B, G, R, A order. libpng's errors jump back here; the frame
// holds only plain data.
bool WritePng(const Surface& s, std::FILE* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.GetWidth()), static_cast<png_uint_32>(s.GetHeight()), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < s.GetHeight(); ++y) png_write_row(png, const_cast<png_bytep>(Row(s, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// From R, G, B rows at quality 80; rgb holds one row. libjpeg's errors jump back here.
bool EncodeJpeg(const Surface& s, std::FILE* file, std::uint8_t* rgb) {
  jpeg_compress_struct cinfo{};
  JpegError error{};
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(s.GetWidth());
  cinfo.image_height = static_cast<JDIMENSION>(s.GetHeight());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < s.GetHeight(); ++y) {
    const std::uint8_t* p = Row(s, y);
    for (int x = 0; x < s.GetWidth(); ++x, p += 4) {
      rgb[3 * x] = p[2];
      rgb[3 * x + 1] = p[1];
      rgb[3 * x + 2] = p[0];
    }
    JSAMPROW row = rgb;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

bool WriteJpeg(const Surface& s, std::FILE* file) {
  std::unique_ptr<std::uint8_t[]> rgb(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(s.GetWidth()) * 3]);
  return rgb && EncodeJpeg(s, file, rgb.get());
}

bool WriteZgf(const Surface& s, std::FILE* file) { return WriteZGF(&s, file, ZGF_ZLIB); }

using Writer = bool (*)(const Surface&, std::FILE*);

Writer WriterFor(std::uint8_t format) {
  switch (format) {
    case IMGFMT_BMP: return WriteBmp;
    case IMGFMT_PNG: return WritePng;
    case IMGFMT_JPG: return WriteJpeg;
    case IMGFMT_TGA: return WriteTga;
    default: return WriteZgf;
  }
}

// The picture's w x h pixels in a surface of exactly that size: the buffer may be larger, and
// the engine's own format records the stride that its reader expects for the size.
std::unique_ptr<Surface> PictureCopy(const Surface& buffer, int w, int h) {
  auto copy = std::make_unique<Surface>(w, h, 0);
  CopyPixels(copy->GetPixels(), copy->GetPitch(), 0, 0, buffer.GetPixels(), buffer.GetPitch(), 0, 0, w, h);
  return copy;
}

}  // namespace

int Canvas::SaveImage(const char* file, std::uint8_t format) const {
  if (file == nullptr || !backBuffer_ || IsRectEmpty(full_)) return 0;
  std::unique_ptr<Surface> copy;
  const Surface* picture = backBuffer_.get();
  if (picture->GetWidth() != full_.right || picture->GetHeight() != full_.bottom) {
    try {
      copy = PictureCopy(*picture, full_.right, full_.bottom);
    } catch (...) {
      return 0;
    }
    picture = copy.get();
  }
  std::FILE* out = std::fopen(platform::OsPath(file).c_str(), "wb");
  if (out == nullptr) return 0;
  const bool written = WriterFor(format)(*picture, out);
  return std::fclose(out) == 0 && written ? 1 : 0;
}

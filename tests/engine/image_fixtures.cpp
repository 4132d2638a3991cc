/*
 * Builds image files in memory from a function that gives the colour of each pixel, so a test
 * knows what a reader should return. BMP and TGA are laid out by hand with the little-endian
 * writers, ZGF goes through the engine's own writer and a temporary file, and PNG and JPEG go
 * through libpng and libjpeg, fed by helpers that turn a row of ARGB pixels into samples. For
 * lossy JPEG a reference decoder supplies the expected samples instead. The builders share no
 * state: each call sets up and releases its own library objects.
 */
#include "tests/engine/image_fixtures.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

#include "engine/image/image_formats.h"

namespace image_fixtures {

// Gives the four channels different slopes, so swapped channels or axes show up: (3, 2) is
// 0x723C3C5A. Channels stay within 8 bits up to x = 11 and y = 8. Beyond that they spill into the
// next one, which does no harm where file and expectation both use this function.
ARGB Pattern(int x, int y) {
  return (static_cast<ARGB>(0x40 + x * 16 + y) << 24) | (static_cast<ARGB>(x * 20) << 16) |
         (static_cast<ARGB>(y * 30) << 8) | static_cast<ARGB>(0x55 + x + y);
}

ARGB OpaquePattern(int x, int y) { return Pattern(x, y) | 0xFF000000u; }

// Writes the low 16 bits, low byte first, over existing bytes; the buffer must already reach at +
// 1.
void PutU16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}

// A negative height makes a top-down file with -height rows. The pixel function still gets y = 0
// for the top row in both layouts.
Bytes MakeBmp(int bitCount, int width, int height, const PixelFn& pixel) {
  const int rows = height < 0 ? -height : height;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes for 15 used.
  const std::size_t pitch = (static_cast<std::size_t>(bitCount) * width + 31) / 32 * 4;
  const std::size_t palette = bitCount == 8 ? 1024 : 0;
  const std::size_t offset = 54 + palette;
  // Zero-filled, so header fields not set below, such as the compression, and the row padding are
  // 0.
  Bytes b(offset + pitch * rows, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, static_cast<std::uint32_t>(b.size()));
  PutU32(b, 10, static_cast<std::uint32_t>(offset));
  PutU32(b, 14, 40);
  PutU32(b, 18, static_cast<std::uint32_t>(width));
  PutU32(b, 22, static_cast<std::uint32_t>(height));
  PutU16(b, 26, 1);
  PutU16(b, 28, static_cast<std::uint32_t>(bitCount));
  PutU32(b, 34, static_cast<std::uint32_t>(pitch * rows));
  // A grey ramp in which entry i has the level i, so an 8-bit pixel's index is also its grey
  // value.
  for (std::size_t i = 0; i < palette / 4; ++i) PutU32(b, 54 + i * 4, static_cast<std::uint32_t>(i * 0x010101));
  for (int y = 0; y < rows; ++y) {
    // A positive height stores the bottom row first: of 3 rows, y = 0 goes to file row 2.
    const int fileRow = height > 0 ? rows - 1 - y : y;
    std::uint8_t* row = b.data() + offset + fileRow * pitch;
    for (int x = 0; x < width; ++x) {
      const ARGB c = pixel(x, y);
      if (bitCount == 8) {
        row[x] = static_cast<std::uint8_t>(c >> 8);
      } else {
        // On a little-endian machine an ARGB value lies in memory as blue, green, red, alpha, the
        // order BMP uses. At 24 bits the copy stops before alpha.
        std::memcpy(row + x * (bitCount / 8), &c, bitCount / 8);
      }
    }
  }
  return b;
}

// Returns empty bytes if the temporary file cannot be made, the writer fails or the read comes up
// short.
Bytes MakeZgf(const Surface& surface, std::uint8_t compression) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return {};
  Bytes bytes;
  if (WriteZGF(&surface, file, compression)) {
    // The position after writing is the file's length, so it must be taken before the rewind.
    bytes.resize(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
  }
  std::fclose(file);
  return bytes;
}

Bytes MakeTga(int width, int height, bool topDown, int alphaBits, const PixelFn& pixel) {
  Bytes b(18 + static_cast<std::size_t>(width) * height * 4, 0);
  b[2] = 2;
  PutU16(b, 12, static_cast<std::uint32_t>(width));
  PutU16(b, 14, static_cast<std::uint32_t>(height));
  b[16] = 32;
  // Bit 0x20 marks the top row as first; the low bits hold the number of alpha bits. Top-down with
  // 8 alpha bits gives 0x28.
  b[17] = static_cast<std::uint8_t>((topDown ? 0x20 : 0) | alphaBits);
  for (int y = 0; y < height; ++y) {
    const int fileRow = topDown ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const ARGB c = pixel(x, y);
      std::memcpy(b.data() + 18 + (static_cast<std::size_t>(fileRow) * width + x) * 4, &c, 4);
    }
  }
  return b;
}

namespace {

// libpng calls this for each piece of output; the io pointer is the Bytes object handed to
// png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// One row of samples for the given colour type and depth, packed as PNG stores them.
Bytes PngRow(int width, int y, const PngLayout& layout, const PixelFn& pixel) {
  const int channels = layout.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : layout.colourType == PNG_COLOR_TYPE_RGB     ? 3
                       : layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
  std::vector<std::uint32_t> samples;
  for (int x = 0; x < width; ++x) {
    const ARGB c = pixel(x, y);
    const std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF, a = c >> 24;
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
      // The index is the top four bits of green, cut further for small depths so that it stays
      // inside the palette: 0x78 gives 7 at depth 4 and 1 at depth 2.
      samples.push_back((g >> 4) >> (layout.bitDepth < 4 ? 4 - layout.bitDepth : 0));
    } else if (channels >= 3) {
      samples.insert(samples.end(), {r, g, b});
      if (channels == 4) samples.push_back(a);
    } else {
      samples.push_back(layout.bitDepth < 8 ? g >> (8 - layout.bitDepth) : g);
      if (channels == 2) samples.push_back(a);
    }
  }
  Bytes row;
  if (layout.bitDepth == 16) {
    // PNG stores 16-bit samples high byte first. The value goes into the high byte and 0x33 into
    // the low one, so dropping the low byte gives the value back.
    for (std::uint32_t s : samples) row.insert(row.end(), {static_cast<std::uint8_t>(s), 0x33});
  } else if (layout.bitDepth == 8) {
    for (std::uint32_t s : samples) row.push_back(static_cast<std::uint8_t>(s));
  } else {
    row.assign((samples.size() * layout.bitDepth + 7) / 8, 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const std::size_t bit = i * layout.bitDepth;
      // The leftmost pixel takes the highest bits. At depth 2 the second sample starts at bit 2
      // and is shifted left by 8 - 2 - 2 = 4. The OR relies on the row starting as zeros.
      row[bit / 8] |= static_cast<std::uint8_t>(samples[i] << (8 - layout.bitDepth - bit % 8));
    }
  }
  return row;
}

}  // namespace

Bytes MakePng(int width, int height, const PngLayout& layout, const PixelFn& pixel) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point; it is turned into an exception, so the
  // caller does not get a half-written file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the fixture");
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[16];
    const int entries = layout.bitDepth < 4 ? 1 << layout.bitDepth : 16;
    for (int i = 0; i < entries; ++i) {
      palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(i * 16 + 1), static_cast<png_byte>(i * 16 + 2)};
    }
    png_set_PLTE(png, info, palette, entries);
  }
  if (layout.transparentIndex0) {
    png_byte alpha = 0;
    // One alpha value covers entry 0; palette entries without a value stay opaque.
    png_set_tRNS(png, info, &alpha, 1, nullptr);
  }
  // Writes the header chunks, so size, palette and transparency have to be set before this call.
  png_write_info(png, info);
  // png_write_image wants pointers to all rows at once and passes over them several times when
  // interlacing, so the rows must live until it returns.
  std::vector<Bytes> rows;
  for (int y = 0; y < height; ++y) rows.push_back(PngRow(width, y, layout, pixel));
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

// Samples of one row for the given number of components: grey from green, R, G, B, or all four.
void JpegRow(int width, int y, int components, const PixelFn& pixel, Bytes& row) {
  for (int x = 0; x < width; ++x) {
    const ARGB c = pixel(x, y);
    // With four components alpha travels as the fourth sample; with three it is left out.
    const std::uint8_t samples[4] = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)};
    if (components == 1) {
      row[x] = samples[1];
    } else {
      std::memcpy(row.data() + x * components, samples, components);
    }
  }
}

Bytes EncodeJpeg(int width, int height, int components, J_COLOR_SPACE space, const PixelFn& pixel) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error;
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and may replace it as the output grows. Pointer and size are
  // final after jpeg_finish_compress, and the caller has to free the buffer.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // Picks the file's colour space from in_color_space, so that must be set first. It also resets
  // the quality tables, so the quality comes after it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  Bytes row(static_cast<std::size_t>(width) * components);
  // jpeg_write_scanlines advances next_scanline, which both ends the loop and tells JpegRow which
  // y to produce.
  while (cinfo.next_scanline < cinfo.image_height) {
    JpegRow(width, static_cast<int>(cinfo.next_scanline), components, pixel, row);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

Bytes MakeJpeg(int width, int height, bool grey, const PixelFn& pixel) {
  return grey ? EncodeJpeg(width, height, 1, JCS_GRAYSCALE, pixel) : EncodeJpeg(width, height, 3, JCS_RGB, pixel);
}

Bytes MakeCmykJpeg(int width, int height, const PixelFn& pixel) {
  return EncodeJpeg(width, height, 4, JCS_CMYK, pixel);
}

// Sets no output colour space, so libjpeg chooses by the file: one component for grey, three for
// RGB and four for CMYK. Rows are returned tightly packed.
std::vector<std::uint8_t> DecodeJpegReference(const Bytes& jpeg, int* width, int* height, int* components) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // The output size and component count read below are valid once this call has been made.
  jpeg_start_decompress(&cinfo);
  *width = static_cast<int>(cinfo.output_width);
  *height = static_cast<int>(cinfo.output_height);
  *components = cinfo.output_components;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(*width) * *height * *components);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.data() + static_cast<std::size_t>(cinfo.output_scanline) * *width * *components;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

// The stride counts pixels and can exceed the width; x and y must lie inside the surface.
ARGB At(const Surface& s, int x, int y) { return s.GetPixels()[y * s.GetStride() + x]; }

}  // namespace image_fixtures

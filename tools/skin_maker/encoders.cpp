/*
 * Turns pictures, sound samples and movie settings into complete file images held in memory. PNG
 * and ZGF go through their libraries, which write into a byte buffer or a memory stream, and give
 * an empty result on failure. BMP, WAV and SWF are laid out here byte by byte through PutU16 and
 * PutU32, with sizes worked out before the data follow, so a change to a header must also change
 * its size sums. No state is kept between calls.
 */
#include "tools/skin_maker/encoders.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/image/image_formats.h"
#include "engine/surface.h"

namespace skin {
namespace {

// The io pointer is the Bytes that WritePng registers; each block libpng hands over is appended,
// so the file grows in order.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing is buffered here, but a null flush would make libpng use its own, which takes the io
// pointer for a FILE.
void PngFlush(png_structp) {}

// Rows of B, G, R, A bytes, as the engine's surfaces and PNG's BGR order with alpha hold them.
std::vector<png_byte> BgraRows(const Raster& r) {
  std::vector<png_byte> rows(static_cast<std::size_t>(r.width()) * r.height() * 4);
  std::size_t i = 0;
  for (Color c : r.pixels()) {
    // Lowest byte first: 0xFF102030 becomes 30 20 10 FF.
    rows[i++] = static_cast<png_byte>(c);
    rows[i++] = static_cast<png_byte>(c >> 8);
    rows[i++] = static_cast<png_byte>(c >> 16);
    rows[i++] = static_cast<png_byte>(c >> 24);
  }
  return rows;
}

}  // namespace

// Low byte first; bits above the sixteenth are dropped, which PutU32 and negative samples rely on.
void PutU16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// The libpng calls, apart from any C++ object, since an error leaves by long jump.
static bool WritePng(png_structp png, png_infop info, Bytes* out, int width, int height, png_bytepp rows) {
  // A libpng error jumps back to here with a nonzero value, so this must come before the calls
  // that can fail.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, PngWrite, PngFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  // PNG stores red first; without this swap red and blue would change places.
  png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

Bytes EncodePng(const Raster& r) {
  std::vector<png_byte> rows = BgraRows(r);
  std::vector<png_bytep> rowPointers(static_cast<std::size_t>(r.height()));
  // The pointers refer into rows, so both vectors must live until WritePng returns.
  for (int y = 0; y < r.height(); ++y) rowPointers[y] = rows.data() + static_cast<std::size_t>(y) * r.width() * 4;
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  const bool written = info != nullptr && WritePng(png, info, &out, r.width(), r.height(), rowPointers.data());
  png_destroy_write_struct(&png, &info);
  // An error may come after some bytes were appended; a cut-off file is never returned.
  if (!written) out.clear();
  return out;
}

Bytes EncodeZgf(const Raster& r) {
  Surface surface(r.width(), r.height(), 0);
  for (int y = 0; y < r.height(); ++y) {
    // Rows are placed by the surface's own stride, not by the picture's width.
    for (int x = 0; x < r.width(); ++x) surface.GetPixels()[y * surface.GetStride() + x] = r.At(x, y);
  }
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  if (file == nullptr) return Bytes();
  const bool written = WriteZGF(&surface, file, ZGF_ZLIB);
  // Closing flushes the stream and settles buffer and size, so they are read only afterwards. The
  // buffer belongs to the caller and is freed even when writing failed.
  const bool closed = std::fclose(file) == 0;
  Bytes out;
  if (written && closed) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes EncodeBmp24(const Raster& r) {
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes and a pitch of 16.
  const std::uint32_t pitch = (static_cast<std::uint32_t>(r.width()) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = pitch * static_cast<std::uint32_t>(r.height());
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // pixels.
  PutU32(out, 54 + imageSize);
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(r.width()));
  // A positive height declares the rows bottom-up, which the loop below must match.
  PutU32(out, static_cast<std::uint32_t>(r.height()));
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);
  PutU32(out, imageSize);
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  for (int y = r.height() - 1; y >= 0; --y) {
    for (int x = 0; x < r.width(); ++x) {
      const Color c = r.At(x, y);
      out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(static_cast<std::uint8_t>(c >> 8));
      out.push_back(static_cast<std::uint8_t>(c >> 16));
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(r.width()) * 3; pad < pitch; ++pad) out.push_back(0);
  }
  return out;
}

Bytes EncodeWav(const std::vector<std::int16_t>& samples, int rate) {
  const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  Bytes out;
  for (char ch : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<std::uint8_t>(ch));
  // The RIFF size leaves out its own 8 bytes: 100 samples make 200 data bytes, a size of 236 and a
  // file of 244.
  PutU32(out, 36 + dataSize);
  for (char ch : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<std::uint8_t>(ch));
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, static_cast<std::uint32_t>(rate));
  PutU32(out, static_cast<std::uint32_t>(rate) * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  for (char ch : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(ch));
  PutU32(out, dataSize);
  for (std::int16_t s : samples) PutU16(out, static_cast<std::uint16_t>(s));
  return out;
}

// Sizes must stay within 1638 pixels, since 1638 * 20 = 32760 still fits a signed 16-bit field.
Bytes EncodeEmptySwf(int width, int height, int frameRate, int frames) {
  // The frame rectangle in twips: 5 bits of field size, then four signed fields of 16 bits.
  const std::uint32_t fields[4] = {0, static_cast<std::uint32_t>(width * 20), 0,
                                   static_cast<std::uint32_t>(height * 20)};
  std::vector<bool> bits;
  auto push = [&bits](std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
  };
  push(16, 5);
  for (std::uint32_t f : fields) push(f, 16);
  // 5 + 4 * 16 = 69 bits round up to 9 bytes; the last 3 bits stay zero.
  Bytes rect((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) rect[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  }
  Bytes body(rect);
  // The rate is 8.8 fixed point: 12 frames a second is stored as 00 0C.
  PutU16(body, static_cast<std::uint32_t>(frameRate) << 8);
  PutU16(body, static_cast<std::uint32_t>(frames));
  // A tag holds its code above a 6-bit length.
  for (int i = 0; i < frames; ++i) PutU16(body, 1 << 6);  // ShowFrame, no payload
  PutU16(body, 0);                                       // End
  Bytes out = {'F', 'W', 'S', 6};
  // The length counts the 8 header bytes too: one frame gives 9 + 2 + 2 + 2 + 2 = 17 body bytes
  // and a length of 25.
  PutU32(out, static_cast<std::uint32_t>(8 + body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace skin

// The engine's own format, BMP and TGA, from fixtures made here; hostile headers refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/image/image_formats.h"
#include "tests/engine/image_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using image_fixtures::At;
using image_fixtures::Bytes;
using image_fixtures::MakeBmp;
using image_fixtures::MakeTga;
using image_fixtures::MakeZgf;
using image_fixtures::OpaquePattern;
using image_fixtures::Pattern;
using image_fixtures::PutU32;

using Reader = Surface* (*)(const void*, std::uint32_t);

// One change to a good file: the little-endian value of `bytes` bytes at `at`.
struct Edit {
  // Offset from the start of the file. Edited does not check it, so at + bytes has to stay within
  // the file.
  std::size_t at;
  int bytes;
  std::uint32_t value;
};

struct HostileCase {
  const char* name;
  std::vector<Edit> edits;
};

// Works on its own copy, so one good file serves a whole table of cases. Bytes go in low first:
// {12, 2, 0xFF04} puts 04 at offset 12 and FF at 13.
Bytes Edited(Bytes b, const std::vector<Edit>& edits) {
  for (const Edit& e : edits) {
    for (int i = 0; i < e.bytes; ++i) b[e.at + i] = static_cast<std::uint8_t>(e.value >> (8 * i));
  }
  return b;
}

// Takes ownership of the surface a reader hands back. A refusal arrives as an empty pointer, so
// tests can compare the result with nullptr.
std::unique_ptr<Surface> Read(Reader reader, const Bytes& bytes) {
  return std::unique_ptr<Surface>(reader(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
}

// The null and size checks come first because the loop dereferences s and relies on its size. A
// failing ASSERT leaves only this function, at the first wrong pixel; the calling test runs on.
void ExpectPixels(const Surface* s, int width, int height, const image_fixtures::PixelFn& pixel) {
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetWidth(), width);
  ASSERT_EQ(s->GetHeight(), height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) ASSERT_EQ(At(*s, x, y), pixel(x, y)) << "at " << x << "," << y;
  }
}

std::unique_ptr<Surface> PatternSurface(int width, int height) {
  auto s = std::make_unique<Surface>(width, height, 0x7E7E7E7E);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by the stride, counted in pixels, which can exceed the width; stepping by
    // the width would put later rows in the wrong place.
    for (int x = 0; x < width; ++x) s->GetPixels()[y * s->GetStride() + x] = Pattern(x, y);
  }
  return s;
}

TEST(ImageZgf, WrittenAndReadBackWithEveryCompression) {
  const auto patterned = PatternSurface(5, 3);
  const Surface& original = *patterned;
  // A braced list needs a single element type, so 0 and 7 are spelled out to match ZGF_ZLIB.
  for (std::uint8_t compression : {ZGF_ZLIB, std::uint8_t{0}, std::uint8_t{7}}) {
    SCOPED_TRACE(static_cast<int>(compression));
    const Bytes bytes = MakeZgf(original, compression);
    ASSERT_GT(bytes.size(), kZgfHeaderSize);
    // The hex escape ends at Z, which is no hex digit, so the literal starts with the single byte
    // 0x89.
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89ZGF", 4), 0);
    auto read = Read(ReadZGF, bytes);
    ExpectPixels(read.get(), 5, 3, Pattern);
    // The whole buffer travels, the padding columns included.
    EXPECT_EQ(std::memcmp(read->GetPixels(), original.GetPixels(), 3 * original.GetPitch()), 0);
  }
  test_support::TempDir dir;
  ASSERT_TRUE(WriteZGF(&original, dir.File("shot.zgf").c_str(), ZGF_ZLIB));
  const std::string file = dir.Read("shot.zgf");
  auto fromFile = Read(ReadZGF, Bytes(file.begin(), file.end()));
  ExpectPixels(fromFile.get(), 5, 3, Pattern);
}

// Builds the header alone. The payload argument is merely the size it states; the caller appends
// the bytes, or leaves some out to get a file that claims more than it holds.
Bytes ZgfHeader(std::uint32_t width, std::uint32_t height, std::uint8_t compression, std::uint32_t payload) {
  Bytes b(kZgfHeaderSize, 0);
  std::memcpy(b.data(), "\x89ZGF", 4);
  PutU32(b, 4, kZgfVersion);
  PutU32(b, 8, 1);
  PutU32(b, 16, kZgfHeaderSize);
  PutU32(b, 20, width);
  PutU32(b, 24, height);
  // The pitch is in bytes: a width of 2 has a stride of 8 pixels, which gives 32.
  PutU32(b, 28, SurfaceStride(static_cast<int>(width)) * 4);
  b[32] = 4;
  b[33] = 32;
  b[34] = compression;
  PutU32(b, 36, payload);
  return b;
}

TEST(ImageZgf, PayloadRules) {
  // No pixels: a transparent black surface of the stated size.
  Bytes none = ZgfHeader(6, 2, ZGF_NO_PIXELS, 1);
  // A non-zero byte, which would show in the surface if it were taken for pixel data.
  none.push_back(0xAB);
  ExpectPixels(Read(ReadZGF, none).get(), 6, 2, [](int, int) { return 0u; });
  // A short raw payload leaves the rest transparent; one larger than the buffer is refused.
  Bytes shortRaw = ZgfHeader(2, 2, 0, 8);
  shortRaw.insert(shortRaw.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  // Eight bytes fill the first two pixels of row 0, low byte first: 1, 2, 3, 4 becomes 0x04030201.
  ExpectPixels(Read(ReadZGF, shortRaw).get(), 2, 2,
               [](int x, int y) { return y == 0 && x == 0 ? 0x04030201u : y == 0 && x == 1 ? 0x08070605u : 0u; });
  // Two rows of 8 pixels at 4 bytes make 64. The refused file both states and holds 68 bytes, so
  // missing data cannot be the cause; exactly 64 is still accepted.
  const std::uint32_t room = 2 * 8 * 4;
  Bytes longRaw = ZgfHeader(2, 2, 0, room + 4);
  longRaw.resize(longRaw.size() + room + 4, 0x11);
  EXPECT_EQ(Read(ReadZGF, longRaw), nullptr);
  Bytes fullRaw = ZgfHeader(2, 2, 0, room);
  fullRaw.resize(fullRaw.size() + room, 0x11);
  EXPECT_NE(Read(ReadZGF, fullRaw), nullptr);
}

TEST(ImageZgf, ShortStreamKeepsTransparentTailTruncatedStreamFails) {
  const auto tall = PatternSurface(4, 6);
  const auto small = PatternSurface(4, 2);
  // A complete stream of two rows in a file that declares six.
  Bytes twoRows = MakeZgf(*small, ZGF_ZLIB);
  PutU32(twoRows, 24, 6);
  ExpectPixels(Read(ReadZGF, twoRows).get(), 4, 6, [](int x, int y) { return y < 2 ? Pattern(x, y) : 0u; });
  // The same stream cut short, and one with a damaged byte.
  Bytes full = MakeZgf(*tall, ZGF_ZLIB);
  Bytes cut(full.begin(), full.end() - 6);
  // The stated size shrinks with the data. Otherwise the header would claim more than the file
  // holds, and the refusal would say nothing about the cut stream.
  PutU32(cut, 36, static_cast<std::uint32_t>(cut.size() - kZgfHeaderSize));
  EXPECT_EQ(Read(ReadZGF, cut), nullptr);
  Bytes damaged = full;
  // The first payload byte belongs to the zlib header, so the stream is wrong from its start.
  damaged[kZgfHeaderSize] ^= 0xFF;
  EXPECT_EQ(Read(ReadZGF, damaged), nullptr);
  // More pixels than the surface holds.
  Bytes tooMany = full;
  // The stream still inflates to six rows, while the header now makes room for two.
  PutU32(tooMany, 24, 2);
  EXPECT_EQ(Read(ReadZGF, tooMany), nullptr);
}

TEST(ImageZgf, HostileHeadersRefused) {
  const Bytes good = ZgfHeader(4, 4, ZGF_NO_PIXELS, 0);
  // Some cases need two edits to reach the check they are after: the huge width raises the pitch
  // too, or it would be refused as "width over pitch" is, where a pitch of 3 cannot hold 4 pixels.
  const HostileCase cases[] = {
      {"magic", {{0, 1, 0x88}}},
      {"version", {{4, 4, 0x020004B9}}},
      {"format word", {{8, 4, 2}}},
      {"header size", {{16, 4, 44}}},
      {"zero width", {{20, 4, 0}}},
      {"zero height", {{24, 4, 0}}},
      {"width over pitch", {{28, 4, 3}}},
      {"payload past the end", {{36, 4, 2}}},
      {"huge width", {{20, 4, 0x7FFFFFFF}, {28, 4, 0xFFFFFFFF}}},
      {"negative height", {{24, 4, 0xFFFFFFFF}}},
      {"absurd area", {{20, 4, 16384}, {24, 4, 16384}, {28, 4, 0xFFFFFFFF}}},
  };
  // The edits start from a file proven readable, so a refusal in the loop comes from the edit. The
  // extra byte is needed because a file that ends with its header is refused.
  Bytes oneMore = good;
  oneMore.push_back(0);
  ASSERT_NE(Read(ReadZGF, oneMore), nullptr);
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(ReadZGF, Edited(oneMore, c.edits)), nullptr);
  }
  EXPECT_EQ(Read(ReadZGF, good), nullptr) << "exactly 48 bytes";
  EXPECT_EQ(ReadZGF(nullptr, 100), nullptr);
}

// A small file may claim a huge image: past 4 Mi pixels nothing is made of it.
TEST(ImageZgf, ImagesOfAtMostFourMebipixels) {
  // The limit is on the product and is inclusive: 2048 x 2048 and 16384 x 256 are both 4194304
  // pixels and pass, while one more column or row fails.
  struct Case {
    std::uint32_t width, height;
    bool taken;
  } const cases[] = {
      {2048, 2048, true}, {16384, 256, true}, {2049, 2048, false}, {16384, 257, false}, {8000, 8000, false},
  };
  for (const Case& c : cases) {
    Bytes file = ZgfHeader(c.width, c.height, ZGF_NO_PIXELS, 0);
    file.push_back(0);
    std::unique_ptr<Surface> s = Read(ReadZGF, file);
    EXPECT_EQ(s != nullptr, c.taken) << c.width << " x " << c.height;
  }
}

TEST(ImageBmp, BottomUpAndTopDownIn24And32Bits) {
  for (int bits : {24, 32}) {
    for (int height : {3, -3}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, height " << height);
      // A 24-bit file stores no alpha, so its pixels are expected opaque.
      const auto& expected = bits == 24 ? OpaquePattern : Pattern;
      const Bytes bytes = MakeBmp(bits, 5, height, expected);
      const Bytes before = bytes;
      ExpectPixels(Read(ReadBMP, bytes).get(), 5, 3, expected);
      // The rows are turned while copying: the same memory decodes the same way again.
      EXPECT_EQ(bytes, before);
      ExpectPixels(Read(ReadBMP, bytes).get(), 5, 3, expected);
    }
  }
}

TEST(ImageBmp, RefusedFiles) {
  const Bytes good = MakeBmp(24, 3, 2, OpaquePattern);
  ASSERT_NE(Read(ReadBMP, good), nullptr);
  EXPECT_EQ(Read(ReadBMP, MakeBmp(8, 4, 2, OpaquePattern)), nullptr) << "8-bit palette image";
  // The good file has rows of 9 bytes padded to 12, so 24 in total, which the stated 20
  // contradicts. 0xFFFFFFFD is -3 as a signed width, and 0x80000000 is the one height whose sign
  // cannot be turned in 32 bits.
  const HostileCase cases[] = {
      {"signature", {{0, 1, 'b'}}},
      {"offset past the end", {{10, 4, 0xFFFFFFF0}}},
      {"image size mismatch", {{34, 4, 20}}},
      {"16 bits", {{28, 2, 16}}},
      {"zero width", {{18, 4, 0}}},
      {"zero height", {{22, 4, 0}}},
      {"width past the data", {{18, 4, 1000}}},
      {"negative width", {{18, 4, 0xFFFFFFFD}}},
      {"lowest height", {{22, 4, 0x80000000}}},
      {"absurd size", {{18, 4, 0x7FFFFFFF}}},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(ReadBMP, Edited(good, c.edits)), nullptr);
  }
  // Headers cut short: nothing is read past the data.
  for (std::size_t size = 0; size < 54; ++size) {
    // A fresh vector of just this size lets a memory checker notice a read beyond the cut.
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(ReadBMP(cut.data(), static_cast<std::uint32_t>(size)), nullptr);
  }
}

TEST(ImageTga, RowOrderAndAlpha) {
  for (bool topDown : {false, true}) {
    for (int alphaBits : {8, 0}) {
      SCOPED_TRACE(testing::Message() << "top-down " << topDown << ", alpha bits " << alphaBits);
      // Pixels come as stored whatever the descriptor says about alpha.
      ExpectPixels(Read(ReadTGA, MakeTga(4, 3, topDown, alphaBits, Pattern)).get(), 4, 3, Pattern);
    }
  }
}

TEST(ImageTga, RefusedFiles) {
  const Bytes good = MakeTga(4, 3, true, 8, Pattern);
  // The width 0xFF04 keeps the good file's 4 in its low byte, so a reader has to use both bytes to
  // refuse it.
  const HostileCase cases[] = {
      {"run-length type", {{2, 1, 10}}},
      {"24-bit depth", {{16, 1, 24}}},
      {"zero width", {{12, 2, 0}}},
      {"height past the data", {{14, 2, 200}}},
      {"width past the data", {{12, 2, 0xFF04}}},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(ReadTGA, Edited(good, c.edits)), nullptr);
  }
  Bytes cut(good.begin(), good.end() - 1);
  EXPECT_EQ(Read(ReadTGA, cut), nullptr);
  // One byte less than the 18-byte TGA header, although the memory behind it is longer.
  EXPECT_EQ(ReadTGA(good.data(), 17), nullptr);
}

}  // namespace

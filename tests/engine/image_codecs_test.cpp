// PNG and JPEG written here through libpng and libjpeg, read back by the engine's readers.
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/image/image_formats.h"
#include "tests/engine/image_fixtures.h"

namespace {

using image_fixtures::At;
using image_fixtures::Bytes;
using image_fixtures::MakeJpeg;
using image_fixtures::MakePng;
using image_fixtures::OpaquePattern;
using image_fixtures::Pattern;
using image_fixtures::PngLayout;

// Takes ownership of the surface the reader returns; a refused file gives an empty pointer that
// compares equal to nullptr.
std::unique_ptr<Surface> Read(Surface* (*reader)(const void*, std::uint32_t), const Bytes& bytes) {
  return std::unique_ptr<Surface>(reader(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
}

// Multiplying by 0x010101 copies v into red, green and blue, so 0x55 gives 0x555555. v must not
// exceed 0xFF, or it would run into the alpha bits.
ARGB Grey(std::uint32_t v, std::uint32_t alpha = 0xFF) { return (alpha << 24) | v * 0x010101u; }

TEST(ImagePng, EveryColourTypeAsBgra) {
  struct Case {
    const char* name;
    PngLayout layout;
    // Works out the pixel the reader should give from the same Pattern the file was made from,
    // keeping just the bits that survive the format. For 2-bit grey, a green of 0x78 keeps its top
    // two bits, 1, and times 0x55 that is 0x55; 3 widens to 0xFF.
    image_fixtures::PixelFn expected;
  } const cases[] = {
      {"RGBA", {PNG_COLOR_TYPE_RGB_ALPHA}, Pattern},
      {"RGB comes out opaque", {PNG_COLOR_TYPE_RGB}, OpaquePattern},
      {"16-bit RGBA stripped to 8", {PNG_COLOR_TYPE_RGB_ALPHA, 16}, Pattern},
      {"grey with alpha as grey RGB", {PNG_COLOR_TYPE_GRAY_ALPHA},
       [](int x, int y) { return Grey((Pattern(x, y) >> 8) & 0xFF, Pattern(x, y) >> 24); }},
      {"8-bit grey", {PNG_COLOR_TYPE_GRAY}, [](int x, int y) { return Grey((Pattern(x, y) >> 8) & 0xFF); }},
      {"2-bit grey widened", {PNG_COLOR_TYPE_GRAY, 2},
       [](int x, int y) { return Grey(((Pattern(x, y) >> 14) & 3) * 0x55); }},
      {"4-bit palette", {PNG_COLOR_TYPE_PALETTE, 4},
       [](int x, int y) {
         // The fixture uses the top four bits of green as palette index. At y = 4 green is 120
         // (0x78), so the index is 7 and the colour is 0xFF707172.
         const ARGB i = (Pattern(x, y) >> 12) & 0xF;
         return 0xFF000000u | (i * 16) << 16 | (i * 16 + 1) << 8 | (i * 16 + 2);
       }},
      {"palette with a transparent entry", {PNG_COLOR_TYPE_PALETTE, 8, false, true},
       [](int x, int y) {
         const ARGB i = (Pattern(x, y) >> 12) & 0xF;
         // Entry 0 loses its opacity but keeps its colour, so it reads back as 0x00000102 and not
         // as zero.
         return (i == 0 ? 0u : 0xFF000000u) | (i * 16) << 16 | (i * 16 + 1) << 8 | (i * 16 + 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An odd width makes the packed rows end inside a byte: 7 pixels take 14 bits at depth 2 and
    // 28 bits at depth 4.
    auto s = Read(ReadPNG, MakePng(7, 5, c.layout, Pattern));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetWidth(), 7);
    ASSERT_EQ(s->GetHeight(), 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) ASSERT_EQ(At(*s, x, y), c.expected(x, y)) << "at " << x << "," << y;
    }
  }
}

TEST(ImagePng, RefusedAndBrokenFiles) {
  EXPECT_EQ(Read(ReadPNG, MakePng(8, 8, {PNG_COLOR_TYPE_RGB, 8, true}, Pattern)), nullptr) << "interlaced";
  const Bytes good = MakePng(40, 30, {PNG_COLOR_TYPE_RGB_ALPHA}, Pattern);
  Bytes badSignature = good;
  badSignature[1] = 'p';
  EXPECT_EQ(Read(ReadPNG, badSignature), nullptr);
  // Cut inside the pixel data: libpng's error comes back from the middle of the rows.
  for (std::size_t keep : {std::size_t{8}, std::size_t{20}, std::size_t{33}, good.size() / 2, good.size() - 13}) {
    // 8 bytes are the signature alone, 20 end inside the IHDR chunk and 33 right after it.
    // Dropping 13 bytes removes the 12-byte IEND chunk and the last checksum byte of the pixel
    // data.
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_EQ(Read(ReadPNG, cut), nullptr) << keep;
  }
  Bytes damaged = good;
  // XOR with a non-zero value is sure to change the byte, here inside the compressed pixel data,
  // so the chunk's checksum no longer matches.
  damaged[good.size() / 2] ^= 0x5A;
  EXPECT_EQ(Read(ReadPNG, damaged), nullptr);
  // A header claiming an absurd size (with a matching checksum) is refused before any row.
  Bytes huge = MakePng(1, 1, {PNG_COLOR_TYPE_RGB_ALPHA}, Pattern);
  // Width lies at bytes 16 to 19 and height at 20 to 23, high byte first; 0x40 in the third byte
  // makes 0x00004000.
  for (int i = 0; i < 4; ++i) huge[16 + i] = huge[20 + i] = i == 2 ? 0x40 : 0;  // 16384 x 16384
  // The checksum covers the 4-byte chunk type and the 13 header bytes, 17 in all from offset 12,
  // and is stored at offset 29. Left stale, it would get the file refused for the checksum and the
  // size limit would go untested.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  EXPECT_EQ(Read(ReadPNG, huge), nullptr);
  // Nothing of a failed decode stays behind: the next image reads normally.
  auto next = Read(ReadPNG, good);
  ASSERT_NE(next, nullptr);
  // The last pixel, which shows that the rows came through to the end.
  EXPECT_EQ(At(*next, 39, 29), Pattern(39, 29));
}

// A few kilobytes of PNG can hold a picture of any size: past 4 Mi pixels it is refused.
TEST(ImagePng, ImagesOfAtMostFourMebipixels) {
  const auto black = [](int, int) -> ARGB { return 0xFF000000; };
  // 2048 x 2048 is exactly 4194304 pixels and still allowed; one more column is too many.
  const Bytes largest = MakePng(2048, 2048, {PNG_COLOR_TYPE_GRAY}, black);
  const Bytes tooLarge = MakePng(2049, 2048, {PNG_COLOR_TYPE_GRAY}, black);
  // Shows that the refused file is small, so it is the pixel count and not the file size that
  // matters.
  ASSERT_LT(tooLarge.size(), 20000u);
  EXPECT_NE(Read(ReadPNG, largest), nullptr);
  EXPECT_EQ(Read(ReadPNG, tooLarge), nullptr);
}

TEST(ImageJpeg, ColourMatchesLibjpegRgbOutput) {
  const Bytes jpeg = MakeJpeg(37, 21, false, OpaquePattern);
  int width = 0, height = 0, components = 0;
  // JPEG is lossy, so the expected colours come from libjpeg's own decoding of the same bytes and
  // not from the pattern.
  const std::vector<std::uint8_t> rgb = image_fixtures::DecodeJpegReference(jpeg, &width, &height, &components);
  // The step of 3 bytes per pixel below depends on this count.
  ASSERT_EQ(components, 3);
  auto s = Read(ReadJPEG, jpeg);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetWidth(), 37);
  ASSERT_EQ(s->GetHeight(), 21);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      ASSERT_EQ(At(*s, x, y), 0xFF000000u + p[0] * 0x10000u + p[1] * 0x100u + p[2]) << x << "," << y;
    }
  }
}

TEST(ImageJpeg, CmykTakesTheFirstThreeSamplesAsRgb) {
  // The fixture stores red, green, blue and alpha as the four components. The reader is expected
  // to copy the first three unconverted and drop the fourth, giving an opaque pixel.
  const Bytes jpeg = image_fixtures::MakeCmykJpeg(11, 6, Pattern);
  int width = 0, height = 0, components = 0;
  const std::vector<std::uint8_t> cmyk = image_fixtures::DecodeJpegReference(jpeg, &width, &height, &components);
  ASSERT_EQ(components, 4);
  auto s = Read(ReadJPEG, jpeg);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = cmyk.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      ASSERT_EQ(At(*s, x, y), 0xFF000000u + p[0] * 0x10000u + p[1] * 0x100u + p[2]) << x << "," << y;
    }
  }
}

TEST(ImageJpeg, GreyGivesOpaqueGrey) {
  const Bytes jpeg = MakeJpeg(16, 9, true, OpaquePattern);
  int width = 0, height = 0, components = 0;
  const std::vector<std::uint8_t> grey = image_fixtures::DecodeJpegReference(jpeg, &width, &height, &components);
  ASSERT_EQ(components, 1);
  auto s = Read(ReadJPEG, jpeg);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < height; ++y) {
    // The reference holds one byte per pixel without row padding, hence the plain y * width + x.
    for (int x = 0; x < width; ++x) ASSERT_EQ(At(*s, x, y), Grey(grey[y * width + x]));
  }
}

TEST(ImageJpeg, TruncatedFileEndsWithFakeMarkerBrokenFileFails) {
  const Bytes good = MakeJpeg(64, 48, false, OpaquePattern);
  // Cut inside the entropy-coded data: libjpeg warns and the rows still come out.
  Bytes cut(good.begin(), good.end() - static_cast<std::ptrdiff_t>(good.size() / 3));
  auto partial = Read(ReadJPEG, cut);
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->GetWidth(), 64);
  // Cut inside the headers, or a damaged marker: libjpeg's error jumps back, nothing leaks.
  EXPECT_EQ(Read(ReadJPEG, Bytes(good.begin(), good.begin() + 30)), nullptr);
  Bytes badPrecision = good;
  // FF C0 starts the baseline frame header; two length bytes follow and then the sample precision,
  // at i + 4. It is 8 in a normal file, and 7 must be refused.
  for (std::size_t i = 0; i + 4 < badPrecision.size(); ++i) {
    if (badPrecision[i] == 0xFF && badPrecision[i + 1] == 0xC0) {
      badPrecision[i + 4] = 7;
      break;
    }
  }
  EXPECT_EQ(Read(ReadJPEG, badPrecision), nullptr);
  EXPECT_EQ(ReadJPEG(good.data(), 0), nullptr);
  auto next = Read(ReadJPEG, good);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetHeight(), 48);
}

TEST(ImageJpeg, FailureAfterTheRowsStartedLeavesNothingBehind) {
  const Bytes bytes = MakeJpeg(48, 48, false, OpaquePattern);
  // A table marker with a bogus length inside the scan: libjpeg meets it while it reads the
  // rows and fails; the surface made for them is freed (the sanitizer build checks).
  bool sawFailure = false;
  // Not every offset has to cause a failure, so the marker is moved on byte by byte from the
  // middle until one read fails. Each try starts from a fresh copy.
  for (std::size_t at = bytes.size() / 2; at + 2 < bytes.size() && !sawFailure; ++at) {
    Bytes broken = bytes;
    broken[at] = 0xFF;
    broken[at + 1] = 0xC4;
    sawFailure = Read(ReadJPEG, broken) == nullptr;
  }
  EXPECT_TRUE(sawFailure);
  EXPECT_NE(Read(ReadJPEG, bytes), nullptr);
}

}  // namespace

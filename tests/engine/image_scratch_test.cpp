// The decode buffer the readers share: one user at a time, the decoders' working memory in
// it, and free again on every way out of a reader.
#include "engine/image/image_scratch.h"

#include <png.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/image/image_formats.h"
#include "tests/engine/image_fixtures.h"

namespace {

using image_fixtures::Bytes;
using image_fixtures::Pattern;

constexpr std::uint8_t kMark = 0xA5;

void MarkBuffer() {
  std::uint8_t* buffer = ImageScratch::Instance().Acquire();
  ASSERT_NE(buffer, nullptr);
  std::memset(buffer, kMark, ImageScratch::kSmallSize);
  ImageScratch::Instance().Release();
}

// Whether something wrote into the buffer since it was marked; false when it is still out.
bool BufferWritten(bool* free) {
  std::uint8_t* buffer = ImageScratch::Instance().Acquire();
  *free = buffer != nullptr;
  if (buffer == nullptr) return false;
  const bool written = std::any_of(buffer, buffer + ImageScratch::kSmallSize, [](std::uint8_t b) { return b != kMark; });
  ImageScratch::Instance().Release();
  return written;
}

TEST(ImageScratch, OneUserAtATimeAndTheSameBufferKept) {
  ImageScratch& scratch = ImageScratch::Instance();
  std::uint8_t* first = scratch.Acquire();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(scratch.Acquire(), nullptr);
  {
    ScratchArena second;
    EXPECT_FALSE(second.Ready());
  }
  scratch.Release();
  EXPECT_EQ(scratch.Acquire(), first);
  scratch.Release();
}

// Aligned pieces front to back; what does not fit comes from the heap and goes back to it
// (the sanitizer build sees a leak or a bad free).
TEST(ImageScratch, ArenaServesTheBufferThenTheHeap) {
  ScratchArena arena;
  ASSERT_TRUE(arena.Ready());
  auto* first = static_cast<std::uint8_t*>(arena.Allocate(100));
  auto* second = static_cast<std::uint8_t*>(arena.Allocate(1));
  void* big = arena.Allocate(ImageScratch::kSmallSize);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(second - first, 112);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % alignof(std::max_align_t), 0u);
  std::memset(big, 1, ImageScratch::kSmallSize);
  arena.Free(first);
  arena.Free(big);
  arena.Free(second);
}

TEST(ImageScratch, DecodersWorkInItAndEveryReaderGivesItBack) {
  const Bytes png = image_fixtures::MakePng(40, 30, {PNG_COLOR_TYPE_RGB_ALPHA}, Pattern);
  const Bytes cutPng(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  Surface surface(40, 30, 0x80402010);
  const Bytes zgf = image_fixtures::MakeZgf(surface, ZGF_ZLIB);
  Bytes damagedZgf = zgf;
  damagedZgf[kZgfHeaderSize + 4] ^= 0xFF;
  struct Case {
    const char* name;
    Surface* (*reader)(const void*, std::uint32_t);
    Bytes bytes;
    bool decodes;
    bool inBuffer;
  } const cases[] = {
      {"PNG", ReadPNG, png, true, true},
      {"PNG cut in its rows", ReadPNG, cutPng, false, true},
      {"ZGF through zlib", ReadZGF, zgf, true, true},
      {"damaged zlib stream", ReadZGF, damagedZgf, false, true},
      {"raw ZGF", ReadZGF, image_fixtures::MakeZgf(surface, 0), true, false},
      {"JPEG (libjpeg's own memory)", ReadJPEG, image_fixtures::MakeJpeg(40, 30, false, Pattern), true, false},
      {"TGA", ReadTGA, image_fixtures::MakeTga(40, 30, false, 8, Pattern), true, false},
      {"BMP", ReadBMP, image_fixtures::MakeBmp(32, 40, 30, Pattern), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkBuffer();
    std::unique_ptr<Surface> read(c.reader(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())));
    EXPECT_EQ(read != nullptr, c.decodes);
    bool free = false;
    EXPECT_EQ(BufferWritten(&free), c.inBuffer);
    EXPECT_TRUE(free);
  }
}

}  // namespace

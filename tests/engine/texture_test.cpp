/*
 * Checks textures through their integer handles: creation from bytes or from a file, size queries,
 * destruction, and the answers given when no texture can be made. One CreateTexture call covers
 * both sources, because its size argument decides whether the pointer is read as data or as a
 * path. The handles come from a shared pool, so the tests return what they take, and the test that
 * expects exact handle numbers runs in a child process.
 */
#include "engine/texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/handle_pool.h"
#include "tests/engine/image_fixtures.h"
#include "tests/engine/resource_test_support.h"

namespace {

using image_fixtures::Bytes;
using resource_test::ResourceTest;

// The byte count is what marks the pointer as image data. With a count of 0 the same pointer would
// be read as a file name, as the tests below do with "anim.gif".
HTEXTURE FromMemory(const Bytes& bytes) {
  return CreateTexture(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

TEST(TextureHandles, FirstOneThenTwoAndAFreedHandleIsReused) {
  // A process of its own, so the texture pool starts empty.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Two checks must hold in the child: exit code 0 and "handles 1 2 1" on stderr. The printed line
  // shows the actual numbers when the order is wrong.
  EXPECT_EXIT(
      {
        bool inTurn = false;
        {  // everything freed before exit, so the leak checker has nothing to say
          InitHandlePools();
          Bytes bmp = image_fixtures::MakeBmp(24, 2, 2, image_fixtures::OpaquePattern);
          HTEXTURE a = FromMemory(bmp);
          HTEXTURE b = FromMemory(bmp);
          DestroyTexture(a);
          HTEXTURE c = FromMemory(bmp);
          std::fprintf(stderr, "handles %u %u %u\n", a, b, c);
          DestroyTexture(b);
          DestroyTexture(c);
          inTurn = a == 1 && b == 2 && c == 1;
        }
        std::exit(inTurn ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "handles 1 2 1");
}

class TextureTest : public ResourceTest {};

TEST_F(TextureTest, EveryFormatFromMemoryAndFromAFile) {
  struct Case {
    const char* name;
    image_fixtures::Bytes bytes;
  } cases[] = {
      {"bmp", image_fixtures::MakeBmp(32, 5, 3, image_fixtures::Pattern)},
      {"png", image_fixtures::MakePng(5, 3, {6}, image_fixtures::Pattern)},
      {"jpeg", image_fixtures::MakeJpeg(5, 3, false, image_fixtures::OpaquePattern)},
      {"tga", image_fixtures::MakeTga(5, 3, false, 8, image_fixtures::Pattern)},
  };
  for (const Case& c : cases) {
    HTEXTURE t = FromMemory(c.bytes);
    ASSERT_NE(t, 0u) << c.name;
    EXPECT_EQ(GetTextureWidth(t, 1), 5) << c.name;
    // With 0 as second argument the answer for the 5-pixel image is 12, so it must not be used as
    // a width.
    EXPECT_EQ(GetTextureWidth(t, 0), 12) << c.name;  // the stride
    EXPECT_EQ(GetTextureHeight(t), 3) << c.name;
    DestroyTexture(t);
    // A destroyed handle stays harmless to query: its height reads 0.
    EXPECT_EQ(GetTextureHeight(t), 0) << c.name;

    work_.Write(std::string("image.") + c.name, std::string(c.bytes.begin(), c.bytes.end()));
    t = CreateTexture((std::string("image.") + c.name).c_str(), 0);
    ASSERT_NE(t, 0u) << c.name;
    EXPECT_EQ(GetTextureWidth(t, 1), 5) << c.name;
    DestroyTexture(t);
  }
}

TEST_F(TextureTest, DataNoReaderTakesGivesNoTexture) {
  // The explicit length 3 keeps the zero byte of "BM\0", which construction from a plain C string
  // would drop.
  const std::string refused[] = {std::string("BM\0", 3), "GIF89a\x01\x00\x01\x00\x80\x00\x00", std::string("\x89ZG", 3),
                                 std::string("\xFF", 1)};
  for (const std::string& bytes : refused) {
    EXPECT_EQ(CreateTexture(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0u) << bytes;
  }
  work_.Write("anim.gif", "GIF89a\x01\x00\x01\x00\x80\x00\x00");
  EXPECT_EQ(CreateTexture("anim.gif", 0), 0u);
  EXPECT_EQ(CreateTexture("absent.bmp", 0), 0u);
  EXPECT_EQ(CreateTexture(nullptr, 0), 0u);
  // Invalid handles are answered with 0 and otherwise ignored.
  for (HTEXTURE bad : {0u, 65535u, 65536u, 0xFFFFFFFFu}) {
    EXPECT_EQ(GetTextureWidth(bad, 1), 0);
    EXPECT_EQ(GetTextureHeight(bad), 0);
    DestroyTexture(bad);
  }
}

TEST_F(TextureTest, AFullPoolGivesZero) {
  HandlePool& pool = GetHandlePool(POOL_HTEXTURE);
  static int placeholder;
  std::vector<std::uint32_t> taken;
  // The result is held in a signed 64-bit variable, so a failed allocation ends the loop as a
  // value that is not positive. The entries share one dummy address, because only occupancy
  // matters here.
  for (std::int64_t h = pool.Alloc(&placeholder); h > 0; h = pool.Alloc(&placeholder)) {
    taken.push_back(static_cast<std::uint32_t>(h));
  }
  EXPECT_EQ(pool.count(), 65535u);
  EXPECT_EQ(FromMemory(image_fixtures::MakeBmp(24, 2, 2, image_fixtures::OpaquePattern)), 0u);
  // The count is unchanged, so the refused texture left no entry behind.
  EXPECT_EQ(pool.count(), 65535u);
  // These entries point to an int and not to a texture, so they go back through the pool itself
  // and not through DestroyTexture.
  for (std::uint32_t h : taken) pool.Free(h);
}

}  // namespace

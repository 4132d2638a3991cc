/*
 * Checks fonts through their integer handles: creation, description, measuring, destruction and a
 * full pool. A handle that no longer names a font answers null or zero instead of failing, so the
 * tests go on using one after destroying it. Fonts live in a shared pool, which each test
 * initialises first and empties again at the end.
 */
#include "engine/xfont_handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/handle_pool.h"

namespace {

class XFontHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { InitHandlePools(); }
};

TEST_F(XFontHandleTest, CreateDescribeMeasureDestroy) {
  HXFONT font = CreateXFont("宋体", 12, XFONT_BOLD, 0);
  ASSERT_NE(font, 0u);
  const LOGFONTA* lf = GetXFontDesc(font);
  ASSERT_NE(lf, nullptr);
  EXPECT_STREQ(lf->lfFaceName, "宋体");
  EXPECT_EQ(lf->lfHeight, 12);
  EXPECT_EQ(lf->lfWeight, platform::FW_BOLD);
  EXPECT_EQ(lf->lfCharSet, platform::DEFAULT_CHARSET);
  EXPECT_GT(GetXFontHeight(font), 0);

  SIZE empty = MeasureXFontText(font, "");
  EXPECT_EQ(empty.cx, 0);
  // Empty text measures 0 by 0 here, whereas XFont::GetTextExtent gives it the height of one line.
  EXPECT_EQ(empty.cy, 0);
  SIZE none = MeasureXFontText(font, nullptr);
  EXPECT_EQ(none.cx, 0);
  SIZE text = MeasureXFontText(font, "ab中");
  EXPECT_GT(text.cx, 0);
  EXPECT_EQ(text.cy, GetXFontHeight(font));

  DestroyXFont(font);
  EXPECT_EQ(GetXFontDesc(font), nullptr);
  EXPECT_EQ(GetXFontHeight(font), 0);
  EXPECT_EQ(MeasureXFontText(font, "ab").cx, 0);
  // Destroying the same handle twice, or handle 0, has no effect.
  DestroyXFont(font);
  DestroyXFont(0);
}

TEST_F(XFontHandleTest, ALongFaceIsCutAtACharacterBoundary) {
  // 15 double-byte characters and one more byte would end inside the 16th.
  std::string face = "x";
  for (int i = 0; i < 16; ++i) face += "宋";
  HXFONT font = CreateXFont(face.c_str(), 12, 0, 0);
  ASSERT_NE(font, 0u);
  EXPECT_EQ(std::strlen(GetXFontDesc(font)->lfFaceName), 31u);
  DestroyXFont(font);
  font = CreateXFont(("y" + face).c_str(), 12, 0, 0);
  ASSERT_NE(font, 0u);
  // The name field holds 31 bytes and a terminator. One single byte plus 15 double-byte characters
  // fills it exactly: 1 + 30 = 31. With two single bytes only 14 characters fit, 2 + 28 = 30, and
  // the last byte stays unused so that no character is split.
  EXPECT_EQ(std::strlen(GetXFontDesc(font)->lfFaceName), 30u);
  DestroyXFont(font);
  EXPECT_EQ(CreateXFont(nullptr, 12, 0, 0), 0u);
  EXPECT_EQ(CreateXFontIndirect(nullptr, 0, 0), 0u);
}

TEST_F(XFontHandleTest, AFullPoolGivesZeroAndKeepsNoFont) {
  HandlePool& pool = GetHandlePool(POOL_HXFONT);
  static int placeholder;
  std::vector<std::uint32_t> taken;
  while (pool.count() < 254) taken.push_back(static_cast<std::uint32_t>(pool.Alloc(&placeholder)));
  HXFONT last = CreateXFont("宋体", 12, 0, 0);
  EXPECT_NE(last, 0u);  // the 255th
  // The failed creation must also give up the font it was making; the count below shows that no
  // entry was added.
  EXPECT_EQ(CreateXFont("宋体", 13, XFONT_HEAVY, 0), 0u);
  EXPECT_EQ(pool.count(), 255u);
  DestroyXFont(last);
  for (std::uint32_t h : taken) pool.Free(h);
}

}  // namespace

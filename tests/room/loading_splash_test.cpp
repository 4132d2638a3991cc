/*
 * Drives the loading splash window without a message loop and judges it by the pixels read back
 * from it. The fixture places the program file in a temporary folder, so a bitmap written there is
 * the picture the splash looks for. Paint and progress messages are sent directly, and counting
 * exact colours in a range of rows then separates the picture from the text drawn over it. One
 * test supplies a valid bitmap, the other a damaged one that forces the built-in picture.
 */
#include "room/loading_splash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "platform/module.h"
#include "platform/window/window_present.h"
#include "tests/support/bmp_file.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform;

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramFile(dir_.File("ShowHand").c_str());
    ASSERT_EQ(InitModuleRecord(nullptr), 1);
  }

  // SendMessage returns after the window has handled the message, so the pixels are read once all
  // drawing is done.
  std::vector<std::uint32_t> ShowAndRead(HWND splash, int progressMessages) {
    ShowWindow(splash, SW_SHOW);
    SendMessage(splash, WM_PAINT, 0, 0);
    for (int i = 0; i < progressMessages; ++i) SendMessage(splash, WM_SPLASH_PROGRESS, 0, 0);
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    EXPECT_TRUE(ReadWindowPixels(splash, &pixels, &w, &h));
    EXPECT_EQ(w, kSplashWidth);
    EXPECT_EQ(h, kSplashHeight);
    return pixels;
  }

  static int Count(const std::vector<std::uint32_t>& pixels, std::uint32_t color, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      // Setting the top byte makes the comparison ignore alpha, so colours are passed in as
      // 0xFFrrggbb.
      for (int x = 0; x < kSplashWidth; ++x) n += (pixels[y * kSplashWidth + x] | 0xFF000000u) == color;
    }
    return n;
  }

  test_support::TempDir dir_;
};

TEST_F(SplashTest, ShowsThePictureFromTheProgramFolderWithTheTextAndItsShadow) {
  dir_.Write("dlg_loading.bmp", test_support::SolidBmp(kSplashWidth, kSplashHeight, 0, 0, 200));
  HWND splash = CreateLoadingSplash();
  ASSERT_NE(splash, nullptr);
  EXPECT_FALSE(IsWindowVisible(splash));

  std::vector<std::uint32_t> before = ShowAndRead(splash, 0);
  // The blue value 200 is 0xC8, hence 0xFF0000C8.
  EXPECT_EQ(Count(before, 0xFF0000C8, 0, kSplashHeight), kSplashWidth * kSplashHeight);

  std::vector<std::uint32_t> after = ShowAndRead(splash, 1);
  EXPECT_EQ(Count(after, 0xFF0000C8, 0, 100), kSplashWidth * 100) << "the text stays in its band";
  EXPECT_GT(Count(after, 0xFFFFFFFF, 100, kSplashHeight), 20);
  EXPECT_GT(Count(after, 0xFF000000, 100, kSplashHeight), 20);

  // Each progress message draws the same text again.
  EXPECT_EQ(ShowAndRead(splash, 3), after);
  DestroyWindow(splash);
}

TEST_F(SplashTest, FallsBackToTheBuiltInPicture) {
  dir_.Write("dlg_loading.bmp", "BM not a bitmap");
  HWND splash = CreateLoadingSplash();
  ASSERT_NE(splash, nullptr);
  std::vector<std::uint32_t> pixels = ShowAndRead(splash, 1);
  // Pixel (2, 2) lies far above row 100, where the text band begins, so it shows the bare picture.
  EXPECT_EQ(pixels[2 * kSplashWidth + 2] | 0xFF000000u, 0xFFC8A040u);
  EXPECT_GT(Count(pixels, 0xFFFFFFFF, 100, kSplashHeight), 20);
  DestroyWindow(splash);
}

}  // namespace

// Presenting on an X server through shared-memory images: what the server shows after
// presents of the whole window, of parts, of the same pixels again after the window lost its
// picture, and after the window grew.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/window.h"
#include "platform/window/window_present.h"
#include "tests/support/virtual_display.h"
#include "window_test_support.h"

namespace {

using namespace platform;

constexpr int kX = 40, kY = 30, kW = 64, kH = 48;
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// The server's pixel at (x, y) of the window's client area, as 0xRRGGBB; 1 when unreadable.
std::uint32_t ServerPixel(int x, int y) {
  test_support::Screenshot shot;
  if (!test_support::TakeScreenshot(std::getenv("SH_DISPLAY"), &shot)) return 1;
  return shot.At(kX + x, kY + y);
}

// Lets the window's thread take what the server sent (its map, its exposure).
void Settle() {
  for (int i = 0; i < 20; ++i) {
    window_test::DrainQueue();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct Picture {
  Picture(int w, int h, std::uint32_t colour) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, colour) {}
  PixelBuffer Buffer() const { return PixelBuffer{pixels.data(), width * 4, width, height}; }
  void Fill(const RECT& r, std::uint32_t colour) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
  }
  int width, height;
  std::vector<std::uint32_t> pixels;
};

// Run by the test below as a child on a virtual display (DISPLAY and SH_DISPLAY name it).
TEST(XShmPresentChild, DISABLED_TheServerShowsWhatWasPresented) {
  HWND top = CreateWindowEx(0, window_test::TestClass(), "top", WS_POPUP | WS_VISIBLE, kX, kY, kW, kH, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  Settle();
  Picture picture(kW, kH, kRed);
  ASSERT_TRUE(PresentToWindow(top, picture.Buffer(), RECT{0, 0, kW, kH}, POINT{0, 0}));
  EXPECT_EQ(ServerPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(ServerPixel(kW - 1, kH - 1), 0xFF0000u);

  // Two parts of a changed picture: only they go out.
  picture.Fill(RECT{0, 0, kW, kH}, kGreen);
  const RECT parts[] = {{0, 0, 4, 4}, {50, 40, 64, 48}};
  ASSERT_TRUE(PresentToWindow(top, picture.Buffer(), parts));
  EXPECT_EQ(ServerPixel(3, 3), 0x00FF00u);
  EXPECT_EQ(ServerPixel(60, 45), 0x00FF00u);
  EXPECT_EQ(ServerPixel(30, 20), 0xFF0000u) << "between the parts";
  std::vector<std::uint32_t> read;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadWindowPixels(top, &read, &w, &h));
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  EXPECT_EQ(read[3 * kW + 3], kGreen);
  EXPECT_EQ(read[20 * kW + 30], kRed);

  // Unmapped and mapped again, the window lost its picture: the pixels it showed go out again.
  ASSERT_TRUE(PresentToWindow(top, picture.Buffer(), RECT{0, 0, kW, kH}, POINT{0, 0}));
  ShowWindow(top, SW_HIDE);
  Settle();
  ShowWindow(top, SW_SHOW);
  Settle();
  ASSERT_NE(ServerPixel(30, 20), 0x00FF00u) << "the server kept the picture: nothing to show here";
  // A frame's part may go out before the paint message's whole picture does.
  ASSERT_TRUE(PresentToWindow(top, picture.Buffer(), parts));
  ASSERT_TRUE(PresentToWindow(top, picture.Buffer(), RECT{0, 0, kW, kH}, POINT{0, 0}));
  EXPECT_EQ(ServerPixel(30, 20), 0x00FF00u);

  // Grown, it gets a larger image and all of the picture.
  Picture larger(kW * 2, kH * 2, kBlue);
  ASSERT_TRUE(SetWindowPos(top, HWND_TOP, kX, kY, kW * 2, kH * 2, 0));
  Settle();
  ASSERT_TRUE(PresentToWindow(top, larger.Buffer(), RECT{0, 0, kW * 2, kH * 2}, POINT{0, 0}));
  EXPECT_EQ(ServerPixel(0, 0), 0x0000FFu);
  EXPECT_EQ(ServerPixel(kW * 2 - 1, kH * 2 - 1), 0x0000FFu);
  DestroyWindow(top);
}

TEST(XShmPresent, TheServerShowsWhatWasPresented) {
  window_test::ExpectToPassOnAVirtualDisplay("XShmPresentChild");
}

}  // namespace

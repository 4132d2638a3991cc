// The painter on a real window under SDL's offscreen driver: frames, what reaches the window,
// redraw freezing, clips, fonts, formatted text, initialisation and screenshots.
#include "engine/painter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/file_data.h"
#include "engine/image/image_formats.h"
#include "engine/runtime.h"
#include "engine/xfont_handle.h"
#include "file_test_log.h"
#include "platform/message_box.h"
#include "platform/window/window_present.h"
#include "tests/support/temp_dir.h"

namespace {

// The window has 64 x 48 = 3072 pixels, which is the count expected when one colour fills it.
constexpr int kW = 64, kH = 48;
constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// The message box hook is a plain function without a context argument, so what it records has to
// live in static storage.
std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

// Answers at once as if OK had been pressed, so a warning neither blocks the test nor needs a
// user.
int RecordBox(const char* text, const char* caption, platform::UINT) {
  Boxes().push_back(std::string(caption) + ": " + text);
  return platform::IDOK;
}

class PainterTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 keeps a driver already set in the environment. The variable must be in
    // place before the first window is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    InitHandlePools();
  }

  void SetUp() override {
    window_ = platform::CreateWindowEx(0, "static", "painter", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, kW, kH,
                                       nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    painter_ = CreatePainter(window_, kW, kH);
    ASSERT_NE(painter_, nullptr);
    platform::SetMessageBoxHook(RecordBox);
    Boxes().clear();
  }
  // The painter goes before the window it draws to, and the hook is taken out first so that no
  // later box lands in the list.
  void TearDown() override {
    platform::SetMessageBoxHook(nullptr);
    DestroyPainter(&painter_);
    platform::DestroyWindow(window_);
  }

  // The cast is unchecked and relies on CreatePainter returning a ScenePainter.
  Scene* Main() { return static_cast<ScenePainter*>(painter_)->GetMainScene(); }

  // One frame as the framework window runs it, with the given drawing.
  template <typename Draw>
  void Frame(Draw draw, BOOL present = 1) {
    // A refused BeginScene leaves Frame alone: the drawing and EndScene are skipped, but the
    // calling test continues.
    ASSERT_EQ(painter_->BeginScene(0), 1);
    draw();
    painter_->EndScene(present);
  }

  ARGB WindowPixel(int x, int y) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    // A failed read or a position past the edge gives 0, which none of the opaque test colours
    // equals. Neither coordinate may be negative, as that is not checked.
    if (!platform::ReadWindowPixels(window_, &pixels, &w, &h) || x >= w || y >= h) return 0;
    return pixels[static_cast<std::size_t>(y) * w + x];
  }
  // How many window pixels have colour.
  int WindowCount(ARGB colour) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    // A count of -1 cannot be mistaken for a real one, not even for zero pixels.
    if (!platform::ReadWindowPixels(window_, &pixels, &w, &h)) return -1;
    int n = 0;
    for (std::uint32_t p : pixels) n += p == colour;
    return n;
  }
  RECT Dirty() {
    RECT r;
    painter_->GetDirtyRect(&r);
    return r;
  }

  platform::HWND window_ = nullptr;
  Painter* painter_ = nullptr;
};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PainterCreation, RefusesNoWindowAndZeroSizes) {
  InitHandlePools();
  // No window stands behind this handle, so the refusals below have to come from the sizes.
  const auto window = reinterpret_cast<platform::HWND>(std::uintptr_t{0x10});
  EXPECT_EQ(CreatePainter(nullptr, kW, kH), nullptr);
  EXPECT_EQ(CreatePainter(window, 0, kH), nullptr);
  EXPECT_EQ(CreatePainter(window, kW, 0), nullptr);
  EXPECT_EQ(CreatePainter(window, -4, kH), nullptr);
  Painter* none = nullptr;
  DestroyPainter(&none);
  DestroyPainter(nullptr);
}

TEST_F(PainterTest, OnlyTheDirtyRectangleReachesTheWindowAndAnIdleFramePresentsNothing) {
  Frame([&] { painter_->Clear(kRed); });
  EXPECT_EQ(WindowCount(kRed), kW * kH);

  // The back buffer changes behind the painter's back; an idle frame copies none of it out.
  Main()->GetBackBuffer()->Clear(kGreen);
  Frame([&] { painter_->FillRect(nullptr, 0, 0, kW, kH, kBlue); });
  EXPECT_EQ(WindowCount(kRed), kW * kH);
  EXPECT_EQ(Main()->GetBackBuffer()->GetPixels()[0], kGreen) << "nothing was dirty, so nothing replayed";

  // Right and bottom are exclusive, so the part covers columns 10 to 19 and rows 10 to 14, which
  // is 50 pixels.
  const RECT part{10, 10, 20, 15};
  Frame([&] {
    painter_->Invalidate(&part);
    painter_->FillRect(nullptr, 0, 0, kW, kH, kBlue);
  });
  EXPECT_EQ(WindowCount(kBlue), 10 * 5);
  EXPECT_EQ(WindowPixel(10, 10), kBlue);
  EXPECT_EQ(WindowPixel(19, 14), kBlue);
  // Just outside the part. The back buffer is green here, so red proves that nothing beyond the
  // dirty rectangle was copied.
  EXPECT_EQ(WindowPixel(20, 14), kRed);
  // Presenting used up the dirty rectangle.
  EXPECT_TRUE(Same(Dirty(), RECT{}));
}

TEST_F(PainterTest, OfTheDirtyRectangleOnlyTheInvalidatedPartsReachTheWindow) {
  Frame([&] { painter_->Clear(kRed); });
  const RECT corners[] = {{0, 0, 4, 4}, {56, 40, 64, 48}};
  Frame([&] {
    for (const RECT& r : corners) painter_->Invalidate(&r);
    painter_->FillRect(nullptr, 0, 0, kW, kH, kBlue);
  });
  EXPECT_EQ(Main()->GetBackBuffer()->GetPixels()[kW * 20 + 30], kBlue) << "the one dirty rectangle was replayed";
  EXPECT_EQ(WindowCount(kBlue), 4 * 4 + 8 * 8);
  EXPECT_EQ(WindowPixel(3, 3), kBlue);
  EXPECT_EQ(WindowPixel(56, 40), kBlue);
  EXPECT_EQ(WindowPixel(30, 20), kRed) << "between the two parts";
}

TEST_F(PainterTest, DisabledRedrawPresentsOneMoreFrameThenFreezesUntilEnabled) {
  painter_->EnableRedraw(0);
  Frame([&] { painter_->Clear(kRed); });
  EXPECT_EQ(WindowCount(kRed), kW * kH);
  Frame([&] { painter_->Clear(kGreen); });
  EXPECT_EQ(WindowCount(kRed), kW * kH) << "frozen";
  EXPECT_EQ(painter_->EnableRedraw(1), 1);
  // Enabling makes the whole picture dirty, so the next frame repaints the window with no call to
  // Invalidate.
  EXPECT_TRUE(Same(Dirty(), RECT{0, 0, kW, kH}));
  Frame([&] { painter_->FillRect(nullptr, 0, 0, kW, kH, kBlue); });
  EXPECT_EQ(WindowCount(kBlue), kW * kH);
}

TEST_F(PainterTest, EndSceneWithoutPresentRendersAndKeepsTheDirtyRectangle) {
  Frame([&] { painter_->Clear(kRed); });
  const RECT part{0, 0, 8, 8};
  Frame(
      [&] {
        painter_->Invalidate(&part);
        painter_->FillRect(nullptr, 0, 0, kW, kH, kBlue);
      },
      0);
  EXPECT_EQ(Main()->GetBackBuffer()->GetPixels()[0], kBlue);
  // The rectangle stays dirty because its pixels have not reached the window yet.
  EXPECT_TRUE(Same(Dirty(), part));
  EXPECT_EQ(WindowCount(kRed), kW * kH);
  // Present (the paint message's copy) sends the whole picture.
  EXPECT_EQ(painter_->Present(window_, nullptr, nullptr), 1);
  // Blue covers 8 x 8 = 64 pixels; the rest of the picture that was sent is still red from the
  // first frame.
  EXPECT_EQ(WindowCount(kBlue), 8 * 8);
}

TEST_F(PainterTest, SecondBeginIsRefusedWithAWarningAndLeavesTheList) {
  file_test::LogCapture log;
  ASSERT_EQ(painter_->BeginScene(0), 1);
  ASSERT_EQ(painter_->FillRect(nullptr, 0, 0, 4, 4, kRed), 1);
  EXPECT_EQ(painter_->BeginScene(0), 0);
  EXPECT_THAT(Boxes(), testing::ElementsAre("Warning: Can't begin scene!"));
  EXPECT_TRUE(log.Has("Can't begin scene!"));
  // The refused call must not empty the command list of the scene already in progress, so the one
  // fill stays.
  EXPECT_EQ(Main()->GetCommandCount(), 1u);
  painter_->EndScene(1);
  // A dead scene handle begins on the main scene.
  ASSERT_EQ(painter_->BeginScene(5), 1);
  EXPECT_EQ(static_cast<ScenePainter*>(painter_)->GetTargetScene(), Main());
  // A successful begin starts from an empty list; the fill of the scene before is gone.
  EXPECT_EQ(Main()->GetCommandCount(), 0u);
  painter_->EndScene(1);
}

TEST_F(PainterTest, ClipSizes) {
  struct Case {
    int x, y, w, h;
    RECT clip;
  };
  // A zero size lifts the clip while a negative one blocks everything, two cases that are easy to
  // confuse. In the ordinary case the far edges are sums: 10 + 20 = 30 and 10 + 30 = 40.
  const Case cases[] = {
      {10, 10, 20, 30, {10, 10, 30, 40}},
      {10, 10, 0, 50, {}},  // zero width: no clip
      {10, 10, 50, 0, {}},
      {10, 10, -5, 20, kNowhereClip},  // negative: nothing passes
      {10, 10, 20, -1, kNowhereClip},
  };
  for (const Case& c : cases) {
    painter_->SetClip(c.x, c.y, c.w, c.h);
    RECT clip;
    painter_->GetClip(&clip);
    EXPECT_TRUE(Same(clip, c.clip)) << c.w << " x " << c.h;
  }
  painter_->SetClip(10, 10, -5, 20);
  ASSERT_EQ(painter_->BeginScene(0), 1);
  painter_->SetClip(10, 10, -5, 20);
  // A fill that is clipped away entirely still reports success; it just records no command.
  EXPECT_EQ(painter_->FillRect(nullptr, 0, 0, kW, kH, kRed), 1);
  EXPECT_EQ(Main()->GetCommandCount(), 0u);
  painter_->EndScene(1);
}

TEST_F(PainterTest, FontsAndFormattedText) {
  const HXFONT byDefault = painter_->GetDefaultFont();
  ASSERT_NE(byDefault, 0u);
  EXPECT_EQ(GetXFontHeight(byDefault), 12);
  EXPECT_EQ(painter_->GetFont(), byDefault);
  const HXFONT bold = CreateXFont("宋体", 13, XFONT_BOLD, 0);
  ASSERT_NE(bold, 0u);
  // SetFont returns the font chosen before, and 0 stands for the default. GetFont turns that 0
  // into the real handle.
  EXPECT_EQ(painter_->SetFont(bold), 0u);
  EXPECT_EQ(painter_->GetFont(), bold);
  EXPECT_EQ(painter_->SetFont(0), bold);
  EXPECT_EQ(painter_->GetFont(), byDefault);

  // Presenting a whole frame empties the dirty rectangle, so that the one checked below comes from
  // the text alone.
  Frame([&] { painter_->Clear(kRed); });
  ASSERT_EQ(painter_->BeginScene(0), 1);
  const SIZE extent = MeasureXFontText(byDefault, "score 42");
  // The box is made dirty even though the colour 0 draws nothing.
  EXPECT_EQ(painter_->Printf(nullptr, 5, 7, 1, 0, "score %d", 42), 0);
  EXPECT_TRUE(Same(Dirty(), RECT{5, 7, 5 + extent.cx, 7 + extent.cy}));
  EXPECT_EQ(painter_->Printf(nullptr, 5, 7, 0, kGreen, "%s", std::string(20000, 'x').c_str()), 1);
  // One command in the list means that the colour 0 text recorded none and the 20000 characters
  // went in as a single one.
  EXPECT_EQ(Main()->GetCommandCount(), 1u);
  painter_->EndScene(1);
  DestroyXFont(bold);
}

TEST_F(PainterTest, SecondInitAndShutdownAreHarmless) {
  EXPECT_EQ(painter_->Init(window_, kW, kH), 0);
  const HXFONT byDefault = painter_->GetDefaultFont();
  EXPECT_NE(GetXFontDesc(byDefault), nullptr) << "the refused initialisation kept the painter";
  Frame([&] { painter_->Clear(kRed); });
  EXPECT_EQ(WindowCount(kRed), kW * kH);

  EXPECT_EQ(painter_->Shutdown(), 1);
  EXPECT_EQ(GetXFontDesc(byDefault), nullptr);
  const HXFONT other = CreateXFont("宋体", 12, 0, 0);  // may take the freed handle
  ASSERT_NE(other, 0u);
  // The freed default font's handle may now belong to the other font, so a second shut-down that
  // still used it would destroy a stranger's font.
  EXPECT_EQ(painter_->Shutdown(), 1);
  EXPECT_NE(GetXFontDesc(other), nullptr) << "a second shut-down destroys nothing";
  // After shut-down, scenes and drawing are refused with 0.
  EXPECT_EQ(painter_->BeginScene(0), 0);
  EXPECT_EQ(painter_->FillRect(nullptr, 0, 0, 4, 4, kRed), 0);
  DestroyXFont(other);

  EXPECT_EQ(painter_->Init(window_, kW, kH), 1) << "a shut-down painter can start again";
}

TEST_F(PainterTest, ScreenshotsNumberTheirFilesInTheWorkDirectory) {
  test_support::TempDir dir;
  // Kept as a string of its own, so the old path can be put back at the end.
  std::string previous = GetWorkPath();
  ASSERT_EQ(SetWorkPath(dir.path().c_str()), 1);
  Frame([&] { painter_->Clear(kRed); });
  EXPECT_EQ(painter_->Screenshot(nullptr, IMGFMT_BMP), 1);
  EXPECT_EQ(painter_->Screenshot(nullptr, IMGFMT_BMP), 1);
  // Format 7 produces a .ZGF file, and its number starts at 000 although two BMP files exist:
  // numbering runs separately for each extension.
  EXPECT_EQ(painter_->Screenshot(nullptr, 7), 1);
  EXPECT_TRUE(dir.Exists("Shot000.BMP"));
  EXPECT_TRUE(dir.Exists("Shot001.BMP"));
  EXPECT_TRUE(dir.Exists("Shot000.ZGF"));

  const std::string bytes = dir.Read("Shot001.BMP");
  // Reading the file back checks the real content, not just its presence. The surface belongs to
  // the caller, hence the delete below.
  Surface* read = ReadBMP(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetWidth(), kW);
  EXPECT_EQ(read->GetHeight(), kH);
  EXPECT_EQ(read->GetPixels()[0], kRed);
  delete read;
  SetWorkPath(previous.c_str());
}

}  // namespace

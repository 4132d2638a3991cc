// The text label: measuring in its font, auto-size, and drawing through the painter.
#include "ui/text_ctrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/handle_pool.h"
#include "engine/xfont_handle.h"
#include "tests/ui/gui_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace guitest;

namespace {

// A painter with a real default font that records font changes and text.
class TextPainter : public RecordingPainter {
 public:
  struct Text {
    // A null clip is stored as {-1, -1, -1, -1}, so a draw without a clip can be told from one
    // with an empty clip.
    RECT clip;
    int x, y, w, h;
    ARGB colour;
    std::string text;
    // DrawText gets no font argument, so this is the font that was current when the call came in.
    HXFONT font;
  };

  // Answers the raw current value, not the default that GetFont falls back to, so a caller can put
  // back exactly what was set before.
  HXFONT SetFont(HXFONT font) override {
    fontCalls.push_back(font);
    HXFONT previous = current;
    current = font;
    return previous;
  }
  HXFONT GetDefaultFont() override { return defaultFont; }
  HXFONT GetFont() override { return current != 0 ? current : defaultFont; }
  int DrawText(const RECT* clip, int x, int y, int w, int h, ARGB colour, const char* text) override {
    texts.push_back({clip != nullptr ? *clip : RECT{-1, -1, -1, -1}, x, y, w, h, colour, text, current});
    return 1;
  }

  HXFONT defaultFont = 0;
  HXFONT current = 0;
  std::vector<HXFONT> fontCalls;
  std::vector<Text> texts;
};

class TextCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitHandlePools();
    small = CreateXFont("宋体", 12, 0, 0);
    large = CreateXFont("宋体", 24, 0, 0);
    ASSERT_NE(small, 0u);
    ASSERT_NE(large, 0u);
    painter.defaultFont = small;
    painter.current = 77;  // someone else's font, restored after each text
    root.painter = &painter;
    text = new uiTextCtrl;
    // 50 x 20 placed at (5, 6) gives the unclipped area 5, 6, 55, 26 that the drawing tests count
    // on.
    ASSERT_TRUE(text->Create("label", 50, 20, nullptr, 0));
    ASSERT_TRUE(root.AddChild(text, 5, 6));
  }
  void TearDown() override {
    // The false leaves the control alive, so the fixture deletes it itself once the root no longer
    // refers to it. The fonts go last because the control still holds one of them.
    root.RemoveChild(text, false);
    delete text;
    DestroyXFont(small);
    DestroyXFont(large);
  }

  HXFONT small = 0, large = 0;
  // Declared before the root, so it is destroyed after it and the root's painter pointer stays
  // valid for the root's whole life.
  TextPainter painter;
  TestRoot root;
  uiTextCtrl* text = nullptr;
};

TEST_F(TextCtrlTest, StartsWhiteInTheWindowFontWithAutoSize) {
  uiTextCtrl fresh;
  EXPECT_STREQ(fresh.GetText(), "");
  EXPECT_EQ(fresh.GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(fresh.GetFont(), 0u);
  EXPECT_TRUE(fresh.IsAutoSize());
}

TEST_F(TextCtrlTest, AutoSizeTakesTheMeasuredSizeAndAnEmptyTextKeepsIt) {
  const SIZE abc = MeasureXFontText(small, "abc");
  ASSERT_GT(abc.cx, 0);
  EXPECT_EQ(text->SetText("abc"), 3u);
  EXPECT_EQ(text->GetFont(), small);  // the painter's default font replaces 0
  EXPECT_EQ(text->GetWidth(), abc.cx);
  EXPECT_EQ(text->GetHeight(), abc.cy);
  // A null text counts as empty: the length is 0, but the last measurement and size remain.
  EXPECT_EQ(text->SetText(nullptr), 0u);
  EXPECT_STREQ(text->GetText(), "");
  EXPECT_EQ(text->GetWidth(), abc.cx);
  EXPECT_EQ(text->GetMeasuredWidth(), abc.cx);
}

TEST_F(TextCtrlTest, WithoutAutoSizeOnlyTheMeasurementChanges) {
  text->SetAutoSize(false);
  const SIZE extent = MeasureXFontText(small, "第一行\nline two is longer");
  text->SetText("第一行\nline two is longer");
  EXPECT_EQ(text->GetMeasuredWidth(), extent.cx);
  EXPECT_EQ(text->GetMeasuredHeight(), extent.cy);
  EXPECT_EQ(text->GetWidth(), 50);
  EXPECT_EQ(text->GetHeight(), 20);
  // Switching it on applies the stored measurement at once, without another SetText.
  text->SetAutoSize(true);
  EXPECT_EQ(text->GetWidth(), extent.cx);
  EXPECT_EQ(text->GetHeight(), extent.cy);
}

TEST_F(TextCtrlTest, ANewFontRemeasuresAndAnswersThePreviousOne) {
  text->SetText("abc");
  // The answer is small rather than 0 because SetText above has already replaced the unset font.
  EXPECT_EQ(text->SetFont(large), small);
  const SIZE big = MeasureXFontText(large, "abc");
  // The two fonts must differ in height, or the size checks below would pass without a new
  // measurement.
  EXPECT_GT(big.cy, MeasureXFontText(small, "abc").cy);
  EXPECT_EQ(text->GetWidth(), big.cx);
  EXPECT_EQ(text->GetHeight(), big.cy);
  EXPECT_EQ(text->SetFont(0), large);
  EXPECT_EQ(text->GetFont(), small);  // 0 is replaced again at the next measurement
}

TEST_F(TextCtrlTest, WithoutAPainterTheFontStaysUnsetAndTheSizeAsItWas) {
  // Never added to the root, so it has no way to a painter and its default font.
  uiTextCtrl loose;
  ASSERT_TRUE(loose.Create("loose", 30, 8, nullptr, 0));
  loose.SetText("abc");
  EXPECT_EQ(loose.GetFont(), 0u);
  EXPECT_EQ(loose.GetWidth(), 30);
  EXPECT_EQ(loose.GetHeight(), 8);
}

TEST_F(TextCtrlTest, DrawsItsTextAtTheCornerInItsFontAndColourThenRestoresTheFont) {
  text->SetAutoSize(false);
  text->SetText("abc");
  // Unlike SetFont, this answers the new colour, not the white it replaces.
  EXPECT_EQ(text->SetColor(0xFF102030u), 0xFF102030u);
  root.Render();
  ASSERT_EQ(painter.texts.size(), 1u);
  const TextPainter::Text& drawn = painter.texts[0];
  EXPECT_EQ(drawn.text, "abc");
  EXPECT_EQ(drawn.x, 5);
  EXPECT_EQ(drawn.y, 6);
  // Width and height are passed as 0, so only the clip carries the control's size.
  EXPECT_EQ(drawn.w, 0);
  EXPECT_EQ(drawn.h, 0);
  EXPECT_EQ(drawn.colour, 0xFF102030u);
  EXPECT_EQ(drawn.font, small);
  EXPECT_EQ(drawn.clip.left, 5);
  EXPECT_EQ(drawn.clip.top, 6);
  EXPECT_EQ(drawn.clip.right, 55);
  EXPECT_EQ(drawn.clip.bottom, 26);
  // The control selects its own font, then hands back the 77 that SetFont answered.
  EXPECT_THAT(painter.fontCalls, ElementsAre(small, 77u));
  EXPECT_THAT(painter.images, IsEmpty());  // no image under the text
}

TEST_F(TextCtrlTest, TheTextIsCutToThePainterClip) {
  text->SetAutoSize(false);
  text->SetText("abc");
  // Cutting 5, 6, 55, 26 to this clip leaves 5, 6, 20, 10; the text origin stays at 5 and does not
  // move with the clip.
  painter.SetClip(0, 0, 20, 10);
  root.Render();
  ASSERT_EQ(painter.texts.size(), 1u);
  EXPECT_EQ(painter.texts[0].clip.right, 20);
  EXPECT_EQ(painter.texts[0].clip.bottom, 10);
  EXPECT_EQ(painter.texts[0].x, 5);

  painter.texts.clear();
  painter.SetClip(100, 100, 10, 10);
  root.Render();
  EXPECT_THAT(painter.texts, IsEmpty());
}

TEST_F(TextCtrlTest, AnEmptyTextDrawsNothing) {
  root.Render();
  // Called directly as well, since it must still answer true with no text, and without touching
  // the painter's font.
  EXPECT_TRUE(text->OnDraw(5, 6, 50, 20));
  EXPECT_THAT(painter.texts, IsEmpty());
  EXPECT_THAT(painter.fontCalls, IsEmpty());
}

TEST_F(TextCtrlTest, ANewColourOrTextRedrawsTheControl) {
  text->SetText("abc");
  root.Render();
  // The first render used up the redraw caused by SetText, so what is recorded from here on comes
  // from the colour alone.
  painter.invalidated.clear();
  text->SetColor(0xFF000000u);
  root.Render();  // the dirty control's area is given back to the painter
  EXPECT_THAT(painter.invalidated, ::testing::Not(IsEmpty()));
  painter.invalidated.clear();
  // With nothing changed, a render gives no area back; this shows that the next one is due to the
  // new text.
  root.Render();
  EXPECT_THAT(painter.invalidated, IsEmpty());
  text->SetText("abcd");
  root.Render();
  EXPECT_THAT(painter.invalidated, ::testing::Not(IsEmpty()));
}

}  // namespace

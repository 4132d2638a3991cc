// The aligned label: a white text label without input, centred in its box, re-placed after
// every change of text, colour or box size, at any of nine places or a fixed offset.
#include "game/aligned_label.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/handle_pool.h"
#include "engine/xfont_handle.h"
#include "tests/ui/gui_test_support.h"
#include "ui/text_ctrl.h"

using namespace guitest;

namespace {

// A painter whose window font is a real one, so that texts measure.
class FontPainter : public RecordingPainter {
 public:
  // Answers 0 until SetUp has created the font.
  HXFONT GetDefaultFont() override { return font; }
  HXFONT font = 0;
};

class AlignedLabelTest : public ::testing::Test {
 protected:
  // The font is created before the root and the box, so that it is there as soon as the label's
  // text has to be measured.
  void SetUp() override {
    InitHandlePools();
    painter_.font = CreateXFont("宋体", 12, 0, 0);
    ASSERT_NE(painter_.font, 0u);
    root_ = std::make_unique<TestRoot>(400, 300);
    root_->painter = &painter_;
    box_ = new AlignedLabel;
    ASSERT_TRUE(box_->Create("玩家信息", 104, 32, nullptr, 0));
    ASSERT_TRUE(root_->AddChild(box_, 10, 20));
    ASSERT_NE(box_->GetLabel(), nullptr);
  }
  // The controls go before the font that they measure their text with.
  void TearDown() override {
    root_.reset();
    DestroyXFont(painter_.font);
  }

  uiTextCtrl* Label() const { return box_->GetLabel(); }
  // The label's place if it were centred in the box.
  POINT Centred() const {
    // Integer division drops the fraction toward zero, also when the label is larger than the box:
    // a difference of -27 gives -13.
    return {(box_->GetWidth() - Label()->GetWidth()) / 2, (box_->GetHeight() - Label()->GetHeight()) / 2};
  }

  FontPainter painter_;
  std::unique_ptr<TestRoot> root_;
  AlignedLabel* box_ = nullptr;
};

TEST_F(AlignedLabelTest, CreatesAWhiteCentredLabelThatTakesNoInput) {
  EXPECT_EQ(box_->GetChildCount(), 1u);
  EXPECT_EQ(box_->GetChild(0), Label());
  EXPECT_STREQ(Label()->GetName(), "文本层");
  EXPECT_EQ(Label()->GetColor(), 0xFFFFFFFFu);
  EXPECT_TRUE(Label()->IsAutoSize());
  EXPECT_EQ(box_->GetAlignment(), 5u);
  EXPECT_EQ(box_->GetClassInfo(), &GUI::kClassInfo);
  box_->SetText("abc");
  // A point in root coordinates: the box's place (10, 20), the label's place within the box, and
  // one pixel more to be inside the label. Hitting the box there shows that the label lets input
  // through.
  POINT overLabel = {10 + Label()->GetX() + 1, 20 + Label()->GetY() + 1};
  EXPECT_EQ(root_->HitTest(&overLabel), box_);
  // A label that was never created has alignment 1 and no text control; Create is what brings the
  // control and alignment 5.
  AlignedLabel fresh;
  EXPECT_EQ(fresh.GetAlignment(), 1u);
  EXPECT_EQ(fresh.GetLabel(), nullptr);
  fresh.SetText("nothing to show");  // no label: ignored
}

TEST_F(AlignedLabelTest, NinePlacesAndTheOffsetTruncatingHalvesTowardZero) {
  // With automatic sizing off, the sizes set below hold instead of following the text.
  Label()->SetAutoSize(false);
  struct Case {
    int w, h;
    std::uint32_t alignment;
    int x, y;
  } cases[] = {
      {30, 11, 1, 0, 0},    {30, 11, 2, 37, 0},   {30, 11, 3, 74, 0},   {30, 11, 4, 0, 10},
      {30, 11, 5, 37, 10},  {30, 11, 6, 74, 10},  {30, 11, 7, 0, 21},   {30, 11, 8, 37, 21},
      {30, 11, 9, 74, 21},  {30, 11, 0, 3, -4},   {30, 11, 10, 3, -4},  {30, 11, 0xFFFFFFFFu, 3, -4},
      {131, 41, 5, -13, -4}, {131, 41, 9, -27, -9}, {131, 41, 2, -13, 0}, {131, 41, 7, 0, -9},
  };
  // The box is 104 x 32. A 30 x 11 label at 5 gets (104 - 30) / 2 = 37 and 21 / 2 = 10; a 131 x 41
  // label gets -27 / 2 = -13 and -9 / 2 = -4, where rounding down would give -14 and -5. The
  // offset (3, -4) is passed every time but must count only for 0 and for values above 9.
  for (const Case& c : cases) {
    Label()->SetSize(c.w, c.h);
    box_->SetAlignment(c.alignment, 3, -4);
    EXPECT_EQ(Label()->GetX(), c.x) << c.w << "x" << c.h << " at " << c.alignment;
    EXPECT_EQ(Label()->GetY(), c.y) << c.w << "x" << c.h << " at " << c.alignment;
  }
}

TEST_F(AlignedLabelTest, AWideTextOverhangsBothEdgesEqually) {
  box_->SetText("这是一位昵称很长很长的玩家");
  const int w = Label()->GetWidth();
  // Makes sure the text really is wider than the box, without which the overhangs below would mean
  // nothing.
  ASSERT_GT(w, 104);
  const int left = -Label()->GetX();
  const int right = Label()->GetX() + w - 104;
  EXPECT_GT(left, 0);
  // An odd difference in width cannot be halved evenly, so the two sides may differ by one pixel.
  EXPECT_LE(std::abs(left - right), 1);
  EXPECT_EQ(Label()->GetY(), Centred().y);
}

TEST_F(AlignedLabelTest, TextColourAndSizeChangesPlaceTheLabelAgain) {
  box_->SetText("a");
  const int narrow = Label()->GetWidth();
  EXPECT_EQ(Label()->GetX(), Centred().x);
  box_->SetText("aaaaaaa");
  EXPECT_GT(Label()->GetWidth(), narrow);
  EXPECT_EQ(Label()->GetX(), Centred().x);

  // Moves the label away first, so that finding it centred again can only come from SetColor.
  Label()->MoveTo(0, 0);
  box_->SetColor(0xFFFF0000u);
  EXPECT_EQ(Label()->GetColor(), 0xFFFF0000u);
  EXPECT_STREQ(Label()->GetText(), "aaaaaaa");
  EXPECT_EQ(Label()->GetX(), Centred().x);
  EXPECT_EQ(Label()->GetY(), Centred().y);

  // Both sides of the box change here, so the label has to be placed anew on both axes.
  ASSERT_TRUE(box_->SetSize(200, 61));
  EXPECT_EQ(Label()->GetX(), (200 - Label()->GetWidth()) / 2);
  EXPECT_EQ(Label()->GetY(), (61 - Label()->GetHeight()) / 2);
}

}  // namespace

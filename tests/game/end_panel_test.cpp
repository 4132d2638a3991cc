// The end-of-game panel: its rows and button as built, the winner row that grows with its
// caps, names and scores filled from the top, and the OK button as the only way to close it.
#include "game/table/end_panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/anim_player.h"
#include "engine/xfont_handle.h"
#include "tests/game/table_dialog_fixture.h"
#include "ui/button.h"
#include "ui/text_ctrl.h"

using ::testing::AnyOf;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace table_dialogs;

namespace {

using Names = char[EndPanel::kSeats][EndPanel::kNameSize];

// The panel as the table makes it: its picture from "endimage", draggable, hidden.
class EndPanelTest : public TableDialogTest {
 protected:
  void SetUp() override {
    TableDialogTest::SetUp();
    if (HasFatalFailure()) return;
    panel = new EndPanel;
    ASSERT_TRUE(panel->CreateFromTexture("结束面板", "endimage", 0, 1, 325, 225, nullptr, 0));
    // The rows and the button need the table's pictures at this point, not at creation: without
    // one of them it is AddChild that refuses the panel.
    ASSERT_TRUE(table_->AddChild(panel, 0, 0));
    panel->EnableDrag(true);
    panel->Show(false);
    // Entries made during the setup are dropped, so that a test finds only what its own actions
    // caused.
    log.clear();
  }

  // The array references fix names and scores at one entry per seat. Null arguments can't pass
  // through here, so the test for them calls the panel directly.
  void Fill(const char* winner, const Names& names, const std::int32_t (&scores)[EndPanel::kSeats]) {
    panel->Fill(winner, names, scores);
  }
  // Integer division truncates toward zero, so an odd gap leaves the spare pixel on the right or
  // bottom, and a label larger than its row gets a negative offset.
  static void ExpectCentred(const EndPanelRow* row) {
    const uiTextCtrl* label = row->GetLabel();
    EXPECT_EQ(label->GetX(), (row->GetWidth() - label->GetWidth()) / 2) << label->GetText();
    EXPECT_EQ(label->GetY(), (row->GetHeight() - label->GetHeight()) / 2) << label->GetText();
  }

  EndPanel* panel = nullptr;
};

TEST_F(EndPanelTest, BuildsTheOkButtonAndNineRowsInOneBoldFont) {
  EXPECT_EQ(panel->GetWidth(), 325);
  EXPECT_EQ(panel->GetHeight(), 225);
  uiButton* ok = panel->GetOkButton();
  ASSERT_NE(ok, nullptr);
  EXPECT_STREQ(ok->GetName(), "确定按钮");
  EXPECT_EQ(ok->GetFrameCount(), 4u);
  // A button of 60 by 24 pixels, centred at x 132 and ending 5 pixels above the panel's lower
  // edge, at y 196.
  EXPECT_EQ(ok->GetPos().x, (325 - 60) / 2);
  EXPECT_EQ(ok->GetPos().y, 225 - 24 - 5);

  EndPanelRow* winner = panel->GetWinnerRow();
  EXPECT_STREQ(winner->GetName(), "文本层");
  EXPECT_EQ(winner->GetX(), 60);
  EXPECT_EQ(winner->GetY(), 27);
  EXPECT_EQ(winner->GetWidth(), 160);
  EXPECT_EQ(winner->GetHeight(), 12);
  EXPECT_EQ(winner->GetLabel()->GetColor(), 0xFFFFCC00u);
  // This handle is compared with that of each name and score row below, which shows that the rows
  // share one font instead of holding equal copies.
  const HXFONT font = winner->GetLabel()->GetFont();
  ASSERT_NE(font, 0u);
  // 700 is the Windows weight for bold.
  EXPECT_EQ(GetXFontDesc(font)->lfWeight, 700);
  EXPECT_EQ(GetXFontHeight(font), 12);

  for (int k = 0; k < EndPanel::kSeats; ++k) {
    struct Expected {
      EndPanelRow* row;
      const char* name;
      int x;
    } rows[] = {{panel->GetNameRow(k), "名字", 10}, {panel->GetScoreRow(k), "积分", 160}};
    for (const Expected& e : rows) {
      ASSERT_NE(e.row, nullptr);
      EXPECT_STREQ(e.row->GetName(), e.name);
      EXPECT_EQ(e.row->GetX(), e.x) << e.name << k;
      // The rows stand at y 95, 117, 139 and 161; the last still ends above the OK button at 196.
      EXPECT_EQ(e.row->GetY(), 95 + 22 * k) << e.name << k;
      EXPECT_EQ(e.row->GetLabel()->GetColor(), 0xFFFFFFFFu);
      EXPECT_EQ(e.row->GetLabel()->GetFont(), font);
      EXPECT_STREQ(e.row->GetLabel()->GetText(), "");
    }
  }
}

TEST_F(EndPanelTest, ARowHasACentredLabelBetweenHiddenCapsCutFromTheEndPicture) {
  const EndPanelRow* row = panel->GetNameRow(2);
  const uiTextCtrl* label = row->GetLabel();
  EXPECT_STREQ(label->GetName(), "文本层");
  EXPECT_TRUE(label->IsAutoSize());
  struct Cap {
    const GUI* cap;
    // pictureX is where the cap is cut out of the end picture, x where it stands in the row: the
    // right cap ends with the row, at 160 - 7 = 153.
    int pictureX, x;
  } caps[] = {{row->GetLeftCap(), 70, 0}, {row->GetRightCap(), 163, 160 - 7}};
  for (const Cap& c : caps) {
    ASSERT_NE(c.cap, nullptr);
    EXPECT_STREQ(c.cap->GetName(), "文本左");
    // Caps exist in each row but start hidden; of the rows tested here only the winner row shows
    // them after a fill.
    EXPECT_FALSE(c.cap->IsVisible());
    EXPECT_EQ(c.cap->GetWidth(), 7);
    EXPECT_EQ(c.cap->GetHeight(), 19);
    EXPECT_EQ(c.cap->GetFrameInfo(0)->x, c.pictureX);
    EXPECT_EQ(c.cap->GetFrameInfo(0)->y, 261);
    EXPECT_EQ(c.cap->GetX(), c.x);
    EXPECT_EQ(c.cap->GetY(), -3);  // (12 - 19) / 2, truncated toward zero
  }
  ExpectCentred(row);
}

TEST_F(EndPanelTest, FillShowsThePanelCentredOnTheTable) {
  const Names names = {"甲", "", "", ""};
  Fill("甲", names, {10, 0, 0, 0});
  EXPECT_TRUE(panel->IsVisible());
  // The panel was added at 0, 0, so the fill itself has to move it: 467 / 2 gives 233 across and
  // 515 / 2 gives 257 down.
  EXPECT_EQ(panel->GetX(), (792 - 325) / 2);
  EXPECT_EQ(panel->GetY(), (740 - 225) / 2);
}

TEST_F(EndPanelTest, NamesAndScoresFillFromTheTopAndZeroScoresStayEmpty) {
  // Each case follows the one before it, so that rows left over from a fuller panel show.
  struct Case {
    // The inputs go by seat, the expected texts by row. In the second case seats 1 and 3 are named
    // and move up to rows 0 and 1. The scores 5 and 7 belong to unnamed seats and vanish, and seat
    // 3's zero leaves its row empty.
    Names names;
    std::int32_t scores[EndPanel::kSeats];
    const char* rowNames[EndPanel::kSeats];
    const char* rowScores[EndPanel::kSeats];
  } cases[] = {
      {{"东家", "南家", "西家", "北家"},
       {100, 0, -1, INT_MAX},
       {"东家", "南家", "西家", "北家"},
       {"100", "", "-1", "2147483647"}},
      {{"", "南家", "", "北家"}, {5, -50, 7, 0}, {"南家", "北家", "", ""}, {"-50", "", "", ""}},
      {{"", "", "west", ""}, {0, 0, INT_MIN, 0}, {"west", "", "", ""}, {"-2147483648", "", "", ""}},
      {{"", "", "", ""}, {1, 2, 3, 4}, {"", "", "", ""}, {"", "", "", ""}},
  };
  int step = 0;
  for (const Case& c : cases) {
    Fill("赢家", c.names, c.scores);
    for (int k = 0; k < EndPanel::kSeats; ++k) {
      EXPECT_STREQ(panel->GetNameRow(k)->GetLabel()->GetText(), c.rowNames[k]) << "case " << step << " row " << k;
      EXPECT_STREQ(panel->GetScoreRow(k)->GetLabel()->GetText(), c.rowScores[k]) << "case " << step << " row " << k;
      // The label has to be centred anew after each fill, also when its text became shorter or
      // empty.
      ExpectCentred(panel->GetNameRow(k));
      ExpectCentred(panel->GetScoreRow(k));
      EXPECT_FALSE(panel->GetNameRow(k)->GetLeftCap()->IsVisible());
    }
    ++step;
  }
}

TEST_F(EndPanelTest, ANameWithoutItsTerminatorIsReadWithinItsFieldOnWholeCharacters) {
  Names names = {};
  // The field holds 32 bytes, and the last is kept for a terminator, so 31 of these are shown.
  std::memset(names[0], 'x', EndPanel::kNameSize);  // no terminator: seat 1's name follows
  std::memset(names[1], 'y', 30);
  std::memcpy(names[1] + 30, "中", 2);  // a double-byte character in the last two bytes
  std::memcpy(names[2], "bob", 4);
  Fill("bob", names, {0, 0, 0, 0});
  EXPECT_EQ(std::string(panel->GetNameRow(0)->GetLabel()->GetText()), std::string(31, 'x'));
  // A cut after 31 bytes would keep half of the double-byte character, so the whole character goes
  // and 30 bytes remain.
  EXPECT_EQ(std::string(panel->GetNameRow(1)->GetLabel()->GetText()), std::string(30, 'y'));
  EXPECT_STREQ(panel->GetNameRow(2)->GetLabel()->GetText(), "bob");
}

TEST_F(EndPanelTest, TheWinnerRowGrowsWithTheNameAndItsCaps) {
  const Names names = {"a", "b", "", ""};
  EndPanelRow* row = panel->GetWinnerRow();
  // The long name comes first, so the row has to shrink again for "a" and then grow for the last
  // one.
  for (const char* winner : {"赢家是一位昵称很长的玩家", "a", "东家"}) {
    Fill(winner, names, {1, 2, 0, 0});
    const uiTextCtrl* label = row->GetLabel();
    EXPECT_STREQ(label->GetText(), winner);
    // A label of zero width would let the sums below hold without any text having been measured.
    ASSERT_GT(label->GetWidth(), 0);
    EXPECT_EQ(label->GetWidth(), label->GetMeasuredWidth());
    // The row is 22 pixels wider than its label: two caps of 7 and 8 more. Centring then puts the
    // label at x 11, which leaves 4 pixels between it and either cap.
    EXPECT_EQ(row->GetWidth(), label->GetWidth() + 7 + 7 + 8) << winner;
    EXPECT_EQ(row->GetHeight(), 12);
    EXPECT_TRUE(row->GetLeftCap()->IsVisible());
    EXPECT_TRUE(row->GetRightCap()->IsVisible());
    EXPECT_EQ(row->GetLeftCap()->GetX(), 0);
    EXPECT_EQ(row->GetRightCap()->GetX(), row->GetWidth() - 7);
    EXPECT_EQ(row->GetRightCap()->GetY(), -3);
    ExpectCentred(row);
    EXPECT_EQ(row->GetX(), 60);  // the row grows to the right of where it stands
  }
  const int width = row->GetWidth();
  panel->Show(false);
  // Hiding the panel resets nothing in the row; the next fill is what sizes it again.
  EXPECT_EQ(row->GetWidth(), width);
  EXPECT_TRUE(row->GetLeftCap()->IsVisible());
}

TEST_F(EndPanelTest, NullTextsAreShownAsEmpty) {
  // A null winner, name table and score table together still bring the panel up, with empty rows.
  panel->Fill(nullptr, nullptr, nullptr);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_STREQ(panel->GetWinnerRow()->GetLabel()->GetText(), "");
  const Names names = {"", "乙", "", ""};
  panel->Fill("乙", names, nullptr);
  // A missing score table doesn't disturb the names: seat 1's name still moves up to row 0, and
  // its score stays empty.
  EXPECT_STREQ(panel->GetNameRow(0)->GetLabel()->GetText(), "乙");
  EXPECT_STREQ(panel->GetScoreRow(0)->GetLabel()->GetText(), "");
}

TEST_F(EndPanelTest, OnlyReleasingTheLeftButtonOverOkClosesIt) {
  const Names names = {"甲", "乙", "", ""};
  Fill("甲", names, {30, -30, 0, 0});
  // The position is read after the fill, which centres the panel; one taken earlier would miss it.
  const int px = panel->GetAbsX();
  const int py = panel->GetAbsY();
  const uiButton* ok = panel->GetOkButton();

  Click(px + 5, py + 5);  // the panel's own picture
  EXPECT_TRUE(panel->IsVisible());
  ClickOn(panel->GetNameRow(0));
  ClickOn(panel->GetWinnerRow());
  EXPECT_TRUE(panel->IsVisible());

  // The press alone must not close the panel, and a release outside the button takes the press
  // back.
  root_->Mouse(WM_LBUTTONDOWN, ok->GetAbsX() + 2, ok->GetAbsY() + 2);
  root_->Mouse(WM_LBUTTONUP, px + 5, py + 5);  // released elsewhere
  EXPECT_TRUE(panel->IsVisible());
  root_->Mouse(WM_RBUTTONDOWN, ok->GetAbsX() + 2, ok->GetAbsY() + 2);
  root_->Mouse(WM_RBUTTONUP, ok->GetAbsX() + 2, ok->GetAbsY() + 2);
  EXPECT_TRUE(panel->IsVisible());

  // Press and release both fall on the button here, with the left button, which is the one
  // combination that closes the panel.
  ClickOn(ok);
  EXPECT_FALSE(panel->IsVisible());
  // The table hears no button of the panel, only the mouse passing over it.
  EXPECT_THAT(Notifications(), Each(Not(AnyOf(HasSubstr(",0x103,"), HasSubstr(",0x104,"), HasSubstr(",0x210,")))));
}

TEST_F(EndPanelTest, ThePanelStillDragsThoughItsClicksAreSilent) {
  const Names names = {"甲", "", "", ""};
  Fill("甲", names, {1, 0, 0, 0});
  const int x = panel->GetAbsX();
  const int y = panel->GetAbsY();
  // The grab point lies 5 pixels inside the corner, on the bare picture, clear of the button and
  // the rows.
  Drag(x + 5, y + 5, -30, 20);
  EXPECT_EQ(panel->GetAbsX(), x - 30);
  EXPECT_EQ(panel->GetAbsY(), y + 20);
  EXPECT_TRUE(panel->IsVisible());
}

TEST_F(EndPanelTest, OtherNotificationsLeaveThePanelOpen) {
  const Names names = {"甲", "", "", ""};
  Fill("甲", names, {1, 0, 0, 0});
  // Each case differs from the closing notification (the OK button, GUIN_LBUTTON, MSTATE_UP) in
  // one part, so a handler that skips one of its checks closes the panel here.
  struct Case {
    GUI* sender;
    std::uint32_t code;
    platform::WPARAM state;
  } cases[] = {
      {panel->GetOkButton(), GUIN_LBUTTON, MSTATE_DOWN},
      {panel->GetOkButton(), GUIN_LBUTTON, MSTATE_CLICK},
      {panel->GetOkButton(), GUIN_LBUTTON, MSTATE_CANCEL},
      {panel->GetOkButton(), GUIN_CLICK, MSTATE_UP},
      {panel->GetOkButton(), GUIN_RBUTTON, MSTATE_UP},
      {panel->GetNameRow(0), GUIN_LBUTTON, MSTATE_UP},
      {nullptr, GUIN_LBUTTON, MSTATE_UP},
  };
  for (const Case& c : cases) {
    // The return value is 0 whether or not the panel closes, so only its visibility tells the two
    // apart.
    EXPECT_EQ(panel->OnNotify(c.sender, c.code, c.state, 0), 0u);
    EXPECT_TRUE(panel->IsVisible()) << c.code << " " << c.state;
  }
  EXPECT_EQ(panel->OnNotify(panel->GetOkButton(), GUIN_LBUTTON, MSTATE_UP, 0), 0u);
  EXPECT_FALSE(panel->IsVisible());
}

// A skin without one of the panel's pictures: the panel is refused and stays harmless.
class EndPanelWithout : public TableDialogTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    // The name must be stored before the base SetUp, where the skin is put together.
    omit_ = GetParam();
    TableDialogTest::SetUp();
  }
};

TEST_P(EndPanelWithout, IsRefusedAndItsFillDoesNothing) {
  auto* panel = new EndPanel;
  // Create takes plain sizes and needs no picture, so it succeeds even when "endimage" itself is
  // left out and the refusal is left to AddChild.
  ASSERT_TRUE(panel->Create("结束面板", 325, 225, nullptr, 0));
  EXPECT_FALSE(table_->AddChild(panel, 0, 0));
  const Names names = {"甲", "乙", "丙", "丁"};
  const std::int32_t scores[EndPanel::kSeats] = {1, 2, 3, 4};
  // No rows were built, so the fill has nothing to write to and must return without touching them.
  panel->Fill("甲", names, scores);
  EXPECT_EQ(panel->GetParent(), nullptr);
  // The refused panel has no parent and is still owned by the test.
  delete panel;
}

INSTANTIATE_TEST_SUITE_P(Pictures, EndPanelWithout, ::testing::Values("dlgendbuttonok", "endimage"));

}  // namespace

// The quick-phrase panel: its lines and page buttons, the pages of a voice set, the hover
// highlight, the choice reported to the owner, the phrase lookups and the ellipsis.
#include "room/frame/emote_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/room/member_skin.h"
#include "tests/ui/gui_test_support.h"
#include "ui/button.h"

using namespace guitest;

namespace {

// The panel stands away from the root's origin, so mixing up panel and root coordinates shows in
// the mouse tests.
constexpr int kPanelW = 180;
constexpr int kPanelH = 200;
constexpr int kPanelX = 20;
constexpr int kPanelY = 30;

// Hears the panel's notifications; may delete the panel inside one.
class Owner : public GUI {
 public:
  // For GUIN_DIALOGRESULT wParam is the voice set and lParam the phrase's index within the whole
  // set, not the line on the page.
  struct Heard {
    std::uint32_t code;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::uint32_t OnNotify(GUI*, std::uint32_t code, WPARAM wParam, LPARAM lParam) override {
    // Recorded before the panel may be deleted, so the test can still read the choice afterwards.
    heard.push_back({code, wParam, lParam});
    if (deleteOnChoice != nullptr && code == GUIN_DIALOGRESULT) {
      delete deleteOnChoice;
      // Cleared so that a further choice cannot delete the same panel twice.
      deleteOnChoice = nullptr;
    }
    return 0;
  }
  std::vector<Heard> Choices() const {
    std::vector<Heard> choices;
    for (const Heard& h : heard) {
      if (h.code == GUIN_DIALOGRESULT) choices.push_back(h);
    }
    return choices;
  }
  std::vector<Heard> heard;
  GUI* deleteOnChoice = nullptr;
};

class EmoteUITest : public member_skin::SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // A fatal failure in the base SetUp ends only that function, so it has to be asked for here
    // before the work goes on. The same holds after LoadSkin.
    if (HasFatalFailure()) return;
    // The two page buttons differ in width, 20 and 22, so a mix-up between them shows in the
    // position checks.
    LoadSkin({{"frame.emoteback", kPanelW, kPanelH, 1},
              {"frame.emotemoveback", 8, 14, 1},
              {"frame.emoteupbutton", 20, 14, 4},
              {"frame.emotedownbutton", 22, 14, 4}});
    if (HasFatalFailure()) return;
    root_ = std::make_unique<TestRoot>(400, 300);
    root_->painter = &painter_;
    ASSERT_TRUE(CreateControl(&owner_, "owner"));
    panel_ = new EmoteUI;
    // The owner that hears the notifications and the root that contains the panel are different
    // objects, so both have to be given.
    ASSERT_TRUE(panel_->CreateFromAnimation("表情背景", "frame.emoteback", kPanelW, kPanelH, &owner_, 0));
    ASSERT_TRUE(root_->AddChild(panel_, kPanelX, kPanelY));
  }
  void TearDown() override {
    // The root is released before the base fixture is torn down, in the reverse order of SetUp.
    root_.reset();
    SkinTest::TearDown();
  }

  // Fills a set with rows whose say text is "<set>-<index>" and movie "m<index>.swf".
  void Fill(std::int32_t set, int rows) {
    // Writes straight into the panel's own table, so the lines change only with the next Refresh.
    // The set must be one of the four, since other sets have no table, and rows may be at most the
    // table's 100. The set number in the text shows which set a line came from: "2-9" is row 9 of
    // set 2.
    VoicePhrase* table = panel_->PhraseTable(set);
    for (int i = 0; i < rows; ++i) {
      std::snprintf(table[i].say, sizeof table[i].say, "%d-%d", set, i);
      std::snprintf(table[i].aniRes, sizeof table[i].aniRes, "m%d.swf", i);
    }
    *panel_->PhraseCount(set) = rows;
  }
  // The say texts of the visible lines, top to bottom.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (int i = 0; i < EmoteUI::kLinesPerPage; ++i) {
      EmoteItem* item = panel_->GetItem(i);
      if (item->IsVisible()) texts.push_back(item->GetLabel()->GetText());
    }
    return texts;
  }
  // The middle of a line, in the root's coordinates.
  POINT LineCentre(int line) const {
    EmoteItem* item = panel_->GetItem(line);
    // 7 is half the line height of 14, and 20 is well inside the width.
    return {item->GetAbsX() + 20, item->GetAbsY() + 7};
  }
  void MoveOver(int line) {
    POINT p = LineCentre(line);
    root_->Mouse(WM_MOUSEMOVE, p.x, p.y);
  }
  // Sends the press without a release, because a line reports its choice on the press.
  void PressOn(int line) {
    POINT p = LineCentre(line);
    root_->Mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  }
  // Collects all highlighted lines and not just the first, so two highlights at once would be
  // noticed.
  std::vector<int> Highlighted() const {
    std::vector<int> lines;
    for (int i = 0; i < EmoteUI::kLinesPerPage; ++i) {
      if (panel_->GetItem(i)->IsHighlighted()) lines.push_back(i);
    }
    return lines;
  }

  RecordingPainter painter_;
  std::unique_ptr<TestRoot> root_;
  Owner owner_;
  // Dangles once the owner has deleted the panel in the deletion test.
  EmoteUI* panel_ = nullptr;
};

TEST_F(EmoteUITest, BuildsNineHiddenBlackLinesAndTwoPageButtonsInTheBottomCorners) {
  EXPECT_EQ(panel_->GetClassInfo(), &uiStyleCtrl::kClassInfo);
  for (int i = 0; i < EmoteUI::kLinesPerPage; ++i) {
    SCOPED_TRACE(i);
    EmoteItem* item = panel_->GetItem(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "俏皮话" + std::to_string(i));
    EXPECT_EQ(item->GetClassInfo(), &uiTextCtrl::kClassInfo);
    EXPECT_EQ(item->GetX(), 4);
    // Lines are 14 high and 20 apart. The ninth starts at 164 and ends at 178, above the page
    // buttons, which start at 200 - 2 - 14 = 184 in a panel of the original height.
    EXPECT_EQ(item->GetY(), 4 + 20 * i);
    EXPECT_EQ(item->GetWidth(), kPanelW);
    EXPECT_EQ(item->GetHeight(), 14);
    EXPECT_FALSE(item->IsVisible());
    EXPECT_EQ(item->GetLabel()->GetColor(), 0xFF000000u);
    EXPECT_EQ(item->GetTextLength(), 0);
  }
  uiButton* up = panel_->GetPageUpButton();
  uiButton* down = panel_->GetPageDownButton();
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_STREQ(up->GetName(), "普通话按钮");
  EXPECT_STREQ(down->GetName(), "普通话按钮");
  // The new height shows that the buttons follow the panel: both move to 210 - 2 - 14 = 194, and
  // the right one stands at 180 - 10 - 22 = 148.
  panel_->SetSize(kPanelW, kPanelH + 10);
  EXPECT_EQ(up->GetX(), 10);
  EXPECT_EQ(up->GetY(), kPanelH + 10 - 2 - 14);
  EXPECT_EQ(down->GetX(), kPanelW - 10 - 22);
  EXPECT_EQ(down->GetY(), kPanelH + 10 - 2 - 14);
}

struct PageCase {
  int rows;
  int pageDowns;
  std::vector<std::string> shown;
  bool upEnabled;
  bool downEnabled;
};

TEST_F(EmoteUITest, ShowsNineRowsAPageWithThePageButtonsEnabledWhereThereIsMore) {
  // 20 rows make pages of 9, 9 and 2. Exactly 9 rows must not offer an empty second page, while a
  // tenth row opens one.
  const PageCase cases[] = {
      {20, 0, {"2-0", "2-1", "2-2", "2-3", "2-4", "2-5", "2-6", "2-7", "2-8"}, false, true},
      {20, 1, {"2-9", "2-10", "2-11", "2-12", "2-13", "2-14", "2-15", "2-16", "2-17"}, true, true},
      {20, 2, {"2-18", "2-19"}, true, false},
      {9, 0, {"2-0", "2-1", "2-2", "2-3", "2-4", "2-5", "2-6", "2-7", "2-8"}, false, false},
      {10, 1, {"2-9"}, true, false},
      {0, 0, {}, false, false},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, page " << c.pageDowns);
    // The panel is shared by all cases and keeps its page from the one before, so after the
    // refresh the page is turned back to 0 before the page downs are counted.
    panel_->SetVoiceSet(VOICE_NORMAL_MAN);
    Fill(VOICE_NORMAL_MAN, c.rows);
    panel_->Refresh();
    while (panel_->GetPage() > 0) panel_->PageUp();
    for (int i = 0; i < c.pageDowns; ++i) panel_->PageDown();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(panel_->GetPageUpButton()->IsEnabled(), c.upEnabled);
    EXPECT_EQ(panel_->GetPageDownButton()->IsEnabled(), c.downEnabled);
  }
}

TEST_F(EmoteUITest, PageButtonClicksTurnThePages) {
  // No set is chosen here: VOICE_DIALECT_MAN, number 0, is current in a new panel.
  Fill(VOICE_DIALECT_MAN, 12);
  panel_->Refresh();
  uiButton* down = panel_->GetPageDownButton();
  POINT p = {down->GetAbsX() + 2, down->GetAbsY() + 2};
  root_->Mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  root_->Mouse(WM_LBUTTONUP, p.x, p.y);
  EXPECT_EQ(panel_->GetPage(), 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0-9", "0-10", "0-11"}));
  // Disabled now: a click sends nothing.
  root_->Mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  root_->Mouse(WM_LBUTTONUP, p.x, p.y);
  EXPECT_EQ(panel_->GetPage(), 1);
  uiButton* up = panel_->GetPageUpButton();
  p = {up->GetAbsX() + 2, up->GetAbsY() + 2};
  root_->Mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  root_->Mouse(WM_LBUTTONUP, p.x, p.y);
  EXPECT_EQ(panel_->GetPage(), 0);
  // Turning pages is the panel's own affair and must not reach the owner as a choice.
  EXPECT_TRUE(owner_.Choices().empty());
}

TEST_F(EmoteUITest, APressOnALineReportsTheSetAndThePhraseIndexToTheOwner) {
  Fill(VOICE_NORMAL_MAN, 20);
  panel_->SetVoiceSet(VOICE_NORMAL_MAN);
  panel_->Refresh();
  panel_->PageDown();
  PressOn(2);
  ASSERT_EQ(owner_.Choices().size(), 1u);
  EXPECT_EQ(owner_.Choices()[0].wParam, 2u);
  EXPECT_EQ(owner_.Choices()[0].lParam, 11);
  // A hidden line is not under the mouse: the press reaches no line.
  panel_->PageDown();
  PressOn(5);
  EXPECT_EQ(owner_.Choices().size(), 1u);
}

TEST_F(EmoteUITest, TheOwnerMayDeleteThePanelWhileItHearsTheChoice) {
  Fill(VOICE_DIALECT_WOMAN, 3);
  panel_->SetVoiceSet(VOICE_DIALECT_WOMAN);
  panel_->Refresh();
  // The panel is deleted inside its own notification, while its mouse handling is still on the
  // call stack. After notifying the owner, neither the panel nor the line may touch its members
  // again.
  owner_.deleteOnChoice = panel_;
  PressOn(1);
  ASSERT_EQ(owner_.Choices().size(), 1u);
  EXPECT_EQ(owner_.Choices()[0].lParam, 1);
  // The deleted panel has also taken itself out of the root, which would otherwise keep a dead
  // child.
  EXPECT_EQ(root_->GetChildCount(), 0u);
}

TEST_F(EmoteUITest, TheLineUnderTheMouseStaysHighlightedUntilAnotherLineWithTextIsEntered) {
  Fill(VOICE_DIALECT_MAN, 4);
  // The row still counts as one of the four, but its text is empty.
  std::strcpy(panel_->PhraseTable(VOICE_DIALECT_MAN)[3].say, "");
  panel_->Refresh();
  MoveOver(0);
  EXPECT_EQ(Highlighted(), std::vector<int>{0});
  EXPECT_EQ(panel_->GetHoveredItem(), panel_->GetItem(0));
  MoveOver(1);
  EXPECT_EQ(Highlighted(), std::vector<int>{1});
  // Off the lines, over a line without text, over a hidden line: no change.
  root_->Mouse(WM_MOUSEMOVE, kPanelX + 2, kPanelY + kPanelH - 30);
  MoveOver(3);
  MoveOver(6);
  EXPECT_EQ(Highlighted(), std::vector<int>{1});
  panel_->ResetHover();
  EXPECT_TRUE(Highlighted().empty());
  EXPECT_EQ(panel_->GetHoveredItem(), nullptr);
}

TEST_F(EmoteUITest, TheHighlightCoversTheLineLessEightPixels) {
  Fill(VOICE_DIALECT_MAN, 1);
  panel_->Refresh();
  EmoteItem* item = panel_->GetItem(0);
  // The highlight is a child of the line, shown and hidden as a whole.
  GUI* back = item->GetChild(0);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetName(), "文本背景");
  EXPECT_FALSE(back->IsVisible());
  item->SetHighlight(true);
  EXPECT_TRUE(back->IsVisible());
  // 180 - 8 = 172. The line itself keeps its full width, as the last check confirms.
  EXPECT_EQ(back->GetWidth(), kPanelW - 8);
  EXPECT_EQ(back->GetHeight(), 14);
  item->SetHighlight(false);
  EXPECT_FALSE(back->IsVisible());
  EXPECT_EQ(item->GetWidth(), kPanelW);
}

TEST_F(EmoteUITest, OnlyTheFourVoiceSetsCanBecomeCurrent) {
  panel_->SetVoiceSet(VOICE_NORMAL_WOMAN);
  // 4 is the first number past the valid sets 0 to 3. A refused number leaves the current set
  // alone and raises no error.
  for (std::int32_t bad : {4, -1, 100}) {
    panel_->SetVoiceSet(bad);
    EXPECT_EQ(panel_->GetVoiceSet(), VOICE_NORMAL_WOMAN);
  }
  // Outside the four sets both accessors answer null, so a caller with an unchecked set number has
  // to test the pointer.
  EXPECT_EQ(panel_->PhraseTable(4), nullptr);
  EXPECT_EQ(panel_->PhraseCount(-1), nullptr);
}

TEST_F(EmoteUITest, ASetChangeBringsThePageBackWithinTheNewSet) {
  Fill(VOICE_DIALECT_MAN, 30);
  Fill(VOICE_DIALECT_WOMAN, 5);
  Fill(VOICE_NORMAL_MAN, 20);
  panel_->Refresh();
  // 30 rows fill pages 0 to 3, and page 3 starts at row 27.
  for (int i = 0; i < 3; ++i) panel_->PageDown();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0-27", "0-28", "0-29"}));
  panel_->SetVoiceSet(VOICE_NORMAL_MAN);
  // The page is corrected by SetVoiceSet itself, before any Refresh: the last of 20 rows is on
  // page 19 / 9 = 2. With 5 rows it falls back to page 0 below.
  EXPECT_EQ(panel_->GetPage(), 2);
  panel_->Refresh();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"2-18", "2-19"}));
  panel_->SetVoiceSet(VOICE_DIALECT_WOMAN);
  panel_->Refresh();
  EXPECT_EQ(panel_->GetPage(), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1-0", "1-1", "1-2", "1-3", "1-4"}));
  EXPECT_FALSE(panel_->GetPageUpButton()->IsEnabled());
  // This set was never filled, so its count is still zero and no line is shown.
  panel_->SetVoiceSet(VOICE_NORMAL_WOMAN);
  panel_->Refresh();
  EXPECT_TRUE(Shown().empty());
}

TEST_F(EmoteUITest, ACountBeyondTheTableShowsOnlyTheTable) {
  Fill(VOICE_DIALECT_MAN, 100);
  *panel_->PhraseCount(VOICE_DIALECT_MAN) = 5000;
  panel_->Refresh();
  // Page 11 starts at row 99, the last of the table. The count of 5000 would promise more pages,
  // so the panel has to limit it to the 100 rows or it would read past them.
  for (int i = 0; i < 11; ++i) panel_->PageDown();
  EXPECT_EQ(Shown(), std::vector<std::string>{"0-99"});
  EXPECT_FALSE(panel_->GetPageDownButton()->IsEnabled());
}

TEST_F(EmoteUITest, PhraseLookupsAnswerEmptyOutsideTheFilledRows) {
  Fill(VOICE_NORMAL_WOMAN, 3);
  // A phrase may have a text and no movie; the lookup then answers null and not an empty string.
  std::strcpy(panel_->PhraseTable(VOICE_NORMAL_WOMAN)[1].aniRes, "");
  struct Case {
    std::int32_t set;
    std::uint8_t index;
    const char* say;
    const char* movie;  // null: none
  };
  // Row 3 is the first past the count, 100 the first past the table, and 255 the largest value the
  // index type can hold.
  const Case cases[] = {
      {VOICE_NORMAL_WOMAN, 0, "3-0", "m0.swf"},
      {VOICE_NORMAL_WOMAN, 1, "3-1", nullptr},
      {VOICE_NORMAL_WOMAN, 2, "3-2", "m2.swf"},
      {VOICE_NORMAL_WOMAN, 3, "", nullptr},
      {VOICE_NORMAL_WOMAN, 100, "", nullptr},
      {VOICE_NORMAL_WOMAN, 255, "", nullptr},
      {4, 0, "", nullptr},
      {-1, 0, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set << "/" << int{c.index});
    VoicePhrase out;
    // Old contents show that a failed lookup empties the caller's phrase and does not leave it as
    // it was.
    std::strcpy(out.say, "stale");
    std::strcpy(out.oggRes, "stale");
    panel_->GetPhrase(&out, c.set, c.index);
    EXPECT_STREQ(out.say, c.say);
    if (c.say[0] == '\0') {
      EXPECT_STREQ(out.oggRes, "");
    }
    const char* movie = panel_->GetPhraseAnimation(c.set, c.index);
    if (c.movie == nullptr) {
      EXPECT_EQ(movie, nullptr);
    } else {
      EXPECT_STREQ(movie, c.movie);
    }
  }
}

TEST(EllipsizeText, KeepsWholeCharactersThatFitAndMarksACut) {
  // 14 characters of two bytes each, 28 bytes; the first 13 take exactly the 26 bytes allowed.
  const std::string wide14 =
                             "\xB0\xA1\xB0\xA2\xB0\xA3\xB0\xA4\xB0\xA5\xB0\xA6\xB0\xA7\xB0\xA8\xB0\xA9\xB0\xAA"
                             "\xB0\xAB\xB0\xAC\xB0\xAD\xB0\xAE";
  const std::string wide13 = wide14.substr(0, 26);
  struct Case {
    std::string text;
    std::uint32_t max;
    std::string expected;
  };
  // The results follow one rule: a character is taken only while two more bytes fit within the
  // limit, whatever its own width. A single byte at offset 25 is therefore cut, since 25 + 2
  // exceeds 26, while a double-byte character at offset 24 still fits. The dots come on top of the
  // limit. A lone lead byte counts as the end of the text, so it is dropped without dots.
  const Case cases[] = {
      {"", 26, ""},
      {std::string(25, 'a'), 26, std::string(25, 'a')},
      {std::string(26, 'a'), 26, std::string(25, 'a') + "..."},
      {std::string(30, 'a'), 26, std::string(25, 'a') + "..."},
      {wide13, 26, wide13},
      {wide14, 26, wide13 + "..."},
      // 24 single bytes leave room for no double-byte character beyond 26 bytes.
      {std::string(24, 'a') + "\xB0\xA1" + "b", 26, std::string(24, 'a') + "\xB0\xA1..."},
      {std::string(25, 'a') + "\xB0\xA1", 26, std::string(25, 'a') + "..."},
      // A lead byte right before the terminator is no character.
      {"ab\xB0", 26, "ab"},
      {std::string(25, 'a') + "\xB0", 26, std::string(25, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char out[64];
    // The filling holds no zero byte, so a missing terminator would show as extra characters.
    std::memset(out, 'z', sizeof out);
    EllipsizeText(out, c.text.c_str(), c.max);
    EXPECT_EQ(std::string(out), c.expected);
    // The output may be three bytes longer than the limit, so with the terminator the caller's
    // buffer needs max + 4 bytes.
    EXPECT_LE(std::strlen(out), c.max + 3);
  }
}

}  // namespace

// The player list: its bars, list and twelve columns, the layout with the game's values, the
// records and their rows and cells, the level and title lookups, and the scrolling.
#include "room/frame/user_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/room/member_skin.h"
#include "tests/ui/gui_test_support.h"
#include "ui/list_ctrl.h"
#include "ui/scroll_bar.h"

using namespace guitest;

namespace {

// With the 14 thick bars these sizes leave 203 by 123, the w and h from which the layout tests
// work.
constexpr int kListW = 217;
constexpr int kListH = 137;
constexpr int kListX = 30;
constexpr int kListY = 40;
constexpr int kBar = 14;  // the bars' thickness in the test skin
constexpr int kHeaderH = 20;
constexpr ARGB kRed = 0xFFFF0000u;
constexpr ARGB kBlack = 0xFF000000u;

const std::vector<member_skin::Image> kSkin = {
    {"frame.horzscroll", kBar, kBar, 13},   {"frame.vertscroll", kBar, kBar, 13},
    {"frame.ListHeaderL", 6, kHeaderH, 9}, {"frame.ListHeaderM", 6, kHeaderH, 9},
    {"frame.ListHeaderR", 6, kHeaderH, 9},
};

// Gives a copy of kSkin without the named image; a name that is not in it gives the full set.
std::vector<member_skin::Image> SkinWithout(const std::string& name) {
  std::vector<member_skin::Image> skin;
  for (const auto& image : kSkin) {
    if (image.name != name) skin.push_back(image);
  }
  return skin;
}

LevelRow Row(std::int64_t bound, const char* name) {
  LevelRow row;
  row.bound = bound;
  // The copy stops one byte short of the field, so a row made here cannot fill it. The test of an
  // unterminated name uses memcpy for that reason.
  std::strncpy(row.name, name, sizeof row.name - 1);
  return row;
}

// Holds what both fixtures share but builds nothing itself, so that a test can choose its skin
// before calling Build.
class UserListBase : public member_skin::SkinTest {
 protected:
  void TearDown() override {
    root_.reset();
    SkinTest::TearDown();
  }
  // The list made as the frame makes it, then given the frame's size.
  bool Build() {
    // A new root replaces the one from an earlier call, which lets a test build several times in a
    // row.
    root_ = std::make_unique<TestRoot>(400, 300);
    root_->painter = &painter_;
    list_ = new uiUserList;
    if (!list_->Create("玩家列表", 232, 150, nullptr, 0)) return false;
    if (!root_->AddChild(list_, kListX, kListY)) {
      // The root did not take the list, so it is deleted here, and the pointer is cleared so that
      // no test can reach it.
      delete list_;
      list_ = nullptr;
      return false;
    }
    list_->SetSize(kListW, kListH);
    return true;
  }

  RecordingPainter painter_;
  std::unique_ptr<TestRoot> root_;
  uiUserList* list_ = nullptr;
};

class UserListTest : public UserListBase {
 protected:
  void SetUp() override {
    UserListBase::SetUp();
    if (HasFatalFailure()) return;
    LoadSkin(kSkin);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Build());
  }

  uiListCtrl* List() const { return list_->GetList(); }
  // A player entering as the frame enters one: the record filled, then the row written.
  UserRecord* Enter(std::uint32_t low, std::uint32_t high, const UserInfo& info) {
    UserRecord* record = list_->GetUser(low, high, true);
    if (record == nullptr) return nullptr;
    record->user = info;
    list_->UpdateUser(low, high);
    return record;
  }
  static UserInfo Player(const char* nickname) {
    UserInfo info;
    std::strncpy(info.nickname, nickname, UserInfo::kNicknameSize);
    return info;
  }
  // The cells are reached through the record's own row, so the result does not depend on where the
  // row stands in the list.
  std::vector<std::string> Cells(const UserRecord* record) const {
    std::vector<std::string> cells;
    for (int c = 0; c < kUserListColumns; ++c) cells.push_back(List()->GetCell(record->row, c)->text);
    return cells;
  }
  std::vector<ARGB> Colours(const UserRecord* record) const {
    std::vector<ARGB> colours;
    for (int c = 0; c < kUserListColumns; ++c) colours.push_back(List()->GetCell(record->row, c)->colour);
    return colours;
  }
  // The row under a press on the n-th visible row.
  ListRow* PressRow(int n) {
    const int x = List()->GetAbsX() + 10;
    // Rows are 18 high and n counts from 0. For n = 2 the press lands 20 + 36 + 5 = 61 below the
    // list's top, 5 into the third row.
    const int y = List()->GetAbsY() + kHeaderH + 18 * n + 5;
    root_->Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    root_->Mouse(WM_LBUTTONUP, x, y);
    return List()->GetSelectedRow();
  }
  void Wheel(bool up) {
    // The notch goes into the high word of wParam, where a negative delta survives as its low 16
    // bits. The pointer is placed over the first row, inside the list.
    root_->Mouse(WM_MOUSEWHEEL, List()->GetAbsX() + 10, List()->GetAbsY() + kHeaderH + 5,
                 MAKEWPARAM(0, static_cast<unsigned>(up ? WHEEL_DELTA : -WHEEL_DELTA)));
  }
};

TEST_F(UserListTest, BuildsTwoBarsOverAListOfTwelveNamedColumns) {
  EXPECT_EQ(list_->GetClassInfo(), &GUI::kClassInfo);
  uiScrollBar* h = list_->GetHScroll();
  uiScrollBar* v = list_->GetVScroll();
  ASSERT_NE(h, nullptr);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(List(), nullptr);
  EXPECT_STREQ(h->GetName(), "横向滚动");
  EXPECT_FALSE(h->IsVertical());
  EXPECT_STREQ(v->GetName(), "纵向滚动");
  EXPECT_TRUE(v->IsVertical());
  EXPECT_STREQ(List()->GetName(), "uiListCtrl");
  // The bars are drawn over the list: the horizontal one last.
  ASSERT_EQ(list_->GetChildCount(), 3u);
  EXPECT_EQ(list_->GetChild(0), List());
  EXPECT_EQ(list_->GetChild(1), v);
  EXPECT_EQ(list_->GetChild(2), h);

  const char* titles[] = {"会员", "昵称", "财富", "职位", "等级", "积分",
                          "胜利", "失败", "平局", "逃跑", "盘数", "胜率"};
  // The widths add up to 60 + 5 * 80 + 6 * 50 = 760, the content width used by the test of the
  // bars' ranges.
  const int widths[] = {60, 80, 80, 80, 80, 80, 50, 50, 50, 50, 50, 50};
  ASSERT_EQ(List()->GetColumnCount(), kUserListColumns);
  ASSERT_EQ(List()->GetChildCount(), static_cast<std::uint32_t>(kUserListColumns));
  for (int c = 0; c < kUserListColumns; ++c) {
    SCOPED_TRACE(c);
    GUI* header = List()->GetChild(static_cast<std::uint32_t>(c));
    EXPECT_STREQ(header->GetName(), titles[c]);
    EXPECT_EQ(header->GetWidth(), widths[c]);
    EXPECT_EQ(header->GetHeight(), kHeaderH);
  }
}

TEST_F(UserListTest, TheSelectedRowIsOrangeWithBlackText) {
  // Each setter answers the colour it replaces: the one the build gave.
  EXPECT_EQ(List()->SetSelectionColor(0), 0xFFFE9400u);
  EXPECT_EQ(List()->SetSelectionTextColor(0), kBlack);
}

// Here w is 203 and h is 123. The horizontal bar lies at (1, 121) and is 197 wide, the vertical
// one at (207, 0) and is 116 high, and the list takes 203 by 118.
TEST_F(UserListTest, LaysOutTheBarsAlongTheEdgesAndTheListInsideThem) {
  const int w = kListW - kBar;
  const int h = kListH - kBar;
  EXPECT_EQ(list_->GetHScroll()->GetX(), 1);
  EXPECT_EQ(list_->GetHScroll()->GetY(), h - 2);
  EXPECT_EQ(list_->GetHScroll()->GetWidth(), w - 6);
  EXPECT_EQ(list_->GetHScroll()->GetHeight(), kBar);
  EXPECT_EQ(list_->GetVScroll()->GetX(), w + 4);
  EXPECT_EQ(list_->GetVScroll()->GetY(), 0);
  EXPECT_EQ(list_->GetVScroll()->GetWidth(), kBar);
  EXPECT_EQ(list_->GetVScroll()->GetHeight(), h - 7);
  EXPECT_EQ(List()->GetX(), 0);
  EXPECT_EQ(List()->GetY(), 0);
  EXPECT_EQ(List()->GetWidth(), w);
  EXPECT_EQ(List()->GetHeight(), h - 5);
}

// Each value is different, so a swapped pair or a value given to the wrong part shows up. No
// SetSize follows the setters, so each must lay the parts out by itself.
TEST_F(UserListTest, TheGamesLayoutValuesMoveAndResizeThePartsAtOnce) {
  const int w = kListW - kBar;
  const int h = kListH - kBar;
  list_->SetListOffset(2, 3);
  list_->SetListSizeAdjust(4, 5);
  list_->SetHScrollOffset(6, 7);
  // With 90 here and 120 for the vertical bar's width, an adjustment wrongly applied to a bar's
  // thickness could not go unnoticed.
  list_->SetHScrollSizeAdjust(8, 90);  // the height stays the bar's
  list_->SetVScrollOffset(10, 11);
  list_->SetVScrollSizeAdjust(120, 13);  // the width stays the bar's
  EXPECT_EQ(List()->GetX(), 2);
  EXPECT_EQ(List()->GetY(), 3);
  EXPECT_EQ(List()->GetWidth(), w + 4);
  EXPECT_EQ(List()->GetHeight(), h + 5 - 5);
  EXPECT_EQ(list_->GetHScroll()->GetX(), 6 + 1);
  EXPECT_EQ(list_->GetHScroll()->GetY(), h + 7 - 2);
  EXPECT_EQ(list_->GetHScroll()->GetWidth(), w + 8 - 6);
  EXPECT_EQ(list_->GetHScroll()->GetHeight(), kBar);
  EXPECT_EQ(list_->GetVScroll()->GetX(), w + 10 + 4);
  EXPECT_EQ(list_->GetVScroll()->GetY(), 11);
  EXPECT_EQ(list_->GetVScroll()->GetWidth(), kBar);
  EXPECT_EQ(list_->GetVScroll()->GetHeight(), h + 13 - 7);
}

// A bound is exclusive: 99 points still give A, but 100 gives B. Points at or above the last bound
// keep the last name, and negative points fall into the first row.
TEST_F(UserListTest, LevelNamesComeFromTheFirstRowWhoseBoundIsAboveThePoints) {
  const LevelRow table[] = {Row(100, "A"), Row(500, "B")};
  list_->SetLevelTable(table, 2);
  struct Case {
    std::int64_t points;
    const char* name;
  };
  const Case cases[] = {{-5, "A"},  {0, "A"},   {1, "A"},     {99, "A"},
                        {100, "B"}, {499, "B"}, {500, "B"},   {10000, "B"},
                        {INT64_MAX, "B"}, {INT64_MIN, "A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    EXPECT_STREQ(list_->LevelName(c.points), c.name);
  }
  // The title table is a table of its own.
  EXPECT_STREQ(list_->TitleName(1000), "");
  const LevelRow titles[] = {Row(1000, "平民"), Row(100000, "富翁")};
  list_->SetTitleTable(titles, 2);
  EXPECT_STREQ(list_->TitleName(999), "平民");
  EXPECT_STREQ(list_->TitleName(1000), "富翁");
  EXPECT_STREQ(list_->LevelName(100), "B");
}

TEST_F(UserListTest, WithoutRowsEveryLookupIsEmpty) {
  const LevelRow table[] = {Row(100, "A")};
  for (std::int32_t count : {0, -3}) {
    // The table pointer is valid, so the count alone makes the lookups empty. The null table below
    // is the reverse case, with a positive count.
    list_->SetLevelTable(table, count);
    for (std::int64_t points : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{100}, INT64_MAX}) {
      EXPECT_STREQ(list_->LevelName(points), "");
    }
  }
  list_->SetLevelTable(nullptr, 5);
  EXPECT_STREQ(list_->LevelName(100), "");
}

TEST_F(UserListTest, ATableOfMoreThanAHundredRowsKeepsTheFirstHundred) {
  std::vector<LevelRow> rows;
  // Row i has the bound 10 * (i + 1). Row 98 ends at 990 and row 99 at 1000, so 995 is found by
  // its bound, while 1000 and above fall back to the last kept row.
  for (int i = 0; i < 120; ++i) rows.push_back(Row(10 * (i + 1), ("L" + std::to_string(i)).c_str()));
  list_->SetLevelTable(rows.data(), 120);
  EXPECT_STREQ(list_->LevelName(995), "L99");
  EXPECT_STREQ(list_->LevelName(1000), "L99");
  // Row 100 (bound 1010) was not kept: the last kept row covers what lies above it.
  EXPECT_STREQ(list_->LevelName(1005), "L99");
  EXPECT_STREQ(list_->LevelName(5000), "L99");
}

// One of the field's 104 bytes is needed for the terminator, which leaves 103. In 52 double-byte
// characters the cut at 103 would split the last one, so 102 remain. A leading single byte shifts
// the pairs, and then 103 ends on a whole character.
TEST_F(UserListTest, ANameThatFillsItsFieldIsCutOnAWholeCharacterWithinIt) {
  struct Case {
    std::string name;  // all of the field, no terminator
    std::size_t kept;
  };
  std::string wide;
  for (int i = 0; i < 52; ++i) wide += "\xB5\xC8";
  const Case cases[] = {
      {std::string(104, 'x'), 103},
      {wide, 102},
      {"a" + wide.substr(0, 102) + "b", 103},
  };
  for (const Case& c : cases) {
    // Ties the cases to the field's size; with any other length the copy below would not fill the
    // field exactly.
    ASSERT_EQ(c.name.size(), sizeof LevelRow{}.name);
    LevelRow row;
    row.bound = 10;
    std::memcpy(row.name, c.name.data(), sizeof row.name);
    list_->SetLevelTable(&row, 1);
    EXPECT_EQ(std::string(list_->LevelName(5)), c.name.substr(0, c.kept));
  }
}

// The games played are wins, losses and draws, without escapes: 3 + 1 + 0 = 4, and 3 of 4 is
// 75.0%. With no games the rate is 0.0% rather than a division by zero. The member text appears
// for the value 1 but not for 2, and 4000000000 wins must not turn negative.
TEST_F(UserListTest, ShowsTheRecordInTwelveFormattedCells) {
  const LevelRow levels[] = {Row(100, "新手"), Row(500, "高手")};
  const LevelRow titles[] = {Row(1000, "平民"), Row(100000, "富翁")};
  list_->SetLevelTable(levels, 2);
  list_->SetTitleTable(titles, 2);
  struct Case {
    std::uint32_t member;
    std::int64_t wealth, points;
    std::uint32_t wins, losses, draws, escapes;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      {1, 1234567890123, 150, 3, 1, 0, 5,
       {"会员", "张三", "1234567890123", "富翁", "高手", "150", "3", "1", "0", "5", "4", "75.0%"}},
      {0, -20, 0, 0, 0, 0, 2, {"", "张三", "-20", "平民", "新手", "0", "0", "0", "0", "2", "0", "0.0%"}},
      {2, 999, 99, 1, 1, 1, 0, {"", "张三", "999", "平民", "新手", "99", "1", "1", "1", "0", "3", "33.3%"}},
      {1, 0, 0, 4000000000u, 0, 0, 0,
       {"会员", "张三", "0", "平民", "新手", "0", "4000000000", "0", "0", "0", "4000000000", "100.0%"}},
  };
  // A new key for each case gives it a record and row of its own, with nothing left from the case
  // before.
  std::uint32_t key = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(key);
    UserInfo info = Player("张三");
    info.member = c.member;
    info.wealth = c.wealth;
    info.points = c.points;
    info.wins = c.wins;
    info.losses = c.losses;
    info.draws = c.draws;
    info.escapes = c.escapes;
    UserRecord* record = Enter(key++, 0, info);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Cells(record), c.cells);
  }
}

TEST_F(UserListTest, TheOwnRowIsRedAndOtherRowsAreBlackButForTheMemberColumn) {
  // The two keys are the same halves in swapped order, so the own row is recognised only if both
  // halves are compared in their places.
  list_->SetSelf(7, 9);
  UserRecord* own = Enter(7, 9, Player("me"));
  UserRecord* other = Enter(9, 7, Player("other"));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Colours(own), std::vector<ARGB>(kUserListColumns, kRed));
  std::vector<ARGB> black(kUserListColumns, kBlack);
  black[0] = kRed;
  EXPECT_EQ(Colours(other), black);
  // The own key decides only the rows made afterwards.
  list_->SetSelf(9, 7);
  // Rewriting the row's text leaves its colours alone, even though the key is now the player's
  // own.
  list_->UpdateUser(9, 7);
  EXPECT_EQ(Colours(other), black);
}

TEST_F(UserListTest, AKnownKeyGivesItsRecordAndAnUnknownOneNeedsCreate) {
  EXPECT_EQ(list_->GetUser(1, 2, false), nullptr);
  EXPECT_EQ(List()->GetRowCount(), 0u);
  UserRecord* first = list_->GetUser(1, 2, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(list_->GetUser(1, 2, true), first);
  EXPECT_EQ(list_->GetUser(1, 2, false), first);
  EXPECT_EQ(List()->GetRowCount(), 1u);
  // MakeUserId takes the high half first, while GetUser takes the low half first.
  EXPECT_EQ(List()->GetRowData(first->row), MakeUserId(2, 1));
  // Low and high halves are not interchangeable.
  EXPECT_EQ(list_->GetUser(2, 1, false), nullptr);
  EXPECT_EQ(list_->UpdateUser(2, 1), false);
  EXPECT_EQ(list_->SetUserStatus(2, 1, 3), false);
}

TEST_F(UserListTest, NewPlayersAppearAtTheTop) {
  UserRecord* first = Enter(1, 0, Player("first"));
  UserRecord* second = Enter(2, 0, Player("second"));
  UserRecord* third = Enter(3, 0, Player("third"));
  // Pressing rows checks the order on screen: the last player to enter is in row 0 and the first
  // in row 2.
  EXPECT_EQ(PressRow(0), third->row);
  EXPECT_EQ(PressRow(1), second->row);
  EXPECT_EQ(PressRow(2), first->row);
}

TEST_F(UserListTest, AStatusIsStoredAndTheRowRewritten) {
  UserRecord* record = Enter(5, 0, Player("p"));
  // The record is changed without calling UpdateUser, so the 8 in the wins cell shows that
  // SetUserStatus rewrote the row.
  record->user.wins = 8;
  EXPECT_TRUE(list_->SetUserStatus(5, 0, 2));
  EXPECT_EQ(record->status, 2);
  EXPECT_EQ(Cells(record)[6], "8");
}

TEST_F(UserListTest, ARecordThatComesAgainIsDrawnAnew) {
  UserRecord* record = Enter(5, 0, Player("p"));
  root_->Render();
  painter_.invalidated.clear();
  record->user.wealth = 12000;
  ASSERT_TRUE(list_->UpdateUser(5, 0));
  EXPECT_EQ(Cells(record)[2], "12000");
  root_->Render();
  RECT covered = {1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (const RECT& r : painter_.invalidated) {
    covered = {std::min(covered.left, r.left), std::min(covered.top, r.top), std::max(covered.right, r.right),
               std::max(covered.bottom, r.bottom)};
  }
  const int x = List()->GetAbsX(), y = List()->GetAbsY();
  EXPECT_LE(covered.left, x);
  EXPECT_LE(covered.top, y + kHeaderH);
  EXPECT_GE(covered.right, x + List()->GetWidth());
  EXPECT_GE(covered.bottom, y + kHeaderH + 18);
}

TEST_F(UserListTest, RemovingAPlayerDeletesHisRowAndRecyclesAnEmptyRecord) {
  Enter(1, 0, Player("stays"));
  UserRecord* leaving = Enter(2, 0, Player("leaves"));
  // The status and the nickname are set so that leftovers would be seen if the record were handed
  // out again without being cleared.
  leaving->status = 4;
  EXPECT_FALSE(list_->RemoveUser(3, 0));
  EXPECT_EQ(List()->GetRowCount(), 2u);
  EXPECT_EQ(list_->GetUserCount(), 2u);
  EXPECT_TRUE(list_->RemoveUser(2, 0));
  EXPECT_EQ(List()->GetRowCount(), 1u);
  EXPECT_EQ(list_->GetUser(2, 0, false), nullptr);
  EXPECT_FALSE(list_->RemoveUser(2, 0));
  UserRecord* next = list_->GetUser(4, 0, true);
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->user.nickname, "");
  EXPECT_EQ(next->status, 0);
  EXPECT_NE(next->row, nullptr);
}

TEST_F(UserListTest, RemovingEveryoneEmptiesTheListAndScrollsBackToTheStart) {
  for (std::uint32_t key = 1; key <= 20; ++key) Enter(key, 0, Player("p"));
  // Twenty rows of 18 make 360 against 98 visible, so 40 is within the range. The list's scroll is
  // the bar's position negated.
  list_->GetVScroll()->SetPos(40);
  list_->GetVScroll()->NotifyPos();
  list_->GetHScroll()->SetPos(30);
  list_->GetHScroll()->NotifyPos();
  EXPECT_EQ(List()->GetScroll().y, -40);
  EXPECT_EQ(List()->GetScroll().x, -30);
  list_->RemoveAllUsers();
  EXPECT_EQ(List()->GetRowCount(), 0u);
  EXPECT_EQ(list_->GetUserCount(), 0u);
  EXPECT_EQ(list_->GetVScroll()->GetPos(), 0);
  EXPECT_EQ(list_->GetHScroll()->GetPos(), 0);
  EXPECT_EQ(List()->GetScroll().x, 0);
  EXPECT_EQ(List()->GetScroll().y, 0);
  EXPECT_EQ(list_->GetUser(1, 0, false), nullptr);
  // The emptied list must still take players, including one with a key used before.
  EXPECT_NE(list_->GetUser(1, 0, true), nullptr);
}

// The range is the content less the visible part: 760 - 203 = 557 across, and 360 - 98 = 262 down
// for twenty rows. An empty list gives 0, not a negative range.
TEST_F(UserListTest, TheBarsRangesAreWhatTheContentOverflows) {
  const int visibleW = List()->GetWidth();
  const int visibleRows = List()->GetHeight() - kHeaderH;
  EXPECT_EQ(list_->GetHScroll()->GetRange(), 760 - visibleW);
  EXPECT_EQ(list_->GetVScroll()->GetRange(), 0);
  for (std::uint32_t key = 1; key <= 20; ++key) Enter(key, 0, Player("p"));
  EXPECT_EQ(list_->GetVScroll()->GetRange(), 20 * 18 - visibleRows);
  EXPECT_EQ(list_->GetVScroll()->GetPage(), 10);
  EXPECT_EQ(list_->GetVScroll()->GetStep(), 1);
}

TEST_F(UserListTest, TheWheelMovesTenPixelsANotchAndStopsAtTheEnds) {
  for (std::uint32_t key = 1; key <= 8; ++key) Enter(key, 0, Player("p"));
  const int range = list_->GetVScroll()->GetRange();
  // Eight rows give 144 - 98 = 46. More than 20 lets the first two notches run their full length,
  // and less than 200 makes sure that thirty more reach the end.
  ASSERT_GT(range, 20);
  ASSERT_LT(range, 200);
  Wheel(true);
  EXPECT_EQ(list_->GetVScroll()->GetPos(), 0);
  EXPECT_EQ(List()->GetScroll().y, 0);
  Wheel(false);
  Wheel(false);
  EXPECT_EQ(list_->GetVScroll()->GetPos(), 20);
  EXPECT_EQ(List()->GetScroll().y, -20);
  for (int i = 0; i < 30; ++i) Wheel(false);
  EXPECT_EQ(list_->GetVScroll()->GetPos(), range);
  EXPECT_EQ(List()->GetScroll().y, -range);
  Wheel(true);
  EXPECT_EQ(list_->GetVScroll()->GetPos(), range - 10);
}

// Derived from the base because UserListTest would load the complete skin and build the list
// before the test starts.
class UserListBuildTest : public UserListBase {};

TEST_F(UserListBuildTest, AMissingSkinFailsTheBuildWithItsLogLine) {
  struct Case {
    const char* missing;
    const char* line;
  };
  const Case cases[] = {
      {"frame.horzscroll", "创建frame.horzscroll失败"},
      {"frame.vertscroll", "创建frame.vertscroll失败"},
      {"frame.ListHeaderL", "创建frame.ListHeaderL失败"},
      {"frame.ListHeaderM", "创建frame.ListHeaderM失败"},
      {"frame.ListHeaderR", "创建frame.ListHeaderR失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    // The earlier skin has to go first, or the image left out now could still be found from the
    // round before.
    ResourceManager::Destroy();
    LoadSkin(SkinWithout(c.missing));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Build());
    // The line names the missing image, so a line logged in an earlier round cannot satisfy this
    // check.
    EXPECT_TRUE(log_.Has(c.line));
  }
}

}  // namespace

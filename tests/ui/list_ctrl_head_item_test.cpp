// The list's column header item: its centred caption, its states and their three-part bars,
// and the click it does not send.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/xfont_handle.h"
#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"
#include "ui/list_ctrl.h"
#include "ui/list_head_item.h"
#include "ui/text_ctrl.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace guitest;

namespace {

// The font sits in a public field, so SetUp can create it once the resources are loaded and the
// tests can measure text with the same font this painter reports. Until then it is 0.
class FontPainter : public RecordingPainter {
 public:
  HXFONT GetDefaultFont() override { return font; }
  HXFONT font = 0;
};

// One recorded image reduced to a frame index and its rectangle. The defaulted comparison lets
// ElementsAre match whole parts.
struct Part {
  int frame, x, y, w, h;
  bool operator==(const Part&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Part's namespace.
void PrintTo(const Part& p, std::ostream* os) {
  *os << "frame " << p.frame << " (" << p.x << "," << p.y << " " << p.w << "x" << p.h << ")";
}

// "head": nine frames, per state a left end 3 wide, a middle 5 wide and a right end 4 wide,
// all 20 high; "four": four frames of a plain button.
class HeadItemTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // A fatal failure in the base only leaves the base's SetUp, so it has to be checked here
    // before more is built on it.
    if (HasFatalFailure()) return;
    work_.Write("sheet.bmp", test_support::SolidBmp(40, 20, 0x80, 0x80, 0x80));
    std::string frames;
    const int widths[] = {3, 5, 4};
    // Frame i starts at x = i and takes its width from i % 3. Frame 4 gets "4,0,5,20", the middle
    // part of state 1.
    for (int i = 0; i < 9; ++i) {
      frames += "<aniframe texture=\"sheet\" bounds=\"" + std::to_string(i) + ",0," + std::to_string(widths[i % 3]) +
                ",20\"/>";
    }
    work_.Write("head.xml", "<animation size=\"12,20\">" + frames + "</animation>");
    std::string four;
    for (int i = 0; i < 4; ++i) four += "<aniframe texture=\"sheet\" bounds=\"0,0,6,6\"/>";
    work_.Write("four.xml", "<animation size=\"6,6\">" + four + "</animation>");
    ASSERT_EQ(LoadXml("<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>"
                      "<animation filename=\"head.xml\" resname=\"head\"/>"
                      "<animation filename=\"four.xml\" resname=\"four\"/></resources>"),
              1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    painter.font = CreateXFont("宋体", 12, 0, 0);
    ASSERT_NE(painter.font, 0u);
    root.painter = &painter;
    owner.log = &log;
  }
  // The children are detached first, then deleted one by one through made, so the root holds no
  // pointer to a deleted control. The font goes only after the controls are gone.
  void TearDown() override {
    root.RemoveAllChildren(false);
    for (GUI* g : made) delete g;
    DestroyXFont(painter.font);
    ResourceTest::TearDown();
  }

  uiListHeadItem* Header(const char* title, int width, const char* skin = "head") {
    auto* header = new uiListHeadItem;
    // Entered before the checks, so TearDown deletes the header even when creating or adding it
    // fails.
    made.push_back(header);
    EXPECT_TRUE(header->CreateFromAnimation(title, skin, width, 0, &owner, 0));
    EXPECT_TRUE(root.AddChild(header, 5, 7));
    return header;
  }
  // Turns the painter's images, in drawing order, into frame numbers by comparing each frame
  // pointer with the header's own frames. An image that is none of them gets -1, which no expected
  // part contains.
  std::vector<Part> Drawn(const GUI* header) const {
    std::vector<Part> parts;
    for (const RecordingPainter::Image& image : painter.images) {
      int frame = -1;
      for (std::uint32_t i = 0; i < header->GetFrameCount(); ++i) {
        if (image.frame == header->GetFrameInfo(i)) frame = static_cast<int>(i);
      }
      parts.push_back({frame, image.x, image.y, image.w, image.h});
    }
    return parts;
  }

  Log log;
  FontPainter painter;
  TestRoot root{300, 200};
  RecordingControl owner{nullptr, "owner"};
  std::vector<GUI*> made;
};

TEST_F(HeadItemTest, TheCaptionShowsTheTitleCentredInBlack) {
  uiListHeadItem* header = Header("等级", 50);
  EXPECT_EQ(header->GetClassInfo(), &uiButton::kClassInfo);
  EXPECT_EQ(header->GetHeight(), 20);
  uiTextCtrl* caption = header->GetCaption();
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption->GetName(), "标题栏内容");
  EXPECT_STREQ(caption->GetText(), "等级");
  EXPECT_EQ(caption->GetColor(), 0xFF000000u);
  const SIZE text = MeasureXFontText(painter.font, "等级");
  ASSERT_GT(text.cx, 0);
  EXPECT_EQ(caption->GetX(), (50 - text.cx) / 2);
  EXPECT_EQ(caption->GetY(), (20 - text.cy) / 2);
  // The header's size reaches the caption after it was centred.
  EXPECT_EQ(caption->GetWidth(), 50);
  EXPECT_EQ(caption->GetHeight(), 20);
  // The caption takes no input: the header is hit over it.
  POINT over = {5 + caption->GetX() + 1, 7 + caption->GetY() + 1};
  EXPECT_EQ(root.HitTest(&over), header);

  header->SetSize(80, 30);
  EXPECT_EQ(caption->GetWidth(), 80);
  EXPECT_EQ(caption->GetHeight(), 30);
  // The caption keeps the x worked out for the first width of 50; centring on the new width would
  // give (80 - text.cx) / 2.
  EXPECT_EQ(caption->GetX(), (50 - text.cx) / 2);
}

TEST_F(HeadItemTest, ATitleWiderThanTheHeaderIsCentredWithTheHalfTruncatedTowardZero) {
  const char* title = "a rather long column title";
  const SIZE text = MeasureXFontText(painter.font, title);
  // The parity is chosen so that the difference is odd and rounding shows. A text 150 wide gets
  // width 13: the difference is 137 and the expected x is -68, where rounding down would give -69.
  const int width = text.cx % 2 == 0 ? 13 : 12;  // an odd difference
  ASSERT_GT(text.cx, width);
  uiListHeadItem* header = Header(title, width);
  EXPECT_EQ(header->GetCaption()->GetX(), -((text.cx - width) / 2));
}

TEST_F(HeadItemTest, EachStateDrawsItsThreeFramesAsABar) {
  uiListHeadItem* header = Header("t", 50);
  // The disabled state and the unknown value 200 are both expected to end up as state 0.
  struct Case {
    std::uint8_t set;
    int state;
  } cases[] = {{UIBTN_NORMAL, 0}, {UIBTN_HOVER, 1}, {UIBTN_PRESSED, 2}, {UIBTN_DISABLED, 0}, {200, 0}};
  for (const Case& c : cases) {
    header->SetState(c.set, true);
    EXPECT_EQ(header->GetState(), c.state);
    painter.images.clear();
    root.Render();
    // State 2 uses frames 6, 7 and 8. In a header 50 wide at x 5 they start at 5, 8 and 51 with
    // widths 3, 43 and 4, which add up to 50.
    const int f = c.state * 3;
    EXPECT_THAT(Drawn(header),
                ElementsAre(Part{f, 5, 7, 3, 20}, Part{f + 1, 8, 7, 50 - 3 - 4, 20}, Part{f + 2, 5 + 50 - 4, 7, 4, 20}))
        << int{c.set};
  }
}

TEST_F(HeadItemTest, TheMouseMovesItThroughItsStatesWithoutAClick) {
  uiListHeadItem* header = Header("t", 50);
  root.Mouse(WM_MOUSEMOVE, 10, 10);
  EXPECT_EQ(header->GetState(), 1);
  root.Mouse(WM_LBUTTONDOWN, 10, 10);
  EXPECT_EQ(header->GetState(), 2);
  root.Mouse(WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(header->GetState(), 1);
  header->Enable(false);
  EXPECT_EQ(header->GetState(), 0);
  // The last number packs the mouse position relative to the header at (5, 7): x 10 - 5 = 5 in the
  // low half, y 10 - 7 = 3 in the high half.
  EXPECT_THAT(log, ::testing::Contains("owner:notify(t,0x103,2,0x30005)"));
  for (const std::string& line : log) EXPECT_EQ(line.find(",0x210,"), std::string::npos) << line;
}

TEST_F(HeadItemTest, FewerThanNineFramesDrawNothing) {
  Header("t", 50, "four");
  root.Render();
  EXPECT_THAT(painter.images, IsEmpty());
}

TEST_F(HeadItemTest, AListOfHeaderItemsSortsOnTheirClicks) {
  auto* list = new uiListCtrl;
  made.push_back(list);
  ASSERT_TRUE(list->Create("uiListCtrl", 200, 100, nullptr, 0));
  ASSERT_TRUE(root.AddChild(list, 0, 0));
  auto* header = new uiListHeadItem;
  // This header is not entered in made. After AddColumn the fixture reaches it only through the
  // list, which is in made.
  ASSERT_TRUE(header->CreateFromAnimation("名称", "head", 50, 0, nullptr, 0));
  ASSERT_EQ(list->AddColumn(header), 0);
  EXPECT_EQ(list->GetHeaderHeight(), 20);
  std::vector<int> sorts;
  struct Watcher : GUI {
    std::vector<int>* sorts;
    std::uint32_t OnNotify(GUI*, std::uint32_t code, WPARAM wParam, LPARAM lParam) override {
      // Both values are checked before the cast, because lParam points to a ListSortInfo only for
      // a sort notification.
      if (code == GUIN_LIST && wParam == LISTN_SORT)
        sorts->push_back(reinterpret_cast<const ListSortInfo*>(lParam)->state);
      return 0;
    }
  } watcher;
  watcher.sorts = &sorts;
  ASSERT_TRUE(watcher.Create("watcher", 1, 1, nullptr, 0));
  list->SetOwner(&watcher);
  for (int i = 0; i < 3; ++i) {
    root.Mouse(WM_LBUTTONDOWN, 10, 10);
    root.Mouse(WM_LBUTTONUP, 10, 10);
  }
  EXPECT_THAT(sorts, ElementsAre(1, 2, 1));
}

}  // namespace

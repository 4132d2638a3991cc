// The scroll bar: its parts from the skin, layout, position and range setters, buttons with
// auto-repeat, track paging, the thumb drag and the notifications to the owner.
#include "ui/scroll_bar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"
#include "ui/button.h"

using namespace guitest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Milliseconds read by the bar's clock once SetUp installs FakeNow. SetUp does not put the value
// back, so a test that depends on elapsed time has to assign its own start value first.
std::uint32_t g_now = 1000;
std::uint32_t FakeNow() { return g_now; }

// Frame i shows the one-pixel strip at x = i of the sheet, so the x of a part's first frame tells
// which skin frame the part starts at. The sheet is 16 pixels wide, which leaves room for the 13
// frames used here.
std::string Frames(int count) {
  std::string frames;
  for (int i = 0; i < count; ++i) {
    frames += "<aniframe texture=\"sheet\" bounds=\"" + std::to_string(i) + ",0,1,1\"/>";
  }
  return frames;
}

// Skins of 10 x 10 frames with 11, 12 and 13 frames, and a 16 x 60 one of 12.
class ScrollBarTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before work_ and the loader are used.
    if (HasFatalFailure()) return;
    platform::SetFakeClock(FakeNow);
    work_.Write("sheet.bmp", test_support::SolidBmp(16, 4, 0x40, 0x40, 0x40));
    std::string xml = "<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>";
    struct Skin {
      const char* name;
      const char* size;
      int frames;
    } skins[] = {{"bar11", "10,10", 11}, {"bar12", "10,10", 12}, {"bar13", "10,10", 13}, {"tall", "16,60", 12}};
    // Each skin becomes an animation file of its own, registered under the name that the tests
    // later put into uiScrollBarSkin.
    for (const Skin& s : skins) {
      work_.Write(std::string(s.name) + ".xml",
                  std::string("<animation size=\"") + s.size + "\">" + Frames(s.frames) + "</animation>");
      xml += std::string("<animation filename=\"") + s.name + ".xml\" resname=\"" + s.name + "\"/>";
    }
    // Twelve good frames, and a background frame whose texture does not exist.
    work_.Write("broken.xml", "<animation size=\"10,10\">" + Frames(12) +
                                  "<aniframe texture=\"nosuch\" bounds=\"0,0,1,1\"/></animation>");
    xml += "<animation filename=\"broken.xml\" resname=\"broken\"/>";
    ASSERT_EQ(LoadXml(xml + "</resources>"), 1);
    // Loading succeeds even with the "broken" skin registered, so its missing texture shows up
    // later, when a bar attaches and builds its parts.
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    // The owner is constructed with a null log and records into this one from here on.
    owner.log = &log;
  }
  void TearDown() override {
    platform::SetFakeClock(nullptr);
    ResourceTest::TearDown();
  }

  // A bar attached to the root at (20, 30), owned by the recording owner.
  uiScrollBar* Attach(std::uint32_t vertical, const char* skin = "bar13", int length = 100) {
    // The root takes the bar over only when AddChild succeeds; a refused bar stays with the test,
    // which then has to delete it.
    auto* bar = new uiScrollBar;
    uiScrollBarSkin record = {vertical, skin};
    // These are EXPECT checks because the ASSERT macros return without a value and cannot be used
    // in a function that returns a pointer.
    EXPECT_TRUE(bar->Create("bar", &record, length, &owner));
    EXPECT_TRUE(root.AddChild(bar, 20, 30));
    // Drops whatever creation and attachment recorded. A second Attach in the same test therefore
    // also wipes the notifications of the first bar, so they must be checked before it.
    log.clear();
    return bar;
  }

  // Looks a part up by name because indexes shift: the first child is SBTN_LAST with a 12-frame
  // skin but SBACK with a 13-frame one. The result is null for an unknown name, and the callers
  // use it unchecked.
  static GUI* Part(uiScrollBar* bar, const char* name) {
    for (std::uint32_t i = 0; i < bar->GetChildCount(); ++i) {
      if (std::strcmp(bar->GetChild(i)->GetName(), name) == 0) return bar->GetChild(i);
    }
    return nullptr;
  }
  // The cast is unchecked, so the name must be that of one of the SBTN_ parts.
  static uiButton* Button(uiScrollBar* bar, const char* name) { return static_cast<uiButton*>(Part(bar, name)); }

  // The scroll notifications the owner received, as "code:position".
  std::vector<std::string> Scrolls() const {
    std::vector<std::string> out;
    for (const std::string& line : log) {
      for (const char* code : {"0x220", "0x221"}) {
        std::string head = std::string("owner:notify(bar,") + code + ",";
        // Matches at the start of the line, then takes the text up to the next comma:
        // "owner:notify(bar,0x221,7,..." gives "0x221:7". Only bars named "bar" are found.
        // Vertical ones send 0x221 and horizontal ones 0x220, which keeps two bars in one log
        // apart.
        if (line.rfind(head, 0) == 0) {
          out.push_back(std::string(code) + ":" + line.substr(head.size(), line.find(',', head.size()) - head.size()));
        }
      }
    }
    return out;
  }

  void Click(int x, int y) {
    root.Mouse(WM_LBUTTONDOWN, x, y);
    root.Mouse(WM_LBUTTONUP, x, y);
  }

  // Members are destroyed in reverse order, so the root and its bars go first, then the owner they
  // point to, then the log the owner writes to. Keep this order.
  Log log;
  RecordingControl owner{nullptr, "owner"};
  TestRoot root{300, 300};
};

TEST_F(ScrollBarTest, CreateTakesTheSkinsThicknessAndAtLeastItsLength) {
  uiScrollBar tall;
  uiScrollBarSkin vertical = {1, "tall"};
  // The requested 20 is shorter than the skin's 60, so the height becomes 60 while the width is
  // the skin's 16. The horizontal bar below asks for 100, more than the skin's 16, and gets it.
  ASSERT_TRUE(tall.Create("v", &vertical, 20, nullptr));
  EXPECT_EQ(tall.GetWidth(), 16);
  EXPECT_EQ(tall.GetHeight(), 60);
  uiScrollBar wide;
  uiScrollBarSkin horizontal = {0, "tall"};
  ASSERT_TRUE(wide.Create("h", &horizontal, 100, nullptr));
  EXPECT_EQ(wide.GetWidth(), 100);
  EXPECT_EQ(wide.GetHeight(), 60);

  uiScrollBar missing;
  uiScrollBarSkin none = {1, "nothing"};
  // An unknown skin name and a null skin record both make Create return false.
  EXPECT_FALSE(missing.Create("m", &none, 20, nullptr));
  EXPECT_FALSE(missing.Create("m", nullptr, 20, nullptr));

  EXPECT_STREQ(tall.GetClassInfo()->name, "uiScrollBar");
  EXPECT_EQ(tall.GetClassInfo()->base, &GUI::kClassInfo);
  // These are the values a bar has before any SetRange call, and several tests below calculate
  // with them.
  EXPECT_EQ(tall.GetPos(), 0);
  EXPECT_EQ(tall.GetRange(), 100);
  EXPECT_EQ(tall.GetPage(), 10);
  EXPECT_EQ(tall.GetStep(), 1);
}

TEST_F(ScrollBarTest, TwelveFramesBuildThreeButtonsAndAThirteenthTheBackgroundBehindThem) {
  uiScrollBar* plain = Attach(1, "bar12");
  ASSERT_EQ(plain->GetChildCount(), 3u);
  EXPECT_STREQ(plain->GetChild(0)->GetName(), "SBTN_LAST");
  EXPECT_STREQ(plain->GetChild(1)->GetName(), "SBTN_MOVE");
  EXPECT_STREQ(plain->GetChild(2)->GetName(), "SBTN_NEXT");
  EXPECT_STREQ(plain->GetChild(1)->GetClassInfo()->name, "uiButton");
  EXPECT_TRUE(Button(plain, "SBTN_LAST")->IsAutoRepeat());
  EXPECT_FALSE(Button(plain, "SBTN_MOVE")->IsAutoRepeat());
  EXPECT_TRUE(Button(plain, "SBTN_NEXT")->IsAutoRepeat());
  EXPECT_EQ(Part(plain, "SBTN_NEXT")->GetFrameInfo(0)->x, 8);  // frames 8 to 11 of the skin

  uiScrollBar* full = Attach(1, "bar13");
  ASSERT_EQ(full->GetChildCount(), 4u);
  // The background is the first child, ahead of the buttons, which moves each button one index up.
  GUI* back = full->GetChild(0);
  EXPECT_STREQ(back->GetName(), "SBACK");
  EXPECT_EQ(back->GetFrameCount(), 1u);
  EXPECT_EQ(back->GetFrameInfo(0)->x, 12);
  EXPECT_EQ(back->GetY(), 10);
  EXPECT_EQ(back->GetHeight(), 80);  // between the two buttons
  // The background takes no input: a press on the track reaches the bar.
  POINT onTrack = {25, 30 + 70};
  // Bar-local y 70 lies within the background's span of 10 to 90 and clear of the thumb at 10 to
  // 20, so the background is the one part that could have taken this hit.
  EXPECT_EQ(root.HitTest(&onTrack), full);
}

TEST_F(ScrollBarTest, TooFewFramesOrAFailedPartFailTheAttachmentAndLeaveNoParts) {
  auto* bar = new uiScrollBar;
  uiScrollBarSkin skin = {1, "bar11"};
  // Create accepts a skin that has too few frames. The count matters when the bar is attached and
  // the parts are built, so the failure comes from AddChild.
  ASSERT_TRUE(bar->Create("bar", &skin, 100, nullptr));
  EXPECT_FALSE(root.AddChild(bar, 0, 0));
  EXPECT_EQ(bar->GetChildCount(), 0u);
  EXPECT_EQ(root.GetChildCount(), 0u);
  delete bar;

  // A part that cannot be made takes the ones made before it away again.
  auto* broken = new uiScrollBar;
  uiScrollBarSkin brokenSkin = {1, "broken"};
  ASSERT_TRUE(broken->Create("broken", &brokenSkin, 100, nullptr));
  EXPECT_FALSE(root.AddChild(broken, 0, 0));
  EXPECT_EQ(broken->GetChildCount(), 0u);
  EXPECT_FALSE(root.AddChild(broken, 0, 0));  // and again, from scratch
  EXPECT_EQ(broken->GetChildCount(), 0u);
  delete broken;
}

TEST_F(ScrollBarTest, PositionsAreClampedAndPlaceTheThumbAlongTheTrack) {
  // 100 long with 10-pixel buttons: the thumb runs over 70 pixels from y 10.
  struct Case {
    int set, pos, thumbY;
  } cases[] = {{0, 0, 10}, {50, 50, 45}, {200, 100, 80}, {-5, 0, 10}, {99, 99, 79}};
  uiScrollBar* bar = Attach(1);
  GUI* thumb = Part(bar, "SBTN_MOVE");
  for (const Case& c : cases) {
    // The thumb's top is 10 + position * 70 / 100 without the fraction: 50 gives 45, and 99 gives
    // 10 + 69.3, which lands on 79. The position is clamped first, so 200 is placed like 100.
    EXPECT_EQ(bar->SetPos(c.set), 1);
    EXPECT_EQ(bar->GetPos(), c.pos) << c.set;
    EXPECT_EQ(thumb->GetY(), c.thumbY) << c.set;
    EXPECT_EQ(thumb->GetX(), 0);
  }
  EXPECT_EQ(Part(bar, "SBTN_LAST")->GetY(), 0);
  EXPECT_EQ(Part(bar, "SBTN_NEXT")->GetY(), 90);

  uiScrollBar* across = Attach(0);
  across->SetPos(50);
  EXPECT_EQ(Part(across, "SBTN_MOVE")->GetX(), 45);
  EXPECT_EQ(Part(across, "SBTN_MOVE")->GetY(), 0);
  EXPECT_EQ(Part(across, "SBTN_NEXT")->GetX(), 90);
  EXPECT_EQ(Part(across, "SBACK")->GetX(), 10);
  EXPECT_EQ(Part(across, "SBACK")->GetWidth(), 80);
  EXPECT_THAT(Scrolls(), IsEmpty());  // the owner's own moves never notify
}

TEST_F(ScrollBarTest, RangesClampPageAndStepAndAnEmptyRangeDisablesTheParts) {
  struct Case {
    // The range is raised to at least 0, the page is cut to the range, and the step is kept
    // between 1 and the range: 50, 100, 0 becomes 50, 50, 1, and 30, 7, 40 becomes 30, 7, 30. An
    // empty range makes all three 0.
    int range, page, step;
    int wantRange, wantPage, wantStep;
  } cases[] = {
      {0, 10, 1, 0, 0, 0}, {50, 100, 0, 50, 50, 1}, {-3, 5, 5, 0, 0, 0}, {30, 7, 40, 30, 7, 30}, {1, 1, 1, 1, 1, 1},
  };
  uiScrollBar* bar = Attach(1);
  for (const Case& c : cases) {
    // Starts each case from a wide range with the position at its end, so that the new range has
    // to pull the position in. The range must come first because SetPos clamps to the current one.
    // It also revives the parts after an empty range.
    bar->SetRange(1000, 10, 1);
    bar->SetPos(1000);
    EXPECT_EQ(bar->SetRange(c.range, c.page, c.step), 1);
    EXPECT_EQ(bar->GetRange(), c.wantRange) << c.range;
    EXPECT_EQ(bar->GetPage(), c.wantPage) << c.range;
    EXPECT_EQ(bar->GetStep(), c.wantStep) << c.range;
    EXPECT_EQ(bar->GetPos(), c.wantRange) << c.range;  // clamped into the new range
    bool on = c.wantRange > 0;
    for (const char* name : {"SBTN_LAST", "SBTN_MOVE", "SBTN_NEXT"}) {
      EXPECT_EQ(Button(bar, name)->IsEnabled(), on) << name << " " << c.range;
      EXPECT_EQ(Button(bar, name)->GetFrame(), on ? UIBTN_NORMAL : UIBTN_DISABLED) << name;
    }
    // With an empty range the thumb is hidden as well as disabled.
    EXPECT_EQ(Part(bar, "SBTN_MOVE")->IsVisible(), on) << c.range;
  }
  EXPECT_THAT(Scrolls(), IsEmpty());
}

TEST_F(ScrollBarTest, ARangeSetBeforeAttachingReachesThePartsWhenAttached) {
  struct Case {
    int range;
    bool on;
  } cases[] = {{0, false}, {-1, false}, {40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    auto* bar = new uiScrollBar;
    uiScrollBarSkin record = {1, "bar13"};
    ASSERT_TRUE(bar->Create("bar", &record, 100, &owner));
    // The bar has no parts yet, so the range can only be stored here and has to be applied to the
    // buttons when AddChild builds them.
    bar->SetRange(c.range, 10, 1);
    ASSERT_TRUE(root.AddChild(bar, 20, 30));
    for (const char* name : {"SBTN_LAST", "SBTN_MOVE", "SBTN_NEXT"}) {
      EXPECT_EQ(Button(bar, name)->IsEnabled(), c.on) << name;
      EXPECT_EQ(Button(bar, name)->GetFrame(), c.on ? UIBTN_NORMAL : UIBTN_DISABLED) << name;
    }
    EXPECT_EQ(Part(bar, "SBTN_MOVE")->IsVisible(), c.on);
    delete bar;
  }
}

TEST_F(ScrollBarTest, ButtonClicksStepAndAlwaysNotify) {
  uiScrollBar* bar = Attach(1);
  // With a step of 7 the clicks go 0, 7, 14 and back to 7. The two SetPos calls that follow add no
  // entries of their own; the clicks after them report 100 and 0 unchanged.
  bar->SetRange(100, 10, 7);
  Click(25, 30 + 95);  // forward
  Click(25, 30 + 95);
  Click(25, 30 + 5);  // back
  bar->SetPos(100);
  Click(25, 30 + 95);  // at the end: unchanged, still told
  bar->SetPos(0);
  Click(25, 30 + 5);
  EXPECT_THAT(Scrolls(), ElementsAre("0x221:7", "0x221:14", "0x221:7", "0x221:100", "0x221:0"));

  log.clear();
  // The empty range disables the buttons, so a click on the arrow sends nothing, unlike a click at
  // the end of a usable range.
  bar->SetRange(0, 0, 0);
  Click(25, 30 + 95);
  EXPECT_THAT(Scrolls(), IsEmpty());

  Attach(0);
  Click(20 + 95, 35);
  EXPECT_THAT(Scrolls(), ElementsAre("0x220:1"));
}

TEST_F(ScrollBarTest, AHeldButtonRepeatsEveryFrameAfterHalfASecond) {
  uiScrollBar* bar = Attach(1);
  g_now = 1000;
  root.Mouse(WM_LBUTTONDOWN, 25, 30 + 95);
  g_now = 1400;
  root.UpdateTree(0.03f);
  EXPECT_THAT(Scrolls(), IsEmpty());
  // The passes at 501, 530 and 560 milliseconds after the press each add one step, while the one
  // at 400 added none. The release then counts as an ordinary click and brings the fourth.
  for (std::uint32_t t : {1501u, 1530u, 1560u}) {
    g_now = t;
    root.UpdateTree(0.03f);
  }
  root.Mouse(WM_LBUTTONUP, 25, 30 + 95);
  EXPECT_THAT(Scrolls(), ElementsAre("0x221:1", "0x221:2", "0x221:3", "0x221:4"));
  EXPECT_EQ(bar->GetPos(), 4);
}

TEST_F(ScrollBarTest, APressOnTheTrackPagesTowardsIt) {
  uiScrollBar* bar = Attach(1);
  // Each press moves by the page of 10 towards the mouse: 50 goes to 40 for y 20, then back to 50
  // for y 70. From 95 the last press gives 85.
  bar->SetPos(50);  // thumb from y 45 to 55
  root.Mouse(WM_LBUTTONDOWN, 25, 30 + 20);
  root.Mouse(WM_LBUTTONUP, 25, 30 + 20);  // release and click page no more
  root.Mouse(WM_LBUTTONDOWN, 25, 30 + 70);
  // Called directly, with bar-local coordinates, because a press sent through the root at this
  // height would land on the thumb instead of the track.
  bar->OnLButton(3, 45, MSTATE_DOWN);  // level with the thumb's top: no change, still told
  bar->SetPos(95);
  root.Mouse(WM_LBUTTONDOWN, 25, 30 + 20);
  EXPECT_THAT(Scrolls(), ElementsAre("0x221:40", "0x221:50", "0x221:50", "0x221:85"));

  uiScrollBar* across = Attach(0);
  // Position 98 puts the thumb at y 78 to 88, so y 89 is just beyond it. The page would lead to
  // 108, which is cut to 100.
  bar->SetPos(98);
  bar->OnLButton(3, 89, MSTATE_DOWN);  // past the end: clamped
  across->OnLButton(60, 3, MSTATE_DOWN);
  across->OnLButton(60, 3, MSTATE_DBLCLK);
  EXPECT_THAT(Scrolls(), ElementsAre("0x221:100", "0x220:10"));
  EXPECT_THAT(log, ::testing::Not(::testing::Contains(::testing::HasSubstr("0x103"))));  // no base slot 17

  log.clear();
  bar->SetRange(0, 0, 0);
  bar->OnLButton(3, 60, MSTATE_DOWN);
  EXPECT_THAT(Scrolls(), IsEmpty());
}

TEST_F(ScrollBarTest, DraggingTheThumbMapsItsTrackOntoTheRange) {
  struct Case {
    std::uint32_t vertical;
  } cases[] = {{1}, {0}};
  for (const Case& c : cases) {
    uiScrollBar* bar = Attach(c.vertical);
    GUI* thumb = Part(bar, "SBTN_MOVE");
    // Mouse positions along the bar and across it, in window coordinates.
    auto at = [&](int along, int across) {
      return c.vertical != 0 ? POINT{20 + across, 30 + along} : POINT{20 + along, 30 + across};
    };
    auto drag = [&](int along, int across) {
      // The drag advances in the update pass, which reads lastMouse, so both the new position and
      // the pass are needed for each step.
      root.lastMouse = at(along, across);
      root.UpdateTree(0.03f);
    };
    auto alongOf = [&](GUI* g) { return c.vertical != 0 ? g->GetAbsY() - 30 : g->GetAbsX() - 20; };
    auto acrossOf = [&](GUI* g) { return c.vertical != 0 ? g->GetAbsX() - 20 : g->GetAbsY() - 30; };
    POINT press = at(15, 5);  // grabbed 5 pixels into the thumb
    // The 5 pixels between the mouse and the thumb's top are kept for the whole drag: the mouse at
    // 50 puts the top at 45, and (45 - 10) / 70 * 100 gives 50.
    root.Mouse(WM_LBUTTONDOWN, press.x, press.y);

    drag(500, 40);  // far past the end, and off the bar
    EXPECT_EQ(alongOf(thumb), 80);
    EXPECT_EQ(acrossOf(thumb), 0);
    EXPECT_EQ(bar->GetPos(), 100);
    drag(-300, -9);
    EXPECT_EQ(alongOf(thumb), 10);
    EXPECT_EQ(bar->GetPos(), 0);
    drag(50, 0);  // top at 45: half the track
    EXPECT_EQ(alongOf(thumb), 45);
    EXPECT_EQ(bar->GetPos(), 50);
    drag(51, 0);
    EXPECT_EQ(bar->GetPos(), 51);  // trunc(36 / 70 * 100)
    root.Mouse(WM_LBUTTONUP, at(51, 0).x, at(51, 0).y);
    const char* code = c.vertical != 0 ? "0x221:" : "0x220:";
    EXPECT_THAT(Scrolls(), ElementsAre(std::string(code) + "100", std::string(code) + "0", std::string(code) + "50",
                                       std::string(code) + "51"));
    // Laying the thumb out for position 51 would put it at 10 + 35.7, so at 45, and it would jump
    // a pixel away from the mouse.
    EXPECT_EQ(alongOf(thumb), 46);  // not laid out again by the drag
  }
}

TEST_F(ScrollBarTest, ADragStepThatKeepsThePositionSendsNothing) {
  uiScrollBar* bar = Attach(1);
  bar->SetRange(7, 1, 1);  // ten pixels of track per position
  root.Mouse(WM_LBUTTONDOWN, 25, 30 + 15);
  root.lastMouse = {25, 30 + 18};
  root.UpdateTree(0.03f);
  // The thumb follows the mouse by 3 pixels although 3 / 70 * 7 is still position 0.
  EXPECT_EQ(Part(bar, "SBTN_MOVE")->GetAbsY(), 30 + 13);
  EXPECT_EQ(bar->GetPos(), 0);
  root.lastMouse = {25, 30 + 26};
  root.UpdateTree(0.03f);
  EXPECT_EQ(bar->GetPos(), 1);  // trunc(11 / 70 * 7)
  EXPECT_THAT(Scrolls(), ElementsAre("0x221:1"));
}

TEST_F(ScrollBarTest, ResizingKeepsTheThicknessAndLaysOutAgain) {
  uiScrollBar* bar = Attach(1);
  // At the end of the range the thumb's place depends on the length: the new run is 200 - 30 = 170
  // pixels, so its top moves to 10 + 170 = 180.
  bar->SetPos(100);
  EXPECT_TRUE(bar->SetSize(50, 200));
  EXPECT_EQ(bar->GetWidth(), 10);
  EXPECT_EQ(bar->GetHeight(), 200);
  EXPECT_EQ(Part(bar, "SBTN_NEXT")->GetY(), 190);
  EXPECT_EQ(Part(bar, "SBTN_MOVE")->GetY(), 180);
  EXPECT_EQ(Part(bar, "SBACK")->GetHeight(), 180);

  uiScrollBar* across = Attach(0);
  EXPECT_TRUE(across->SetSize(60, 40));
  EXPECT_EQ(across->GetSize().cx, 60);
  EXPECT_EQ(across->GetSize().cy, 10);
}

TEST_F(ScrollBarTest, ABarWithoutRoomForATrackHidesItsThumbAndBackground) {
  uiScrollBar* bar = Attach(0, "bar13", 10);  // as long as one button
  EXPECT_EQ(bar->GetWidth(), 10);
  // The range is still usable, so it is the lack of room that hides the thumb here.
  EXPECT_EQ(bar->GetRange(), 100);
  EXPECT_FALSE(Part(bar, "SBTN_MOVE")->IsVisible());
  EXPECT_FALSE(Part(bar, "SBACK")->IsVisible());
  // Dragging a thumb without a track changes nothing.
  POINT position = {0, 0};
  // Called directly because a hidden thumb cannot be grabbed with the mouse. The run would be 10 -
  // 30 = -20 pixels, from which no position can be derived.
  bar->OnChildDragging(Part(bar, "SBTN_MOVE"), &position);
  EXPECT_EQ(bar->GetPos(), 0);
  EXPECT_THAT(Scrolls(), IsEmpty());
}

TEST_F(ScrollBarTest, ABarWithAnImageOfItsOwnStaysAPlainImageWithoutParts) {
  auto* bar = new uiScrollBar;
  uiScrollBarSkin skin = {1, "bar13"};
  ASSERT_TRUE(bar->Create("bar", &skin, 100, &owner));
  // The image has to be set before the bar is attached, since AddChild is what would otherwise
  // build the parts.
  ASSERT_TRUE(bar->SetAnimation("bar13", 12, 1, false));
  ASSERT_TRUE(root.AddChild(bar, 0, 0));
  EXPECT_EQ(bar->GetChildCount(), 0u);
  // Positions are still kept; input has nothing to act on.
  bar->SetRange(50, 5, 2);
  EXPECT_EQ(bar->SetPos(70), 1);
  EXPECT_EQ(bar->GetPos(), 50);
  EXPECT_TRUE(bar->SetSize(30, 120));
  // Without parts the given width is taken as it is, whereas a bar with parts keeps its skin's
  // thickness.
  EXPECT_EQ(bar->GetWidth(), 30);
  log.clear();
  bar->OnLButton(1, 1, MSTATE_DOWN);
  POINT position = {0, 0};
  // There is no thumb to pass, so the bar itself stands in as the dragged child.
  bar->OnChildDragging(bar, &position);
  EXPECT_THAT(Scrolls(), IsEmpty());
}

}  // namespace

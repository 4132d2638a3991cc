// The four-state button: state frames from the mouse, the click, disabling, auto-repeat, and
// the class records of the simple controls.
#include "ui/button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"
#include "ui/push_button.h"
#include "ui/style_ctrl.h"
#include "ui/text_ctrl.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace guitest;

namespace {

// The time the platform clock reports during these tests. They move it by hand, so half a second
// passes without waiting.
std::uint32_t g_now = 0;
std::uint32_t FakeNow() { return g_now; }

// Logs the slots 40 and 41 calls, then runs the button's own.
class LoggingButton : public uiButton {
 public:
  explicit LoggingButton(Log* log) : log_(log) {}
  void OnClick() override {
    // Logged before the base call, so that whatever the base then tells the owner comes after this
    // entry.
    log_->push_back("click");
    uiButton::OnClick();
  }
  void SetState(std::uint8_t state, bool silent) override {
    log_->push_back("state(" + std::to_string(state) + (silent ? ",silent)" : ")"));
    uiButton::SetState(state, silent);
  }

 private:
  // Borrowed from the fixture, not owned.
  Log* log_;
};

// An eight-frame animation, frame i at x = i with the sound effect "e<i>", and a button made
// from it at (10, 10) in a root, reporting to an owner that logs what it hears.
class ButtonTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be looked
    // for here.
    if (HasFatalFailure()) return;
    g_now = 100000;
    platform::SetFakeClock(FakeNow);
    work_.Write("sheet.bmp", test_support::SolidBmp(40, 40, 0x80, 0x80, 0x80));
    std::string frames, effects;
    for (int i = 0; i < 8; ++i) {
      const std::string n = std::to_string(i);
      // Each frame has an effect of its own, so the handle that was played tells which frame it
      // came from.
      work_.Write("e" + n + ".wav", "RIFF");
      frames += "<aniframe texture=\"sheet\" bounds=\"" + n + ",0,16,12\" effect=\"e" + n + "\"/>";
      effects += "<effect filename=\"e" + n + ".wav\" resname=\"e" + n + "\"/>";
    }
    work_.Write("btn.xml", "<animation size=\"16,12\">" + frames + "</animation>");
    ASSERT_EQ(LoadXml("<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>" + effects +
                      "<animation filename=\"btn.xml\" resname=\"btn\"/></resources>"),
              1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    owner.log = &log;
    button = new LoggingButton(&log);
    ASSERT_TRUE(button->Create("ok", "btn", &owner));
    ASSERT_TRUE(root.AddChild(button, 10, 10));
    // Drops what creating and adding the button logged or played, so each test starts with empty
    // lists.
    log.clear();
    resource_test::Sounds().played.clear();
  }
  void TearDown() override {
    // The fake clock is set for the whole process and would otherwise stay in force for later
    // tests.
    platform::SetFakeClock(nullptr);
    ResourceTest::TearDown();
  }

  // The effect handle of frame i, as the sound table records its playback.
  platform::HSAMPLE SoundOf(int frame) const { return button->GetFrameInfo(frame)->effect; }
  const std::vector<platform::HSAMPLE>& Played() const { return resource_test::Sounds().played; }

  // Declared first and therefore destroyed last, so the root and the owner can still log while
  // they are destroyed.
  Log log;
  TestRoot root;
  // The log is not passed here; SetUp connects it before the button is created.
  RecordingControl owner{nullptr, "owner"};
  LoggingButton* button = nullptr;
};

TEST_F(ButtonTest, CreatesFromFourFramesAtOneFramesSize) {
  EXPECT_EQ(button->GetFrameCount(), 4u);
  EXPECT_EQ(button->GetWidth(), 16);
  EXPECT_EQ(button->GetHeight(), 12);
  // A frame's x equals its index in the sheet, so x = 3 shows that the button took frames 0 to 3
  // of the eight.
  EXPECT_EQ(button->GetFrameInfo(3)->x, 3);
  // A button that has already been created refuses a second Create.
  EXPECT_FALSE(button->Create("again", "btn", nullptr));

  uiButton second;
  // Starting at frame 4 takes frames 4 to 7, the last start that still leaves four.
  ASSERT_TRUE(second.CreateFrames("second", "btn", 4, nullptr));
  EXPECT_EQ(second.GetFrameCount(), 4u);
  EXPECT_EQ(second.GetFrameInfo(0)->x, 4);
  EXPECT_EQ(second.GetFrameInfo(3)->x, 7);

  uiButton missing, beyond, unnamed;
  EXPECT_FALSE(missing.Create("m", "nothing", nullptr));
  EXPECT_FALSE(beyond.CreateFrames("b", "btn", 5, nullptr));  // frames 5 to 8 of 8
  EXPECT_FALSE(unnamed.Create("", "btn", nullptr));
}

TEST_F(ButtonTest, HoverPressAndReleaseShowTheirFramesAndClick) {
  // The button covers x 10 to 25 and y 10 to 21, so (12, 12) is (2, 2) inside it. The owner hears
  // this as 0x20002, with y in the high half; the release at (13, 14) becomes 0x40003.
  root.Mouse(WM_MOUSEMOVE, 12, 12);
  EXPECT_EQ(button->GetFrame(), UIBTN_HOVER);
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  EXPECT_EQ(button->GetFrame(), UIBTN_PRESSED);
  root.Mouse(WM_LBUTTONUP, 13, 14);
  EXPECT_EQ(button->GetFrame(), UIBTN_HOVER);
  root.Mouse(WM_MOUSEMOVE, 100, 100);
  EXPECT_EQ(button->GetFrame(), UIBTN_NORMAL);
  // A release over the button tells the owner twice: 0x103 with 0 before the click, and 0x103 with
  // 2 after it. The click itself is the 0x210 between them. The silent state changes are those of
  // the release and of the mouse leaving.
  EXPECT_THAT(
      log, ElementsAre("state(1)", "owner:notify(ok,0x101,0,0x0)", "state(2)", "owner:notify(ok,0x103,1,0x20002)",
                       "state(1,silent)", "owner:notify(ok,0x103,0,0x40003)", "click", "owner:notify(ok,0x210,1,0x0)",
                       "owner:notify(ok,0x103,2,0x40003)", "owner:notify(ok,0x102,0,0x0)", "state(0,silent)"));
  // Only the hover and the press play their frame's sound.
  EXPECT_THAT(Played(), ElementsAre(SoundOf(UIBTN_HOVER), SoundOf(UIBTN_PRESSED)));
}

TEST_F(ButtonTest, AMutedWindowShowsTheFramesSilently) {
  root.muted = true;
  root.Mouse(WM_MOUSEMOVE, 12, 12);
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  EXPECT_EQ(button->GetFrame(), UIBTN_PRESSED);
  EXPECT_THAT(Played(), IsEmpty());
}

TEST_F(ButtonTest, APressReleasedElsewhereIsCancelledWithoutAClick) {
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  log.clear();
  // The button that took the press also gets the release, though it happens outside. The owner
  // hears 0x103 with 4 and position 0 instead of the 0 and 2 of a completed click.
  root.Mouse(WM_LBUTTONUP, 100, 100);
  EXPECT_EQ(button->GetFrame(), UIBTN_NORMAL);
  EXPECT_THAT(log, ElementsAre("state(0,silent)", "owner:notify(ok,0x103,4,0x0)"));
  EXPECT_EQ(button->GetPressed(), nullptr);
}

TEST_F(ButtonTest, ADoubleClickShowsHoverWhileTheMouseIsOverIt) {
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  root.Mouse(WM_LBUTTONUP, 12, 12);
  log.clear();
  // The double-click message is reported with 3, and neither a press state nor a click comes with
  // it.
  root.Mouse(WM_LBUTTONDBLCLK, 12, 12);
  EXPECT_THAT(log, ElementsAre("state(1,silent)", "owner:notify(ok,0x103,3,0x20002)"));
  // Not the hover control: normal.
  root.hover = nullptr;
  log.clear();
  // Calls the control directly with its own coordinates, so that the root has no chance to set its
  // hover control first.
  button->OnLButton(2, 2, MSTATE_DBLCLK);
  EXPECT_THAT(log, ElementsAre("state(0,silent)", "owner:notify(ok,0x103,3,0x20002)"));
}

TEST_F(ButtonTest, ADisabledButtonShowsItsFrameAndOnlyPassesTheButtonOn) {
  button->Enable(false);
  EXPECT_EQ(button->GetFrame(), UIBTN_DISABLED);
  // Disabling has already changed the frame; only what the mouse causes is of interest from here
  // on.
  log.clear();
  root.Mouse(WM_MOUSEMOVE, 12, 12);
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  root.Mouse(WM_LBUTTONUP, 12, 12);
  EXPECT_EQ(button->GetFrame(), UIBTN_DISABLED);
  // The owner still hears the hover and the button messages, but there is no state change and no
  // click between the 0 and the 2.
  EXPECT_THAT(log, ElementsAre("owner:notify(ok,0x101,0,0x0)", "owner:notify(ok,0x103,1,0x20002)",
                               "owner:notify(ok,0x103,0,0x20002)", "owner:notify(ok,0x103,2,0x20002)"));
}

TEST_F(ButtonTest, EnablingShowsTheStateThatFitsTheMouse) {
  struct Case {
    const char* what;
    bool hover, held;
    int frame;
  } cases[] = {
      {"away", false, false, UIBTN_NORMAL},
      {"hover", true, false, UIBTN_HOVER},
      {"held", false, true, UIBTN_PRESSED},
      {"held and hover", true, true, UIBTN_PRESSED},
  };
  for (const Case& c : cases) {
    button->Enable(false);
    // The root's records are set directly, without mouse messages, so Enable alone accounts for
    // what is logged.
    root.hover = c.hover ? button : nullptr;
    root.buttons[GUIBTN_LEFT] = c.held ? button : nullptr;
    log.clear();
    button->Enable(true);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(button->GetFrame(), c.frame) << c.what;
    EXPECT_THAT(log, ElementsAre("state(" + std::to_string(c.frame) + ",silent)")) << c.what;
  }
  root.hover = nullptr;
  root.buttons[GUIBTN_LEFT] = nullptr;
  // The states were set silently, so even the hover and pressed frames play nothing.
  EXPECT_THAT(Played(), IsEmpty());
}

// The window shows only what is invalidated, so a state change between two draws must be
// repainted even when a later call shows the same state again.
TEST_F(ButtonTest, AStateChangedSinceTheLastDrawIsRepainted) {
  struct Case {
    const char* what;
    UINT drawnAfter;  // the mouse message before the first draw
    UINT thenMessage;
    int x, y;
  } cases[] = {
      {"hovered, left and re-enabled", WM_MOUSEMOVE, WM_MOUSEMOVE, 100, 100},
      {"pressed, released and re-enabled", WM_LBUTTONDOWN, WM_LBUTTONUP, 12, 12},
  };
  RecordingPainter painter;
  root.painter = &painter;
  // Each case draws the button in one state, changes the state, and has Enable set that same new
  // state again before the next draw. If the second call hid the first one's change, the old frame
  // would stay on the screen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.Mouse(WM_MOUSEMOVE, 12, 12);
    root.Mouse(c.drawnAfter, 12, 12);
    root.Render();
    // Forgets the first draw, so that only a repaint caused by the later change can count.
    painter.invalidated.clear();
    root.Mouse(c.thenMessage, c.x, c.y);
    button->Enable(true);  // as an owner that refreshes its buttons does
    root.Render();
    bool repainted = std::any_of(painter.invalidated.begin(), painter.invalidated.end(), [](const RECT& r) {
      // The button's full rectangle: 10 + 16 = 26 and 10 + 12 = 22.
      return r.left == 10 && r.top == 10 && r.right == 26 && r.bottom == 22;
    });
    EXPECT_TRUE(repainted);
    // Releases the button and moves away, so the next case starts from the normal state.
    root.Mouse(WM_LBUTTONUP, 100, 100);
    root.Mouse(WM_MOUSEMOVE, 100, 100);
  }
  // The painter is a local and ends before the root does.
  root.painter = nullptr;
}

TEST_F(ButtonTest, StatesBeyondDisabledAreIgnored) {
  button->SetState(UIBTN_DISABLED, true);
  // 4 is the first value past the four frames and 255 the largest the parameter holds.
  button->SetState(4, true);
  button->SetState(255, false);
  EXPECT_EQ(button->GetFrame(), UIBTN_DISABLED);
}

TEST_F(ButtonTest, AutoRepeatClicksEveryFrameAfterHalfASecondWhileHeldOver) {
  button->SetAutoRepeat(true);
  root.Mouse(WM_MOUSEMOVE, 12, 12);
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  auto clicks = [&] {
    int n = 0;
    // Counts what the owner hears, not the "click" entries, so a click that is not passed on would
    // be missed here.
    for (const std::string& line : log) n += line == "owner:notify(ok,0x210,1,0x0)";
    return n;
  };
  log.clear();
  struct Step {
    std::uint32_t at;
    int clicks;
  } steps[] = {{100000, 0}, {100499, 0}, {100500, 0}, {100501, 1}, {100502, 2}, {100502, 3}};
  // The press was at 100000. At exactly 500 ms there is still no click; at 501 ms there is, and
  // then one for each update, even for two at the same tick 100502.
  for (const Step& s : steps) {
    g_now = s.at;
    root.UpdateTree(0.016f);
    EXPECT_EQ(clicks(), s.clicks) << s.at;
  }
  // Off the button it no longer repeats, and keeps showing the press.
  root.Mouse(WM_MOUSEMOVE, 100, 100);
  EXPECT_EQ(button->GetFrame(), UIBTN_PRESSED);
  root.UpdateTree(0.016f);
  EXPECT_EQ(clicks(), 3);
  // Back over it: pressed again, silently, and repeating again.
  resource_test::Sounds().played.clear();
  root.Mouse(WM_MOUSEMOVE, 12, 12);
  EXPECT_EQ(button->GetFrame(), UIBTN_PRESSED);
  EXPECT_THAT(Played(), IsEmpty());
  root.UpdateTree(0.016f);
  // The clock still stands at 100502, so repeating goes on at once: the half second counts from
  // the first press and not from the return.
  EXPECT_EQ(clicks(), 4);
  // The release clicks once more as usual; then the repeat stops.
  root.Mouse(WM_LBUTTONUP, 12, 12);
  EXPECT_EQ(clicks(), 5);
  root.UpdateTree(0.016f);
  EXPECT_EQ(clicks(), 5);
}

TEST_F(ButtonTest, NoRepeatWithoutAutoRepeatOrWhenDisabled) {
  root.Mouse(WM_MOUSEMOVE, 12, 12);
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  // Held four times as long as the repeat needs, but with auto-repeat off.
  g_now += 2000;
  root.UpdateTree(0.016f);
  button->SetAutoRepeat(true);
  // Now auto-repeat is on and the press is old enough, so being disabled is what prevents the
  // click.
  button->Enable(false);
  root.UpdateTree(0.016f);
  EXPECT_THAT(log, ::testing::Not(::testing::Contains("click")));
}

TEST_F(ButtonTest, ThePressTickWrapsSafely) {
  // 256 ms before the 32-bit tick wraps to 0. At 0xF0 another 240 have passed, 496 in all; at 0xF5
  // it is 245, which makes 501 and is past the limit.
  g_now = 0xFFFFFF00u;
  button->SetAutoRepeat(true);
  root.Mouse(WM_MOUSEMOVE, 12, 12);
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  g_now = 0x000000F0u;  // 496 ms later, past the wrap
  root.UpdateTree(0.016f);
  EXPECT_THAT(log, ::testing::Not(::testing::Contains("click")));
  g_now = 0x000000F5u;  // 501 ms
  root.UpdateTree(0.016f);
  EXPECT_THAT(log, ::testing::Contains("click"));
}

TEST(SimpleControls, EachAnswersItsOwnClassRecordAndDefaultName) {
  uiTextCtrl text;
  uiButton button;
  uiPushButton push;
  uiStyleCtrl style;
  struct Case {
    GUI* control;
    const ClassInfo* record;
    const char* name;
    std::uint32_t size;
  } cases[] = {
      {&text, &uiTextCtrl::kClassInfo, "uiTextCtrl", sizeof(uiTextCtrl)},
      {&button, &uiButton::kClassInfo, "uiButton", sizeof(uiButton)},
      {&push, &uiPushButton::kClassInfo, "uiPushButton", sizeof(uiPushButton)},
      {&style, &uiStyleCtrl::kClassInfo, "uiStyleCtrl", sizeof(uiStyleCtrl)},
  };
  for (const Case& c : cases) {
    const ClassInfo* info = c.control->GetClassInfo();
    // Compares addresses: each control has to answer its own static record, not an equal copy or
    // one inherited from GUI.
    EXPECT_EQ(info, c.record) << c.name;
    EXPECT_STREQ(info->name, c.name);
    EXPECT_EQ(info->size, c.size) << c.name;
    // uiPushButton's record, too, names GUI as its base.
    EXPECT_EQ(info->base, &GUI::kClassInfo) << c.name;
    // Setting a null name gives the control its class name, and SetName answers the name now in
    // force.
    EXPECT_STREQ(c.control->SetName(nullptr), c.name);
  }
}

}  // namespace

// The title bar: the window fitted to the registered size or the work area, the drag while
// restored, the double click through the frame; the caption button's caption and states.
#include "room/frame/title_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/handle_pool.h"
#include "room/frame/game_frame.h"
#include "room/frame/screen_metrics.h"
#include "room/game_registration.h"
#include "tests/room/member_skin.h"
#include "tests/ui/gui_test_support.h"
#include "ui/button.h"
#include "ui/text_ctrl.h"

using namespace guitest;

namespace {

// The window stand-in with a window of its own, whose move may be made to fail.
class WindowRoot : public TestRoot {
 public:
  // A window of its own gives the bar somewhere to post to; TakeDrags reads the posted messages
  // back through this handle.
  WindowRoot() : TestRoot(1024, 768) {
    hwnd = CreateWindowEx(0, "static", "room", 0, 0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr);
  }
  ~WindowRoot() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  HWND GetWindowHandle() override { return hwnd; }
  // The attempt is counted before the failure switch is looked at, so moves includes refused
  // calls. A refused call returns 0 without reaching the base class.
  BOOL MoveWindow(int x, int y, int w, int h, bool redraw, bool clientSize) override {
    ++moves;
    return moveFails ? 0 : TestRoot::MoveWindow(x, y, w, h, redraw, clientSize);
  }

  HWND hwnd = nullptr;
  bool moveFails = false;
  int moves = 0;
};

// Hears what the title bar's parent is told.
class Listener : public GUI {
 public:
  std::uint32_t OnNotify(GUI*, std::uint32_t code, WPARAM, LPARAM) override {
    codes.push_back(code);
    return 0;
  }
  std::vector<std::uint32_t> codes;
};

class TitleBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitHandlePools();  // once per process; later calls refuse
    // The registration is a global shared with other tests, so it is kept here and put back in
    // TearDown.
    saved_ = g_GameRegistration;
    g_GameRegistration.width = 1024;
    g_GameRegistration.height = 768;
    g_GameRegistration.titleHeight = 28;
    frame_ = std::make_unique<GameFrame>();
    ASSERT_TRUE(CreateControl(&parent_, "frame", 1024, 768));
    ASSERT_TRUE(root_.AddChild(&parent_, 0, 0));
    bar_ = new uiTitleBar;
    ASSERT_TRUE(bar_->Create("窗口标题栏", 1, 28, nullptr, 0));
    ASSERT_TRUE(parent_.AddChild(bar_, 0, 0));
    // The bar was created 1 wide. Without this widening, a press at x = 300 would miss it.
    bar_->SetSize(1024, 28);
    // A double click goes through the frame, which has to know this bar for the toggle to come
    // back to it.
    frame_->m_pTitleBar = bar_;
    Screen(1280, 1024, {0, 0, 1280, 984});
  }
  void TearDown() override {
    // The frame goes first, while the bar it points to still exists; root_ and parent_ are members
    // and outlive TearDown.
    frame_.reset();
    SetFakeScreen(nullptr);
    g_GameRegistration = saved_;
  }
  static void Screen(int w, int h, RECT work) {
    ScreenMetrics screen{{w, h}, work};
    SetFakeScreen(&screen);
  }
  // The caption drags posted to the window since the last call.
  int TakeDrags() {
    int drags = 0;
    MSG msg;
    // The same message as lower and upper bound leaves other messages in the queue, and PM_REMOVE
    // keeps a drag from being counted again by the next call.
    while (PeekMessage(&msg, root_.hwnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE)) {
      EXPECT_EQ(msg.wParam, HTCAPTION);
      EXPECT_EQ(msg.lParam, MAKELPARAM(300, 10));
      ++drags;
    }
    return drags;
  }
  // The point lies inside the 28 high bar and is the one TakeDrags expects in lParam, so the two
  // must change together.
  void Press(UINT message) { root_.Mouse(message, 300, 10, MK_LBUTTON); }

  GameRegistration saved_{};
  std::unique_ptr<GameFrame> frame_;
  WindowRoot root_;
  Listener parent_;
  uiTitleBar* bar_ = nullptr;
};

// One screen and the rectangle the window must end up with. A restored value of 1 asks for the
// registered size, 0 for the work area.
struct StateCase {
  int screenW, screenH;
  RECT work;
  std::uint32_t restored;
  RECT window;
};

// Centring uses the whole screen, not the work area. On 1280x1024 the top is (1024 - 768) / 2 =
// 128, where the 984 high work area would give 108. On 1000x800 the left edge is (1000 - 1024) / 2
// = -12 and the right edge 1012.
TEST_F(TitleBarTest, FitsTheWindowToTheRegisteredSizeCentredOrToTheWorkArea) {
  const StateCase cases[] = {
      {1280, 1024, {0, 0, 1280, 984}, 1, {128, 128, 1152, 896}},
      {1280, 1024, {0, 0, 1280, 984}, 0, {0, 0, 1280, 984}},
      {1024, 768, {0, 0, 1024, 740}, 1, {0, 0, 1024, 768}},
      // A smaller screen: the registered size still, centred off its edges.
      {1000, 800, {0, 0, 1000, 760}, 1, {-12, 16, 1012, 784}},
      {1000, 800, {0, 0, 1000, 760}, 0, {0, 0, 1000, 760}},
      // A panel above and left of the work area stays uncovered.
      {1920, 1080, {48, 27, 1920, 1080}, 0, {48, 27, 1920, 1080}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH << " restored " << c.restored);
    Screen(c.screenW, c.screenH, c.work);
    // The flag starts as the opposite of the wanted state, so the check after the call shows that
    // SetWindowState itself changed it.
    bar_->SetRestoredFlag(c.restored == 0 ? 1 : 0);
    EXPECT_NE(bar_->SetWindowState(c.restored), 0);
    EXPECT_EQ(bar_->IsRestored(), c.restored);
    EXPECT_EQ(root_.moved.left, c.window.left);
    EXPECT_EQ(root_.moved.top, c.window.top);
    EXPECT_EQ(root_.moved.right, c.window.right);
    EXPECT_EQ(root_.moved.bottom, c.window.bottom);
  }
}

// The flag may change only after the window has really moved; otherwise the bar would report a
// size the window does not have. Both directions are tried, each starting from the opposite flag.
TEST_F(TitleBarTest, AFailedWindowCallKeepsTheOldState) {
  root_.moveFails = true;
  for (std::uint32_t restored : {0u, 1u}) {
    bar_->SetRestoredFlag(restored == 0 ? 1 : 0);
    EXPECT_EQ(bar_->SetWindowState(restored), 0);
    EXPECT_EQ(bar_->IsRestored(), restored == 0 ? 1u : 0u);
  }
  // Detached, the bar has no window at all.
  root_.moveFails = false;
  uiTitleBar loose;
  ASSERT_TRUE(CreateControl(&loose, "loose"));
  // The bar starts at 0 and is asked for 1, so a flag changed in spite of the failure would show
  // in the next check.
  EXPECT_EQ(loose.SetWindowState(1), 0);
  EXPECT_EQ(loose.IsRestored(), 0u);
}

TEST_F(TitleBarTest, StartsMaximisedWithTheDoubleClickOn) {
  uiTitleBar fresh;
  EXPECT_EQ(fresh.IsRestored(), 0u);
  EXPECT_EQ(fresh.IsDoubleClickEnabled(), 1u);
  EXPECT_EQ(fresh.GetClassInfo(), &GUI::kClassInfo);
}

// The same press is sent under both flags. It posts one caption drag at the registered size and
// none while the window fills the work area.
TEST_F(TitleBarTest, APressDragsTheWindowOnlyWhileItHasTheRegisteredSize) {
  bar_->SetRestoredFlag(1);
  Press(WM_LBUTTONDOWN);
  root_.Mouse(WM_LBUTTONUP, 300, 10);
  EXPECT_EQ(TakeDrags(), 1);
  bar_->SetRestoredFlag(0);
  Press(WM_LBUTTONDOWN);
  root_.Mouse(WM_LBUTTONUP, 300, 10);
  EXPECT_EQ(TakeDrags(), 0);
  // The bar keeps its buttons to itself.
  EXPECT_TRUE(parent_.codes.empty());
}

TEST_F(TitleBarTest, ADoubleClickTogglesTheWindowThroughTheFrame) {
  bar_->SetRestoredFlag(0);
  // The window is really placed at the registered size first, so the 1280 width seen after the
  // double click must come from the toggle.
  ASSERT_NE(bar_->SetWindowState(1), 0);
  Press(WM_LBUTTONDBLCLK);
  EXPECT_EQ(bar_->IsRestored(), 0u);
  EXPECT_EQ(root_.moved.right - root_.moved.left, 1280);
  Press(WM_LBUTTONDBLCLK);
  EXPECT_EQ(bar_->IsRestored(), 1u);
  // The second double click centres the window again: (1280 - 1024) / 2 = 128.
  EXPECT_EQ(root_.moved.left, 128);
  EXPECT_EQ(root_.moved.right - root_.moved.left, 1024);
  EXPECT_TRUE(parent_.codes.empty());
}

TEST_F(TitleBarTest, ADoubleClickDoesNothingWhenTurnedOffOrLocked) {
  bar_->SetRestoredFlag(1);
  bar_->EnableDoubleClick(0);
  // Taken after the set-up calls, so the one comparison at the end covers both double clicks
  // below.
  const int moves = root_.moves;
  Press(WM_LBUTTONDBLCLK);
  EXPECT_EQ(bar_->IsRestored(), 1u);
  // Switched on again so that the frame's lock is the one thing left to stop the second double
  // click.
  bar_->EnableDoubleClick(1);
  frame_->m_bMaximizeLock = 1;
  Press(WM_LBUTTONDBLCLK);
  EXPECT_EQ(bar_->IsRestored(), 1u);
  EXPECT_EQ(root_.moves, moves);
}

// This stays outside the fixture because TitleBarTest makes a frame in SetUp. The first assertion
// also fails if an earlier test left its frame behind.
TEST(TitleBarWithoutFrame, ADoubleClickWithoutAFrameIsIgnored) {
  ASSERT_EQ(g_pGameFrame, nullptr);
  TestRoot root(400, 100);
  auto* bar = new uiTitleBar;
  ASSERT_TRUE(bar->Create("窗口标题栏", 400, 28, nullptr, 0));
  ASSERT_TRUE(root.AddChild(bar, 0, 0));
  bar->SetRestoredFlag(1);
  root.Mouse(WM_LBUTTONDBLCLK, 10, 10, MK_LBUTTON);
  EXPECT_EQ(bar->IsRestored(), 1u);
  // The root here is a plain TestRoot without WindowRoot's window handle, and the call reports
  // failure even for the state the flag already has.
  EXPECT_EQ(bar->SetWindowState(1), 0);
}

// ---- the caption button ----

class Clicks : public GUI {
 public:
  std::uint32_t OnNotify(GUI*, std::uint32_t code, WPARAM, LPARAM) override {
    if (code == GUIN_CLICK) ++clicks;
    return 0;
  }
  int clicks = 0;
};

class CaptionButtonTest : public member_skin::SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // A fatal assertion inside a called function returns from that function alone, so SetUp has to
    // stop by itself.
    if (HasFatalFailure()) return;
    LoadSkin({{"frame.buttonjoke", 150, 18, 4}});
    if (HasFatalFailure()) return;
    root_ = std::make_unique<TestRoot>(400, 300);
    root_->painter = &painter_;
    ASSERT_TRUE(CreateControl(&owner_, "frame"));
    button_ = new CaptionButton;
    // The owner given here is the one that hears the clicks, while the button's parent is the root
    // it is added to below.
    ASSERT_TRUE(button_->Create("俏皮话按钮", "frame.buttonjoke", &owner_));
    // Create alone makes no caption; it exists once the button has been added to the root.
    EXPECT_EQ(button_->GetCaption(), nullptr);
    ASSERT_TRUE(root_->AddChild(button_, 40, 50));
  }
  void TearDown() override {
    // The controls are destroyed while the skin they were built from is still loaded.
    root_.reset();
    SkinTest::TearDown();
  }
  void ClickAt(int x, int y) {
    root_->Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    root_->Mouse(WM_LBUTTONUP, x, y);
  }

  RecordingPainter painter_;
  std::unique_ptr<TestRoot> root_;
  Clicks owner_;
  CaptionButton* button_ = nullptr;
};

TEST_F(CaptionButtonTest, ItsCaptionIsCentredAndLeavesTheMouseToTheButton) {
  uiTextCtrl* caption = button_->GetCaption();
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption->GetName(), "caption");
  EXPECT_EQ(caption->GetParent(), button_);
  EXPECT_EQ(caption->GetX(), 0);
  EXPECT_EQ(caption->GetY(), (18 - 12) / 2);
  EXPECT_EQ(caption->GetWidth(), 150);
  EXPECT_EQ(caption->GetHeight(), 12);
  EXPECT_EQ(button_->GetClassInfo(), &uiButton::kClassInfo);
  button_->SetCaption("点击发送俏皮话");
  button_->SetCaptionColor(0xFF000000u);
  EXPECT_STREQ(caption->GetText(), "点击发送俏皮话");
  EXPECT_EQ(caption->GetColor(), 0xFF000000u);
  // The point is 8 below the button's top, and the caption covers 3 to 15. Both controls lie under
  // it, so the result shows that the caption lets the mouse through.
  POINT overCaption = {40 + 20, 50 + 8};
  EXPECT_EQ(root_->HitTest(&overCaption), button_);
}

TEST_F(CaptionButtonTest, BehavesAsAFrameButtonThroughItsStates) {
  const int x = 40 + 20;
  const int y = 50 + 8;
  root_->Mouse(WM_MOUSEMOVE, x, y);
  EXPECT_EQ(button_->GetFrame(), UIBTN_HOVER);
  root_->Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  EXPECT_EQ(button_->GetFrame(), UIBTN_PRESSED);
  root_->Mouse(WM_LBUTTONUP, x, y);
  EXPECT_EQ(owner_.clicks, 1);
  button_->Enable(false);
  EXPECT_EQ(button_->GetFrame(), UIBTN_DISABLED);
  // A click on the disabled button must not reach the owner, so the count stays at 1 and the click
  // after enabling makes it 2.
  ClickAt(x, y);
  EXPECT_EQ(owner_.clicks, 1);
  button_->Enable(true);
  ClickAt(x, y);
  EXPECT_EQ(owner_.clicks, 2);
}

// The button is neither created nor added, so there is no caption yet and both setters have to
// cope with that.
TEST(CaptionButtonUnbuilt, CaptionCallsBeforeItsBuildDoNothing) {
  CaptionButton button;
  button.SetCaption("text");
  button.SetCaptionColor(0xFF00FF00u);
  EXPECT_EQ(button.GetCaption(), nullptr);
}

}  // namespace

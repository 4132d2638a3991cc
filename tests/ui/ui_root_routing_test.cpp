// The framework window's routing with messages posted straight into its queue: the mouse
// through the pop-up, modal and watch holders and the tree, keys and input-method messages to
// the keyboard focus, releases outside the window, focus loss, and the window messages; and a
// press that SDL delivers right after the pointer came in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/input.h"
#include "tests/support/sdl_events.h"
#include "tests/ui/ui_root_test_support.h"

namespace uiroottest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class RootRoutingTest : public RootFixture {};

TEST_F(RootRoutingTest, PressAndReleaseReachTheControlUnderThePoint) {
  Probe* a = Add("A", 10, 10, 50, 50);
  Probe* b = Add("B", 100, 10, 50, 50);
  Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 16, 17);
  EXPECT_THAT(Take(), ElementsAre("A:L(1,5,5)", "A:role(0,1)", "A:L(0,6,7)", "A:L(2,6,7)"));
  EXPECT_EQ(root->GetRoleHolder(ROLE_FOCUS), a);
  EXPECT_EQ(GetCapture(), nullptr);

  // Pressed over B, released over A: B's press is cancelled.
  Mouse(WM_LBUTTONDOWN, 105, 15, MK_LBUTTON);
  EXPECT_EQ(GetCapture(), hwnd);
  Mouse(WM_LBUTTONUP, 15, 15);
  EXPECT_THAT(Take(), ElementsAre("A:role(0,0)", "B:L(1,5,5)", "A:leave", "B:role(0,1)", "A:L(0,5,5)", "B:L(4,0,0)"));
  EXPECT_EQ(root->GetButtonCtrl(GUIBTN_LEFT), nullptr);
  EXPECT_EQ(root->GetLastMousePos().x, 15);
  (void)b;
}

TEST_F(RootRoutingTest, ReleaseWithAnotherButtonHeldKeepsTheCapture) {
  Add("A", 10, 10, 50, 50);
  Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  Mouse(WM_RBUTTONDOWN, 15, 15, MK_LBUTTON | MK_RBUTTON);
  Mouse(WM_RBUTTONUP, 15, 15, MK_LBUTTON);
  EXPECT_EQ(GetCapture(), hwnd);
  Mouse(WM_LBUTTONUP, 15, 15, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(RootRoutingTest, PopupTakesTheMouseFirstAndAPressOutsideHidesIt) {
  Probe* b = Add("B", 10, 10, 50, 50);
  Probe* popup = Add("P", 150, 100, 100, 80);
  Add("PC", 10, 10, 30, 30, popup);
  popup->SetRole(ROLE_POPUP);
  EXPECT_THAT(Take(), ElementsAre("P:role(4,1)", "P:role(0,1)"));

  Mouse(WM_LBUTTONDOWN, 165, 115, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 165, 115);
  EXPECT_TRUE(Contains(Take(), "PC:L(1,5,5)"));
  EXPECT_TRUE(popup->IsVisible());

  // A press outside hides it and goes on to the tree.
  Mouse(WM_RBUTTONDOWN, 15, 15, MK_RBUTTON);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_TRUE(Contains(Take(), "B:R(1,5,5)"));

  // Hidden, it is skipped: its area belongs to the root again.
  Mouse(WM_LBUTTONDOWN, 165, 115, MK_LBUTTON);
  EXPECT_EQ(root->GetButtonCtrl(GUIBTN_LEFT), root);
  (void)b;
}

TEST_F(RootRoutingTest, ModalPopupHidesOnAPressOutsideAndTheRootGetsEveryMessage) {
  Add("B", 10, 10, 50, 50);
  Probe* modalPopup = Add("MP", 150, 100, 100, 80);
  Add("MC", 10, 10, 30, 30, modalPopup);
  modalPopup->SetRole(ROLE_MODALPOPUP);
  Take();

  // Inside: the control gets the press, then the root takes the button from it.
  Mouse(WM_LBUTTONDOWN, 165, 115, MK_LBUTTON);
  Log inside = Take();
  auto down = std::find(inside.begin(), inside.end(), "MC:L(1,5,5)");
  ASSERT_NE(down, inside.end());
  EXPECT_NE(std::find(down, inside.end(), "MC:L(4,0,0)"), inside.end());
  EXPECT_EQ(root->GetButtonCtrl(GUIBTN_LEFT), root);
  Mouse(WM_LBUTTONUP, 165, 115);
  Take();

  Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  EXPECT_FALSE(modalPopup->IsVisible());
  for (const std::string& line : Take()) EXPECT_EQ(line.find("B:L"), std::string::npos) << line;
}

TEST_F(RootRoutingTest, ModalSendsPressesOutsideItToTheRoot) {
  Add("B", 10, 10, 50, 50);
  Probe* modal = Add("M", 150, 100, 100, 80);
  Add("MC", 10, 10, 30, 30, modal);
  modal->SetRole(ROLE_MODAL);
  Take();

  Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  EXPECT_EQ(root->GetButtonCtrl(GUIBTN_LEFT), root);
  EXPECT_TRUE(modal->IsVisible());
  Mouse(WM_LBUTTONUP, 15, 15);
  for (const std::string& line : Take()) EXPECT_EQ(line.find("B:"), std::string::npos) << line;

  Mouse(WM_LBUTTONDOWN, 165, 115, MK_LBUTTON);
  EXPECT_TRUE(Contains(Take(), "MC:L(1,5,5)"));

  modal->Show(false);
  Mouse(WM_RBUTTONDOWN, 15, 15, MK_RBUTTON);
  EXPECT_TRUE(Contains(Take(), "B:R(1,5,5)"));
}

TEST_F(RootRoutingTest, MouseWatchSeesTheMessageBeforeTheTree) {
  Probe* watch = Add("W", 100, 10, 50, 50);
  Add("B", 100, 10, 50, 50);  // on top of the watch
  watch->SetRole(ROLE_MOUSEWATCH);
  EXPECT_THAT(Take(), ElementsAre("W:role(6,1)"));
  Mouse(WM_LBUTTONDOWN, 105, 15, MK_LBUTTON);
  EXPECT_THAT(Take(), ElementsAre("W:L(1,5,5)", "W:role(0,1)", "W:L(4,0,0)", "W:role(0,0)", "B:L(1,5,5)", "W:leave",
                                  "B:role(0,1)"));
  // Away from the watch it does nothing.
  Mouse(WM_MOUSEMOVE, 250, 150);
  EXPECT_THAT(Take(), ElementsAre("B:leave"));
}

TEST_F(RootRoutingTest, KeysAndInputMethodGoToTheKeyFocusOrTheModalHolder) {
  Probe* modal = Add("M", 150, 100, 100, 80);
  Probe* inner = Add("I", 10, 10, 30, 30, modal);
  Probe* key = Add("K", 10, 10, 50, 50);
  key->SetRole(ROLE_KEYFOCUS);
  Take();

  struct Case {
    UINT message;
    WPARAM wParam;
    const char* expected;  // null: nobody
  };
  const Case cases[] = {
      {WM_KEYDOWN, 'A', "key(65,1)"},
      {WM_KEYUP, 'A', "key(65,0)"},
      {WM_CHAR, 'a', "char(97)"},
      {WM_SYSKEYDOWN, 'X', "syskey(88,1)"},
      {WM_SYSKEYUP, 'X', "syskey(88,0)"},
      {WM_SYSKEYDOWN, VK_F4, nullptr},
      {WM_SYSKEYDOWN, VK_RETURN, nullptr},
      {WM_IME_CHAR, 0xD6D0, "ime(646,54992)"},
      {WM_IME_COMPOSITION, 0, "ime(271,0)"},
      {WM_IME_STARTCOMPOSITION, 0, "ime(269,0)"},
  };
  for (const Case& c : cases) {
    Post(c.message, c.wParam, 0);
    if (c.expected == nullptr) {
      EXPECT_THAT(Take(), IsEmpty()) << c.message;
    } else {
      EXPECT_THAT(Take(), ElementsAre(std::string("K:") + c.expected)) << c.message;
    }
  }
  EXPECT_TRUE(IsWindow(hwnd)) << "Alt+F4 does not close the window";

  // A visible modal holder takes the keys while the key focus lies outside it ...
  root->SetModalCtrl(modal);
  root->SetKeyFocusCtrl(key);
  Take();
  Post(WM_KEYDOWN, 'B', 0);
  Post(WM_IME_CHAR, 'b', 0);
  EXPECT_THAT(Take(), ElementsAre("M:key(66,1)", "M:ime(646,98)"));
  // ... and the input method even when it lies inside.
  inner->SetRole(ROLE_KEYFOCUS);
  Take();
  Post(WM_CHAR, 'c', 0);
  Post(WM_IME_CHAR, 'c', 0);
  EXPECT_THAT(Take(), ElementsAre("I:char(99)", "M:ime(646,99)"));
}

TEST_F(RootRoutingTest, ReleaseOutsideTheWindowCancelsThePressAndReturnsTheFocus) {
  Probe* a = Add("A", 10, 10, 50, 50);
  Probe* b = Add("B", 100, 10, 50, 50);
  a->EnableDrag(true);
  Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, 30, 30, MK_LBUTTON);
  Take();
  // The cursor is not over the window (the tests move no real mouse): one frame blocks the
  // input, clears the hover control and lets the held control follow the last position.
  ASSERT_EQ(RunFrames(b, 1), 1);
  EXPECT_THAT(Take(), ElementsAre("A:leave"));
  EXPECT_TRUE(root->IsInputBlocked());
  EXPECT_EQ(root->GetHoverCtrl(), nullptr);
  EXPECT_EQ(a->GetAbsX(), 25);

  Mouse(WM_LBUTTONUP, 400, 300);
  EXPECT_THAT(Take(), ElementsAre("A:dragend", "A:L(4,0,0)", "A:role(0,0)"));
  EXPECT_EQ(root->GetButtonCtrl(GUIBTN_LEFT), nullptr);
  EXPECT_EQ(root->GetRoleHolder(ROLE_FOCUS), root);

  // Presses are dropped while the input is blocked.
  Mouse(WM_LBUTTONDOWN, 105, 15, MK_LBUTTON);
  Mouse(WM_LBUTTONDBLCLK, 105, 15, MK_LBUTTON);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(RootRoutingTest, APressRightAfterThePointerCameInReachesTheControl) {
  Probe* b = Add("B", 100, 10, 50, 50);
  ASSERT_EQ(RunFrames(b, 1), 1);
  ASSERT_TRUE(root->IsInputBlocked());
  Take();
  // The pointer comes in and presses before another frame has looked at it.
  ASSERT_TRUE(test_support::PushPointerMove(hwnd, 105, 15));
  ASSERT_TRUE(test_support::PushLeftClick(hwnd, 105, 15));
  DrainQueue();
  EXPECT_TRUE(Contains(Take(), "B:L(1,5,5)"));
  EXPECT_FALSE(root->IsInputBlocked());
}

TEST_F(RootRoutingTest, FocusLossHidesThePopupAndCancelsEveryHeldButton) {
  Probe* popup = Add("P", 200, 100, 50, 50);
  Probe* a = Add("A", 10, 10, 50, 50);
  Probe* b = Add("B", 100, 10, 50, 50);
  Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  Mouse(WM_RBUTTONDOWN, 105, 15, MK_LBUTTON | MK_RBUTTON);
  ASSERT_EQ(root->GetButtonCtrl(GUIBTN_LEFT), a);
  ASSERT_EQ(root->GetButtonCtrl(GUIBTN_RIGHT), b);
  popup->SetRole(ROLE_POPUP);
  Take();
  Post(WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_THAT(Take(), ElementsAre("A:L(4,0,0)", "P:role(0,0)", "B:R(4,0,0)"));
  EXPECT_EQ(root->GetButtonCtrl(GUIBTN_LEFT), nullptr);
  EXPECT_EQ(root->GetButtonCtrl(GUIBTN_RIGHT), nullptr);
  EXPECT_EQ(root->GetRoleHolder(ROLE_FOCUS), root);
}

TEST_F(RootRoutingTest, CaptionPressCancelsButtonsButKeepsThePopup) {
  Probe* popup = Add("P", 200, 100, 50, 50);
  Probe* a = Add("A", 10, 10, 50, 50);
  Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  popup->SetRole(ROLE_POPUP);
  Take();
  Post(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(15, 15));
  EXPECT_THAT(Take(), ElementsAre("A:L(4,0,0)", "P:role(0,0)"));
  EXPECT_TRUE(popup->IsVisible());
  (void)a;
}

TEST_F(RootRoutingTest, PressInAChildWindowHidesThePopup) {
  Probe* popup = Add("P", 200, 100, 50, 50);
  popup->SetRole(ROLE_POPUP);
  Post(WM_PARENTNOTIFY, MAKEWPARAM(WM_MOUSEMOVE, 0), 0);
  Post(WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), 0);
  EXPECT_TRUE(popup->IsVisible());
  Post(WM_PARENTNOTIFY, MAKEWPARAM(WM_MBUTTONDOWN, 0), MAKELPARAM(5, 5));
  EXPECT_FALSE(popup->IsVisible());
}

TEST_F(RootRoutingTest, WheelPositionIsTurnedIntoClientCoordinates) {
  POINT origin = {0, 0};
  ASSERT_TRUE(ClientToScreen(hwnd, &origin));
  Mouse(WM_MOUSEWHEEL, origin.x + 40, origin.y + 30, MAKEWPARAM(0, WHEEL_DELTA));
  EXPECT_EQ(root->GetMouseMessage().x, 40);
  EXPECT_EQ(root->GetMouseMessage().y, 30);
  EXPECT_EQ(root->GetLastMousePos().y, 30);
}

TEST_F(RootRoutingTest, CloseAsksTheApplication) {
  app.allowClose = 0;
  Post(WM_CLOSE, 0, 0);
  EXPECT_EQ(app.closeQueries, 1);
  EXPECT_TRUE(IsWindow(hwnd));
  app.allowClose = 1;
  Post(WM_CLOSE, 0, 0);
  EXPECT_EQ(app.closeQueries, 2);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(RootRoutingTest, MainControlSeesEveryMessageFirstAndIsToldWhenTheWindowGoes) {
  Probe* main = Add("MAIN", 0, 0, 300, 200);
  Probe* a = Add("A", 10, 10, 50, 50, main);
  main->SetRole(ROLE_MAIN);
  main->seeMessages = true;
  EXPECT_THAT(Take(), IsEmpty()) << "the main role brings no notification";
  Post(WM_USER + 1, 0, 0);
  Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  Log seen = Take();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], "MAIN:msg(1025)");
  EXPECT_EQ(seen[1], "MAIN:msg(513)");
  // The press routed through the root's own slot 38 (the focus message it brings comes first).
  EXPECT_TRUE(Contains(seen, "A:L(1,5,5)"));
  main->seeMessages = false;
  DestroyWindow(hwnd);
  EXPECT_TRUE(Contains(Take(), "MAIN:windowdestroy"));
  (void)a;
}

TEST_F(RootRoutingTest, SizeMessagesResizeTheTreeExceptWhenMinimised) {
  Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));
  EXPECT_EQ(root->GetWidth(), 320);
  EXPECT_EQ(root->GetHeight(), 240);
  Post(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(root->GetWidth(), 320);
}

TEST_F(RootRoutingTest, EraseIsAnsweredWithoutErasingAndActivationIsNotPassedOn) {
  EXPECT_EQ(SendMessage(hwnd, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(SendMessage(hwnd, WM_SETCURSOR, 0, 0), 0);
  EXPECT_EQ(SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, 0), 0);
  EXPECT_EQ(SendMessage(hwnd, WM_PAINT, 0, 0), 0);
}

}  // namespace
}  // namespace uiroottest

// Mouse dispatching, dragging, notifications, roles and the window operations, against a
// stand-in root that keeps the holders as the framework window does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ui/gui_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace guitest;

namespace {

// Two buttons side by side in a root, both reporting to one owner.
struct Pair : ::testing::Test {
  // On both axes the controls are 20 wide: a covers x 10 to 30, b covers x 50 to 70, and both
  // cover y 10 to 30. The log is cleared at the end so that tests don't see what adding the
  // controls wrote.
  Pair() {
    a = new RecordingControl(&log, "a", 20, 20, &owner);
    b = new RecordingControl(&log, "b", 20, 20, &owner);
    root.AddChild(a, 10, 10);
    root.AddChild(b, 50, 10);
    log.clear();
  }
  // Declared first and so destroyed last, because the controls keep a pointer to it and may still
  // write while the root is torn down.
  Log log;
  TestRoot root;
  // The owner has no log at first, so a test sees only the lines of a and b unless it sets
  // owner.log itself.
  RecordingControl owner{nullptr, "owner"};
  RecordingControl* a;
  RecordingControl* b;

  // Only what the owner heard.
  std::vector<std::string> Heard() const {
    std::vector<std::string> heard;
    for (const std::string& line : log) {
      // Searching backwards from position 0 can match only at the start of the line, which makes
      // this a "starts with" test. It drops notifications that a itself received.
      if (line.rfind("a:notify", 0) != 0 && line.find(":notify(") != std::string::npos) heard.push_back(line);
    }
    return heard;
  }
};

// The last notify argument packs the position inside the control, y in the high 16 bits and x in
// the low. The press at (13, 14) is (3, 4) from a's corner, hence 0x40003. The third argument is 1
// for the press, 0 for the release and 2 for the click that follows it.
TEST_F(Pair, PressAndReleaseOverTheSameControlClicks) {
  owner.log = &log;
  root.Mouse(WM_LBUTTONDOWN, 13, 14);
  root.Mouse(WM_LBUTTONUP, 15, 16);
  EXPECT_THAT(Heard(), ElementsAre("owner:notify(a,0x103,1,0x40003)", "owner:notify(a,0x103,0,0x60005)",
                                   "owner:notify(a,0x103,2,0x60005)"));
  EXPECT_EQ(root.buttons[GUIBTN_LEFT], nullptr);
  EXPECT_EQ(root.roles[ROLE_FOCUS], a);  // a press gives the focus
  EXPECT_EQ(a->GetHover(), a);
}

TEST_F(Pair, PressOverOneReleaseOverAnotherCancelsTheFirst) {
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  EXPECT_EQ(a->GetPressed(), a);
  // The release goes to b in b's own coordinates, 55 - 50 = 5 and 26 - 10 = 16. Then a, which held
  // the button, gets state 4 at (0, 0) in place of a click.
  root.Mouse(WM_LBUTTONUP, 55, 26);
  EXPECT_THAT(log, ElementsAre("a:lbutton(2,2,1)", "a:role(0,1)", "b:lbutton(5,16,0)", "a:lbutton(0,0,4)"));
  EXPECT_EQ(a->GetPressed(), nullptr);
}

// The second press arrives as a double-click message and gives state 3. Its release gives only
// state 0, so state 2, the click, appears once in the whole sequence.
TEST_F(Pair, DoubleClickGivesOneClick) {
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  root.Mouse(WM_LBUTTONUP, 12, 12);
  root.Mouse(WM_LBUTTONDBLCLK, 12, 12);
  root.Mouse(WM_LBUTTONUP, 12, 12);
  std::vector<std::string> states;
  for (const std::string& line : log) {
    if (line.rfind("a:lbutton", 0) == 0) states.push_back(line);
  }
  EXPECT_THAT(states, ElementsAre("a:lbutton(2,2,1)", "a:lbutton(2,2,0)", "a:lbutton(2,2,2)", "a:lbutton(2,2,3)",
                                  "a:lbutton(2,2,0)"));
}

TEST_F(Pair, RightButtonClicksAndCancelsWithoutDragging) {
  // Dragging is switched on to show that it has no effect on the right button: the first pair
  // still clicks, and the second, released over b, still cancels.
  a->EnableDrag(true);
  root.Mouse(WM_RBUTTONDOWN, 12, 12);
  root.Mouse(WM_RBUTTONUP, 13, 12);
  root.Mouse(WM_RBUTTONDOWN, 12, 12);
  root.Mouse(WM_RBUTTONUP, 60, 12);
  // Each press first clears the button's holder, which returns the focus to the root.
  EXPECT_THAT(log, ElementsAre("a:rbutton(2,2,1)", "a:role(0,1)", "a:rbutton(3,2,0)", "a:rbutton(3,2,2)",
                               "a:role(0,0)", "a:rbutton(2,2,1)", "a:role(0,1)", "b:rbutton(10,2,0)",
                               "a:rbutton(0,0,4)"));
  EXPECT_EQ(root.buttons[GUIBTN_LEFT], nullptr);
}

// Only the sign of the delta counts: 240 gives the same single "up" as 120, and 0 counts as down.
// The message goes to the control under the mouse and then to its owner, each with its own
// coordinates.
TEST_F(Pair, WheelTellsUpOrDownInTheReceiversCoordinates) {
  struct Case {
    int delta;
    const char* want;
  } cases[] = {{120, "a:wheel(1,1,1)"}, {240, "a:wheel(1,1,1)"}, {-120, "a:wheel(1,1,0)"}, {0, "a:wheel(1,1,0)"}};
  owner.log = &log;
  for (const Case& c : cases) {
    log.clear();
    // The delta travels in the high word of the parameter, of which only 16 bits are kept, so a
    // negative value has to be read back as signed.
    root.Mouse(WM_MOUSEWHEEL, 11, 11, MAKEWPARAM(0, static_cast<unsigned>(c.delta)));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], c.want);
    // Only the start of the line is compared, which covers x in full and just the first digit of
    // y.
    EXPECT_EQ(log[1].substr(0, 16), "owner:wheel(11,1");  // 1 + a's x of 10
  }
}

TEST_F(Pair, MovesEnterLeaveAndIncludeTheEdges) {
  // The far edges belong to the control: 10 + 20 = 30 is still inside a. The first move onto a
  // control gives an enter and no move, so the log has just one mousemove.
  root.Mouse(WM_MOUSEMOVE, 30, 30);  // a's bottom-right corner
  root.Mouse(WM_MOUSEMOVE, 29, 28);
  root.Mouse(WM_MOUSEMOVE, 50, 10);
  EXPECT_THAT(log, ElementsAre("a:enter", "a:mousemove(19,18)", "a:leave", "b:enter"));
  EXPECT_EQ(root.hover, b);

  // A message whose position lies outside the control, or that is no mouse message, does nothing.
  log.clear();
  // b ends at x = 70, so 71 is just outside. The second message has a position inside b, and only
  // its kind rules it out.
  root.message = {WM_MOUSEMOVE, 0, 0, 0, 71, 10};
  b->DispatchMouseMessage();
  root.message = {WM_KEYDOWN, 0, 0, 0, 55, 10};
  b->DispatchMouseMessage();
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(Pair, ADraggedControlFollowsTheMouseAndGetsNoClick) {
  owner.log = &log;
  a->EnableDrag(true);
  root.Mouse(WM_LBUTTONDOWN, 14, 13);  // grabbed at (4, 3)
  // The update pass moves a dragged control, not a mouse message, so the position is set directly.
  // The grab point stays under the mouse: 40 - 4 = 36 and 50 - 3 = 47.
  root.lastMouse = {40, 50};
  log.clear();
  root.UpdateTree(0.03f);
  EXPECT_EQ(a->GetAbsX(), 36);
  EXPECT_EQ(a->GetAbsY(), 47);
  EXPECT_THAT(log, ::testing::Contains("owner:childdragging(a)"));
  EXPECT_TRUE(a->WasDragged());
  root.UpdateTree(0.03f);  // the mouse did not move: neither does the control
  EXPECT_EQ(a->GetAbsX(), 36);

  // Unclamped, x would become -100 - 4 = -104.
  owner.clampDrag = true;  // the receiver keeps it right of its own left edge
  root.lastMouse = {-100, 50};
  root.UpdateTree(0.03f);
  EXPECT_EQ(a->GetAbsX(), 0);

  log.clear();
  // With a now at (0, 47), the release falls at (5, 3) inside it. Since the control was moved, a
  // dragend takes the place of the click.
  root.Mouse(WM_LBUTTONUP, 5, 50);
  EXPECT_THAT(log, ElementsAre("a:lbutton(5,3,0)", "owner:notify(a,0x103,0,0x30005)", "a:dragend"));

  // Pressed and released without moving: the click comes.
  log.clear();
  root.Mouse(WM_LBUTTONDOWN, 5, 50);
  // A new press forgets the earlier drag; otherwise the release below would again end a drag and
  // give no click.
  EXPECT_FALSE(a->WasDragged());
  root.UpdateTree(0.03f);
  root.Mouse(WM_LBUTTONUP, 5, 50);
  EXPECT_THAT(log, ::testing::Contains("a:lbutton(5,3,2)"));
  EXPECT_THAT(log, ::testing::Not(::testing::Contains("a:dragend")));
}

TEST_F(Pair, AControlDeletedByItsOwnerDuringAPressEndsTheDispatch) {
  owner.log = &log;
  // The owner hears of the press while a is still being dispatched to, and deletes it there. After
  // that the dispatch must neither touch a nor leave it as holder of the button.
  owner.onNotify = [&] {
    // Keeps a later notification from deleting the control twice.
    if (a == nullptr) return;
    delete a;
    a = nullptr;
  };
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  EXPECT_EQ(root.buttons[GUIBTN_LEFT], nullptr);
  EXPECT_EQ(root.GetChildCount(), 1u);
  owner.onNotify = nullptr;
  // A full click on b shows that the root still dispatches normally after the deletion.
  root.Mouse(WM_LBUTTONDOWN, 52, 12);
  root.Mouse(WM_LBUTTONUP, 52, 12);
  EXPECT_EQ(log.back(), "owner:notify(b,0x103,2,0x20002)");
}

TEST(GuiNotify, OwnerElseParentElseNothing) {
  Log log;
  RecordingControl parent(&log, "p");
  RecordingControl owner(&log, "o");
  auto* child = new RecordingControl(&log, "c");
  // With neither owner nor parent there is nobody to tell, and the answer is 0.
  EXPECT_EQ(child->Notify(0x300, 1, 2), 0u);
  EXPECT_THAT(log, IsEmpty());
  ASSERT_TRUE(parent.AddChild(child, 0, 0));
  log.clear();
  EXPECT_EQ(child->Notify(0x300, 1, 2), 0x300u);  // the receiver's answer
  // From here on the owner takes the place of the parent, which hears none of the three events
  // below.
  child->SetOwner(&owner);
  child->OnMouseEnter();
  child->OnPathEnd();
  child->OnAnimationEnd();
  EXPECT_THAT(log, ElementsAre("p:notify(c,0x300,1,0x2)", "c:enter", "o:notify(c,0x101,0,0x0)",
                               "o:notify(c,0x112,0,0x0)", "o:notify(c,0x111,0,0x0)"));
}

TEST(GuiRoles, SettersAnswerThePreviousHolderAndMoveTheFocus) {
  Log log;
  TestRoot root;
  auto* a = new RecordingControl(&log, "a");
  auto* b = new RecordingControl(&log, "b");
  ASSERT_TRUE(root.AddChild(a, 0, 0));
  ASSERT_TRUE(root.AddChild(b, 0, 0));
  log.clear();

  EXPECT_EQ(a->SetRole(ROLE_KEYFOCUS), nullptr);
  // The setter answers the control that held the role until now. The old holder is told of its
  // loss before the new one hears of its gain, first for the key focus (7) and then for the focus
  // (0) that goes with it.
  EXPECT_EQ(b->SetRole(ROLE_KEYFOCUS), a);
  EXPECT_EQ(a->GetRoleHolder(ROLE_KEYFOCUS), b);
  EXPECT_THAT(log, ElementsAre("a:role(7,1)", "a:role(0,1)", "a:role(7,0)", "b:role(7,1)", "a:role(0,0)",
                               "b:role(0,1)"));

  // Cleared by a control that does not hold it: the holder goes and the focus returns.
  log.clear();
  EXPECT_EQ(a->ClearRole(ROLE_KEYFOCUS), b);
  EXPECT_EQ(root.roles[ROLE_KEYFOCUS], nullptr);
  EXPECT_EQ(root.roles[ROLE_FOCUS], &root);
  EXPECT_THAT(log, ElementsAre("b:role(7,0)", "b:role(0,0)"));

  log.clear();
  // Two roles are set here but just one is announced through the role slot, and neither takes the
  // focus from the root.
  EXPECT_EQ(a->SetRole(ROLE_MAIN), nullptr);
  EXPECT_EQ(a->SetRole(ROLE_MOUSEWATCH), nullptr);
  EXPECT_EQ(root.roles[ROLE_FOCUS], &root);  // watches leave the focus alone
  EXPECT_THAT(log, ElementsAre("a:role(6,1)"));
  // A value outside the roles is refused by both the setter and the getter, which answer null.
  EXPECT_EQ(a->SetRole(static_cast<GUIRole>(8)), nullptr);
  EXPECT_EQ(a->GetRoleHolder(static_cast<GUIRole>(8)), nullptr);

  // A control outside any root has nowhere to look up holders, so each query answers null.
  GUI lone;
  EXPECT_EQ(lone.SetRole(ROLE_FOCUS), nullptr);
  EXPECT_EQ(lone.GetRoleHolder(ROLE_FOCUS), nullptr);
  EXPECT_EQ(lone.GetHover(), nullptr);
  EXPECT_EQ(lone.GetPressed(), nullptr);
}

TEST(GuiWindow, OperationsGoToTheRootOrAnswerNothing) {
  TestRoot root;
  auto* g = new GUI;
  ASSERT_TRUE(g->Create("g", 1, 1, nullptr, 0));
  // Until the control is in a root, each operation answers 0, false or null, even a request to
  // switch sound on.
  EXPECT_EQ(g->WindowProc(0x1234, 0, 0), 0);
  EXPECT_EQ(g->SetWindowRect(1, 2, 3, 4, true), 0);
  EXPECT_FALSE(g->IsSoundOff());
  EXPECT_FALSE(g->EnableSound(true));
  EXPECT_FALSE(g->CloseWindow());
  EXPECT_EQ(g->GetPainter(), nullptr);

  ASSERT_TRUE(root.AddChild(g, 0, 0));
  EXPECT_EQ(g->WindowProc(0x1234, 0, 0), 7);
  EXPECT_THAT(root.windowMessages, ElementsAre(0x1234u));
  EXPECT_EQ(g->SetWindowRect(1, 2, 3, 4, true), 1);
  // The arguments are position and size, but the root gets edges: right is 1 + 3 = 4.
  EXPECT_EQ(root.moved.right, 4);
  // Once attached, the call answers the resulting state, so false here means that sound is now off
  // and not that the call failed.
  EXPECT_FALSE(g->EnableSound(false));
  EXPECT_TRUE(g->IsSoundOff());
  EXPECT_TRUE(g->EnableSound(true));
  EXPECT_FALSE(g->IsSoundOff());
}

}  // namespace

// The framework window's holders: role setters and their notifications, hover and active
// control, and controls that leave the tree or are destroyed while they hold something.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ui/ui_root_test_support.h"

namespace uiroottest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

class RootRolesTest : public RootFixture {};

std::string RoleLine(const char* who, GUIRole role, bool gained) {
  return std::string(who) + Format(":role(%ld,%ld)", role, gained);
}

TEST_F(RootRolesTest, FocusingRolesMoveTheFocusWithThem) {
  for (GUIRole role : {ROLE_MODAL, ROLE_MODALPOPUP, ROLE_POPUP, ROLE_KEYFOCUS}) {
    SCOPED_TRACE(role);
    Probe* a = Add("A", 10, 10, 20, 20);
    Probe* b = Add("B", 50, 10, 20, 20);
    EXPECT_EQ(a->SetRole(role), nullptr);
    EXPECT_THAT(Take(), ElementsAre(RoleLine("A", role, true), RoleLine("A", ROLE_FOCUS, true)));
    EXPECT_EQ(b->SetRole(role), a);
    EXPECT_THAT(Take(), ElementsAre(RoleLine("A", role, false), RoleLine("B", role, true),
                                    RoleLine("A", ROLE_FOCUS, false), RoleLine("B", ROLE_FOCUS, true)));
    EXPECT_EQ(b->SetRole(role), b);
    EXPECT_THAT(Take(), IsEmpty());
    // Cleared by a control that does not hold it: the holder goes and the focus is the root's.
    EXPECT_EQ(a->ClearRole(role), b);
    EXPECT_THAT(Take(), ElementsAre(RoleLine("B", role, false), RoleLine("B", ROLE_FOCUS, false)));
    EXPECT_EQ(root->GetRoleHolder(role), nullptr);
    EXPECT_EQ(root->GetRoleHolder(ROLE_FOCUS), root);
    root->RemoveAllChildren(false);
    delete a;
    delete b;
    Take();
  }
}

TEST_F(RootRolesTest, WatchRolesLeaveTheFocusAndMainRoleTellsNobody) {
  Probe* a = Add("A", 10, 10, 20, 20);
  Probe* b = Add("B", 50, 10, 20, 20);
  for (GUIRole role : {ROLE_ACTIVEWATCH, ROLE_MOUSEWATCH}) {
    a->SetRole(role);
    EXPECT_EQ(b->SetRole(role), a);
    EXPECT_THAT(Take(), ElementsAre(RoleLine("A", role, true), RoleLine("A", role, false), RoleLine("B", role, true)));
    EXPECT_EQ(root->GetRoleHolder(ROLE_FOCUS), root);
  }
  EXPECT_EQ(a->SetRole(ROLE_MAIN), nullptr);
  EXPECT_EQ(b->SetRole(ROLE_MAIN), a);
  EXPECT_EQ(a->ClearRole(ROLE_MAIN), b);
  EXPECT_THAT(Take(), IsEmpty());

  EXPECT_EQ(a->SetRole(ROLE_FOCUS), root);
  EXPECT_EQ(a->ClearRole(ROLE_FOCUS), a);
  EXPECT_THAT(Take(), ElementsAre("A:role(0,1)", "A:role(0,0)"));
  EXPECT_EQ(root->GetRoleHolder(ROLE_FOCUS), root);
  EXPECT_EQ(a->SetRole(static_cast<GUIRole>(kRoleCount)), nullptr);
}

TEST_F(RootRolesTest, ActiveControlChangesReachTheWatchAndHoverOutsideClearsIt) {
  Probe* watch = Add("W", 200, 100, 20, 20);
  Probe* active = Add("A", 10, 10, 60, 60);
  Probe* inner = Add("I", 5, 5, 10, 10, active);
  Probe* other = Add("O", 100, 10, 20, 20);
  watch->SetRole(ROLE_ACTIVEWATCH);
  Take();
  EXPECT_EQ(root->SetActiveCtrl(active), nullptr);
  EXPECT_EQ(root->SetActiveCtrl(active), active);
  EXPECT_THAT(Take(), ElementsAre("W:active(A)"));
  // Hovering inside the active control keeps it; hovering elsewhere clears it.
  root->SetHoverCtrl(inner);
  EXPECT_EQ(root->GetActiveCtrl(), active);
  root->SetHoverCtrl(other);
  EXPECT_EQ(root->GetActiveCtrl(), nullptr);
  EXPECT_THAT(Take(), ElementsAre("I:leave", "W:active(null)"));
}

// A control holding every kind of pointer, with a child holding more, for the detach tests.
class RootDetachTest : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    watcher = Add("W", 250, 150, 20, 20);
    a = Add("A", 10, 10, 100, 100);
    child = Add("AC", 10, 10, 50, 50, a);
    child->destroyed = &childDestroyed;
    watcher->SetRole(ROLE_ACTIVEWATCH);
    a->SetRole(ROLE_MOUSEWATCH);
    child->SetRole(ROLE_MAIN);
    child->SetRole(ROLE_KEYFOCUS);
    root->SetActiveCtrl(child);
    Mouse(WM_MBUTTONDOWN, 25, 25, MK_MBUTTON);
    ASSERT_EQ(root->GetButtonCtrl(GUIBTN_MIDDLE), child);
    ASSERT_EQ(root->GetHoverCtrl(), child);
    ASSERT_EQ(root->GetRoleHolder(ROLE_FOCUS), child);
    Take();
  }

  void ExpectNothingLeft() {
    for (std::uint32_t r = 0; r < kRoleCount; ++r) {
      GUI* holder = root->GetRoleHolder(static_cast<GUIRole>(r));
      if (r == ROLE_FOCUS) {
        EXPECT_EQ(holder, root);
      } else if (r == ROLE_ACTIVEWATCH) {
        EXPECT_EQ(holder, watcher);
      } else {
        EXPECT_EQ(holder, nullptr) << r;
      }
    }
    EXPECT_EQ(root->GetHoverCtrl(), nullptr);
    EXPECT_EQ(root->GetActiveCtrl(), nullptr);
    for (GUIButton b : {GUIBTN_LEFT, GUIBTN_RIGHT, GUIBTN_MIDDLE}) EXPECT_EQ(root->GetButtonCtrl(b), nullptr);
  }

  // Every kind of message the holders would get; none may reach a freed control.
  void SendEverything() {
    Mouse(WM_MOUSEMOVE, 25, 25);
    Mouse(WM_LBUTTONDOWN, 25, 25, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 25, 25);
    Post(WM_KEYDOWN, 'A', 0);
    Post(WM_IME_CHAR, 'a', 0);
    Post(WM_USER, 0, 0);
    Post(WM_KILLFOCUS, 0, 0);
  }

  Probe* watcher = nullptr;
  Probe* a = nullptr;
  Probe* child = nullptr;
  int childDestroyed = 0;
};

TEST_F(RootDetachTest, RemovedSubtreeGivesUpEveryRoleHoverButtonAndActivePointer) {
  ASSERT_EQ(root->RemoveChild(a, false), a);
  EXPECT_THAT(Take(), ElementsAre("AC:role(0,0)", "A:role(6,0)", "AC:role(7,0)", "AC:leave", "AC:M(4,0,0)"));
  ExpectNothingLeft();
  SendEverything();
  delete a;
  EXPECT_EQ(childDestroyed, 1);
}

TEST_F(RootDetachTest, ControlDestroyedWhileAttachedLeavesNothingBehind) {
  // The destroyed control itself is past its own slots; its child still hears of it.
  delete a;
  EXPECT_THAT(Take(), ElementsAre("AC:role(0,0)", "AC:role(7,0)", "AC:leave", "AC:M(4,0,0)"));
  EXPECT_EQ(childDestroyed, 1);
  ExpectNothingLeft();
  SendEverything();
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(RootDetachTest, RoleHandedBackWhileLeavingIsStillForgotten) {
  // Losing the key focus, the child takes it again from inside the release.
  child->onRole = [this](GUIRole role, bool gained) {
    if (role == ROLE_KEYFOCUS && !gained) child->SetRole(ROLE_KEYFOCUS);
  };
  root->RemoveChild(a, false);
  child->onRole = nullptr;
  ExpectNothingLeft();
  delete a;
  SendEverything();
}

TEST_F(RootDetachTest, DeferredDeletionDuringAMessageWaitsForTheNextPass) {
  // The child removes its parent from inside its own press.
  GUIWatch alive(a);
  child->onRole = [this](GUIRole role, bool gained) {
    if (role == ROLE_FOCUS && gained) a->RemoveFromParent(true);
  };
  Mouse(WM_MBUTTONUP, 25, 25);
  Mouse(WM_LBUTTONDOWN, 25, 25, MK_LBUTTON);
  child->onRole = nullptr;
  ASSERT_TRUE(alive) << "deleted only by the next pass over the root's children";
  ExpectNothingLeft();
  root->UpdateTree(0.03f);
  EXPECT_FALSE(alive);
  EXPECT_EQ(childDestroyed, 1);
  SendEverything();
}

}  // namespace
}  // namespace uiroottest

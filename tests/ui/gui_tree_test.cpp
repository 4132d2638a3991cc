// The control tree: creation, the recorded call orders of adding, inserting, removing and
// sizing, refusals, z-order, geometry and navigation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/gui_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace guitest;

namespace {

// A zero size is raised to 1, while a negative size or a missing name is refused and leaves the
// control at 0 by 0.
TEST(GuiCreate, SizesNamesAndRefusals) {
  struct Case {
    const char* name;
    int w, h;
    bool ok;
    // Expected size after the call, also checked for refused rows to show that nothing was stored.
    int wantW, wantH;
  } cases[] = {
      {"a", 0, 0, true, 1, 1}, {"a", 5, 7, true, 5, 7}, {"a", -1, 5, false, 0, 0},
      {"a", 5, -1, false, 0, 0}, {"", 5, 5, false, 0, 0}, {nullptr, 5, 5, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Each row needs a fresh control, since one that has been created refuses another Create.
    GUI g;
    EXPECT_EQ(g.Create(c.name, c.w, c.h, nullptr, 0), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(g.GetWidth(), c.wantW);
    EXPECT_EQ(g.GetHeight(), c.wantH);
  }
  GUI g;
  ASSERT_TRUE(g.Create("first", 3, 3, nullptr, 0));
  // The second call must fail without touching the name or size that the first one set.
  EXPECT_FALSE(g.Create("second", 4, 4, nullptr, 0));
  EXPECT_STREQ(g.GetName(), "first");
  EXPECT_EQ(g.GetWidth(), 3);
}

TEST(GuiCreate, DefaultNameIsTheClassRecordsAndLongNamesAreCutAtACharacter) {
  GUI g;
  EXPECT_EQ(g.GetClassInfo(), &GUI::kClassInfo);
  EXPECT_STREQ(g.GetClassInfo()->name, "GUI");
  EXPECT_EQ(g.GetClassInfo()->base, nullptr);
  // Null and empty both fall back to the name in the class record instead of leaving the control
  // nameless.
  EXPECT_STREQ(g.SetName(nullptr), "GUI");
  EXPECT_STREQ(g.SetName(""), "GUI");
  // 258 ASCII bytes, then a double-byte character that would end past byte 259.
  std::string name(258, 'x');
  // The total would be 260 bytes. Cutting at 259 would leave half a character, so both of its
  // bytes must go and 258 remain.
  name += "\xB0\xA1";
  EXPECT_EQ(std::string(g.SetName(name.c_str())), std::string(258, 'x'));
  // 257 plus 2 is exactly 259 bytes, the longest name kept whole.
  std::string fits(257, 'y');
  fits += "\xB0\xA1";
  EXPECT_EQ(std::string(g.SetName(fits.c_str())), fits);
}

// The first add both positions and initialises a control. A later add to another parent only asks
// and moves, because initialisation is done once.
TEST(GuiAdd, FirstAddRunsSlotsInOrderAndSecondParentOnlyMoves) {
  Log log;
  RecordingControl parent(&log, "p", 40, 30);
  RecordingControl other(&log, "o", 40, 30);
  auto* child = new RecordingControl(&log, "c", 8, 6);
  auto* grandchild = new RecordingControl(&log, "g", 2, 2);
  // Added beforehand so that the child's first sizing has someone to inform, which gives the
  // parentsize entry below.
  ASSERT_TRUE(child->AddChild(grandchild, 1, 1));
  log.clear();

  ASSERT_TRUE(parent.AddChild(child, 3, 4));
  // The parent is asked first, the move comes before initialisation, and showing is last. A slot
  // such as OnCreate can therefore rely on the position already being set.
  EXPECT_THAT(log, ElementsAre("p:addchild(c)", "c:moving(3,4)", "c:move(3,4)", "c:init(8,6)", "c:create(8,6)",
                               "c:size(8,6)", "g:parentsize(8,6)", "c:show(1)"));
  EXPECT_EQ(child->GetParent(), &parent);
  EXPECT_EQ(parent.GetChildCount(), 1u);

  // With false the caller gets the child back and is responsible for it, hence the delete at the
  // end.
  ASSERT_EQ(parent.RemoveChild(child, false), child);
  log.clear();
  ASSERT_TRUE(other.AddChild(child, 5, 6));
  // No init, create, size or show: the control kept its state while it had no parent.
  EXPECT_THAT(log, ElementsAre("o:addchild(c)", "c:moving(5,6)", "c:move(5,6)"));
  other.RemoveChild(child, false);
  delete child;
}

// Covers refusals made before the parent's slot is called, one made after it, and one made by the
// slot itself.
TEST(GuiAdd, RefusalsChangeNothing) {
  Log log;
  TestRoot root;
  RecordingControl a(&log, "a");
  auto* b = new RecordingControl(&log, "b");
  auto* c = new RecordingControl(&log, "c");
  GUI uncreated;
  ASSERT_TRUE(root.AddChild(&a, 0, 0));
  ASSERT_TRUE(a.AddChild(b, 1, 1));
  ASSERT_TRUE(b->AddChild(c, 2, 2));
  RecordingControl elsewhere(&log, "e");
  log.clear();

  // This and the next four calls are turned down before OnAddChild, so they add nothing to the
  // log.
  EXPECT_FALSE(a.AddChild(nullptr, 0, 0));
  EXPECT_FALSE(a.AddChild(&a, 0, 0));
  EXPECT_FALSE(c->AddChild(&a, 0, 0));  // an ancestor
  EXPECT_FALSE(a.AddChild(b, 9, 9));    // already a child
  EXPECT_FALSE(elsewhere.AddChild(c, 9, 9));  // a child of another control
  EXPECT_FALSE(a.AddChild(&uncreated, 0, 0));
  // The parentheses are empty because a control that was never created has an empty name.
  EXPECT_THAT(log, ElementsAre("a:addchild()"));  // only slot 5 saw the uncreated one
  EXPECT_EQ(a.GetChildCount(), 1u);
  EXPECT_EQ(b->GetChildCount(), 1u);
  EXPECT_EQ(c->GetParent(), b);
  // Still 2, so the refused adds at 9, 9 did not move it either.
  EXPECT_EQ(c->GetX(), 2);
  EXPECT_EQ(uncreated.GetParent(), nullptr);

  a.acceptChildren = false;
  RecordingControl d(&log, "d");
  // Here the slot says no, and the child must end up with neither parent nor root.
  EXPECT_FALSE(a.AddChild(&d, 0, 0));
  EXPECT_EQ(d.GetParent(), nullptr);
  EXPECT_EQ(d.GetRoot(), nullptr);
  root.RemoveChild(&a, false);
}

// A control may build children and take roles before its own initialisation fails, so a failed add
// has to undo more than the parent link.
TEST(GuiAdd, FailedInitialisationLeavesParentAndRootAndForgetsRoles) {
  Log log;
  TestRoot root;
  RecordingControl* inner = nullptr;
  // Its children and the roles they took while it was being built go with the failure.
  struct Builder : RecordingControl {
    using RecordingControl::RecordingControl;
    // Points at the test's variable, so the part made inside OnCreate can be examined after the
    // failure.
    RecordingControl** made = nullptr;
    bool OnCreate(int w, int h) override {
      auto* part = new RecordingControl(log, "part");
      AddChild(part, 0, 0);
      // Works only because the control already has its root while it is being built; taking this
      // role also takes the focus.
      part->SetRole(ROLE_KEYFOCUS);
      *made = part;
      return RecordingControl::OnCreate(w, h);
    }
  };
  auto* builder = new Builder(&log, "b");
  builder->made = &inner;
  // Applied after the base initialisation, so the part exists by the time the failure is reported.
  builder->initResult = false;

  EXPECT_FALSE(root.AddChild(builder, 5, 5));
  EXPECT_EQ(builder->GetParent(), nullptr);
  EXPECT_EQ(builder->GetRoot(), nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetRoot(), nullptr);
  EXPECT_EQ(root.GetChildCount(), 0u);
  EXPECT_EQ(root.roles[ROLE_KEYFOCUS], nullptr);
  // The part had the focus through its key focus role, so it must have gone back to the root.
  EXPECT_EQ(root.roles[ROLE_FOCUS], &root);

  // A second try initialises again, since the first one did not succeed.
  builder->initResult = true;
  log.clear();
  // The refused control was not deleted by the parent, so the same object can be offered again.
  EXPECT_TRUE(root.AddChild(builder, 5, 5));
  EXPECT_THAT(log, ::testing::Contains("b:init(10,10)"));
}

// The last argument selects after when true and before when false. A reference that cannot be
// found means append, not failure.
TEST(GuiInsert, BeforeAfterIndexAndFallBacks) {
  Log log;
  GUI parent;
  ASSERT_TRUE(CreateControl(&parent, "p", 50, 50));
  auto make = [&](const char* n) { return new RecordingControl(&log, n); };
  GUI* a = make("a");
  GUI* b = make("b");
  ASSERT_TRUE(parent.AddChild(a, 0, 0));
  ASSERT_TRUE(parent.AddChild(b, 0, 0));
  // From a b, the inserts give a x b, then a y x b, then a y x b z; w goes in front, and v and u
  // go to the end.
  ASSERT_TRUE(parent.InsertChild(make("x"), 0, 0, b, false));   // before b
  ASSERT_TRUE(parent.InsertChild(make("y"), 0, 0, a, true));    // after a
  ASSERT_TRUE(parent.InsertChild(make("z"), 0, 0, b, true));    // after the last: appended
  ASSERT_TRUE(parent.InsertChildAt(make("w"), 0, 0, 0, false)); // before index 0
  ASSERT_TRUE(parent.InsertChildAt(make("v"), 0, 0, 99, false));  // past the end: appended
  GUI stranger;
  ASSERT_TRUE(CreateControl(&stranger, "s"));
  ASSERT_TRUE(parent.InsertChild(make("u"), 0, 0, &stranger, false));  // not a child: appended
  std::string order;
  // Passing null starts the walk at the first child, and null comes back after the last.
  for (GUI* c = parent.GetNextChild(nullptr); c != nullptr; c = parent.GetNextChild(c)) order += c->GetName();
  EXPECT_EQ(order, "wayxbzvu");
  // Eight children have indexes 0 to 7, so 8 is just past the end.
  EXPECT_EQ(parent.GetChild(8), nullptr);
  EXPECT_EQ(parent.GetNextChild(&stranger), nullptr);
}

// Follows a deferred removal from the detach call to the actual destruction, and checks what is
// cleared straight away and what waits.
TEST(GuiRemove, OrderOwnerRootAndDeferredDeletion) {
  Log log;
  TestRoot root;
  RecordingControl owner(&log, "owner");
  auto* child = new RecordingControl(&log, "c", 10, 10, &owner);
  auto* inner = new RecordingControl(&log, "i");
  int destroyed = 0;
  child->destroyed = &destroyed;
  ASSERT_TRUE(root.AddChild(&owner, 0, 0));
  ASSERT_TRUE(root.AddChild(child, 0, 0));
  ASSERT_TRUE(child->AddChild(inner, 0, 0));
  // Must follow the adds, since the role is kept by the root the control hangs under.
  inner->SetRole(ROLE_KEYFOCUS);
  log.clear();

  EXPECT_EQ(root.RemoveChild(&owner, false), &owner);
  EXPECT_EQ(root.RemoveChild(child, true), child);
  EXPECT_EQ(root.RemoveChild(child, true), nullptr);  // no longer a child
  // The detach slot runs before the roles are released. The inner control gets two role entries
  // because key focus had also given it the input focus; the third removal adds nothing.
  EXPECT_THAT(log, ElementsAre("owner:detach(0)", "c:detach(1)", "i:role(0,0)", "i:role(7,0)"));
  // Only the removed controls themselves are reported to the root; inner is handled as part of c.
  EXPECT_THAT(root.detached, ElementsAre("owner", "c"));
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(child->GetRoot(), nullptr);
  EXPECT_EQ(inner->GetRoot(), nullptr);
  EXPECT_EQ(root.roles[ROLE_KEYFOCUS], nullptr);
  EXPECT_EQ(child->Notify(1, 0, 0), 0u);  // its owner is cleared
  EXPECT_EQ(destroyed, 0);

  // The next pass over the root's children destroys it; the root needs a child to make one.
  auto* stay = new RecordingControl(&log, "stay");
  root.Render();
  EXPECT_EQ(destroyed, 0);
  ASSERT_TRUE(root.AddChild(stay, 0, 0));
  // This pass finds a child and so clears the waiting list; the second pass shows that the control
  // is not destroyed twice.
  root.UpdateTree(0.03f);
  EXPECT_EQ(destroyed, 1);
  root.UpdateTree(0.03f);
  EXPECT_EQ(destroyed, 1);
}

// Each child gets its own detach call in child order, and with true they are only queued, not
// destroyed.
TEST(GuiRemove, RemoveAllTellsEachChildInOrder) {
  Log log;
  GUI parent;
  ASSERT_TRUE(CreateControl(&parent, "p"));
  int destroyed = 0;
  for (const char* n : {"a", "b", "c"}) {
    auto* c = new RecordingControl(&log, n);
    c->destroyed = &destroyed;
    ASSERT_TRUE(parent.AddChild(c, 0, 0));
  }
  log.clear();
  parent.RemoveAllChildren(true);
  EXPECT_THAT(log, ElementsAre("a:detach(1)", "b:detach(1)", "c:detach(1)"));
  EXPECT_EQ(parent.GetChildCount(), 0u);
  EXPECT_EQ(destroyed, 0);
  // Deferred controls of a childless control wait for its destruction.
  parent.UpdateTree(0);
  EXPECT_EQ(destroyed, 0);

  // A child that destroys a later sibling when it is told to leave.
  auto* first = new RecordingControl(&log, "first");
  auto* second = new RecordingControl(&log, "second");
  ASSERT_TRUE(parent.AddChild(first, 0, 0));
  ASSERT_TRUE(parent.AddChild(second, 0, 0));
  // The list changes while RemoveAllChildren is walking it, so the walk must not hold on to the
  // next child across the callback.
  first->onDetach = [&] { delete second; };
  log.clear();
  parent.RemoveAllChildren(false);
  EXPECT_THAT(log, ElementsAre("first:detach(0)"));  // the destroyed one left on its own
  EXPECT_EQ(parent.GetChildCount(), 0u);
  // Removed with false, so it belongs to the test again.
  delete first;
}

// A parent that never makes another update pass must still destroy what it has queued, or the
// control would leak.
TEST(GuiRemove, DeferredControlsGoWithTheirParent) {
  Log log;
  int destroyed = 0;
  {
    GUI parent;
    ASSERT_TRUE(CreateControl(&parent, "p"));
    auto* c = new RecordingControl(&log, "c");
    c->destroyed = &destroyed;
    ASSERT_TRUE(parent.AddChild(c, 0, 0));
    parent.RemoveChild(c, true);
    EXPECT_FALSE(GUI().AddChild(c, 0, 0));  // waiting for deletion: no new parent
  }
  // The inner scope has ended, so the parent's destructor is what did this.
  EXPECT_EQ(destroyed, 1);
}

// Deleting a control without removing it first must clear its roles, the hover, its place in the
// parent and the owner link of others.
TEST(GuiDestroy, AnAttachedControlLeavesNoPointerBehind) {
  Log log;
  TestRoot root;
  RecordingControl parent(&log, "p");
  ASSERT_TRUE(root.AddChild(&parent, 0, 0));
  auto* doomed = new RecordingControl(&log, "d");
  // The owner is a sibling, not the parent, so notifications go to doomed until it is destroyed.
  auto* owned = new RecordingControl(&log, "o", 10, 10, doomed);
  ASSERT_TRUE(parent.AddChild(doomed, 0, 0));
  ASSERT_TRUE(parent.AddChild(owned, 0, 0));
  doomed->SetRole(ROLE_POPUP);
  // Set directly to avoid routing a mouse message; only the clearing matters here.
  root.hover = doomed;
  root.Render();  // the draw order now holds it

  delete doomed;
  EXPECT_EQ(parent.GetChildCount(), 1u);
  // The popup role is released through the root while the control is being destroyed.
  EXPECT_EQ(root.roles[ROLE_POPUP], nullptr);
  EXPECT_EQ(root.hover, nullptr);
  log.clear();
  // The control it owned now reports to its parent.
  owned->Notify(0x999, 0, 0);
  EXPECT_THAT(log, ElementsAre("p:notify(o,0x999,0,0x0)"));
  // Both passes walk the children and the draw order, where a leftover pointer to the deleted
  // control would be used.
  root.UpdateTree(0);
  root.Render();
}

// Drawing goes from back to front and hit testing the other way, so the control drawn last is the
// one the mouse finds.
TEST(GuiZOrder, FrontAndBackChangeDrawingAndHitOrder) {
  Log log;
  TestRoot root;
  auto* a = new RecordingControl(&log, "a", 20, 20);
  auto* b = new RecordingControl(&log, "b", 20, 20);
  ASSERT_TRUE(root.AddChild(a, 0, 0));
  ASSERT_TRUE(root.AddChild(b, 10, 10));
  // Inside both squares, which cover 0 to 20 and 10 to 30, so only the order decides the hit.
  POINT overlap = {15, 15};
  EXPECT_EQ(root.HitTest(&overlap), b);

  EXPECT_TRUE(a->BringToFront());
  EXPECT_EQ(root.HitTest(&overlap), a);
  log.clear();
  root.Render();
  // Now a is drawn after b, matching the hit result above.
  EXPECT_THAT(log, ElementsAre("b:draw(10,10)(20,20)", "a:draw(0,0)(20,20)"));

  EXPECT_TRUE(a->SendToBack());
  EXPECT_EQ(root.HitTest(&overlap), b);
  GUI lone;
  // Without a parent there is no order to change, so both calls report false.
  EXPECT_FALSE(lone.BringToFront());
  EXPECT_FALSE(lone.SendToBack());
}

// A control larger than its reference gets a negative half, which is truncated toward zero
// like a positive one (not rounded down).
TEST(GuiGeometry, CentringTruncatesTheHalfTowardZero) {
  struct Case {
    int width, height;
    int x, y;  // absolute, over a 100 x 60 reference at (10, 20), moved by (1, -1)
  } cases[] = {
      {11, 9, 10 + 44 + 1, 20 + 25 - 1},   // halves of 89 and 51
      {100, 60, 10 + 0 + 1, 20 + 0 - 1},   // no difference
      {101, 61, 10 + 0 + 1, 20 + 0 - 1},   // -1 / 2 is 0
      {103, 65, 10 - 1 + 1, 20 - 2 - 1},   // -3 / 2 and -5 / 2
      {250, 61, 10 - 75 + 1, 20 + 0 - 1},  // an even negative difference
  };
  for (const Case& c : cases) {
    // Adds the width to a failure message, which tells the rows apart.
    SCOPED_TRACE(c.width);
    Log log;
    TestRoot root(400, 400);
    auto* reference = new RecordingControl(&log, "r", 100, 60);
    auto* control = new RecordingControl(&log, "c", c.width, c.height);
    ASSERT_TRUE(root.AddChild(reference, 10, 20));
    ASSERT_TRUE(root.AddChild(control, 0, 0));
    // Width 103 over 100 leaves -3, whose half is -1, so x is 10 - 1 + 1 = 10; rounding down would
    // give 9.
    EXPECT_TRUE(control->CenterOn(reference, 1, -1));
    EXPECT_EQ(control->GetAbsX(), c.x);
    EXPECT_EQ(control->GetAbsY(), c.y);
  }
}

// Positions are stored relative to the parent, and absolute ones must follow whenever an ancestor
// moves.
TEST(GuiGeometry, MovesSizesAndCentring) {
  Log log;
  TestRoot root(101, 100);
  auto* parent = new RecordingControl(&log, "p", 50, 50);
  auto* child = new RecordingControl(&log, "c", 10, 10);
  auto* grandchild = new RecordingControl(&log, "g", 4, 4);
  ASSERT_TRUE(root.AddChild(parent, 5, 5));
  ASSERT_TRUE(parent->AddChild(child, 2, 3));
  ASSERT_TRUE(child->AddChild(grandchild, 1, 1));
  // Sum of the offsets on the way up: 5 + 2 + 1 for x and 5 + 3 + 1 for y.
  EXPECT_EQ(grandchild->GetAbsX(), 8);
  EXPECT_EQ(grandchild->GetAbsY(), 9);

  EXPECT_TRUE(parent->MoveTo(20, 30));
  // 20 + 2 + 1, while the relative x checked below stays at 1.
  EXPECT_EQ(grandchild->GetAbsX(), 23);
  EXPECT_EQ(grandchild->GetAbsY(), 34);
  EXPECT_EQ(grandchild->GetX(), 1);

  EXPECT_TRUE(child->MoveToAbs(0, 0));
  // The parent stands at 20, 30, so reaching absolute 0, 0 takes a negative relative position.
  EXPECT_EQ(child->GetX(), -20);
  EXPECT_EQ(child->GetY(), -30);

  // (101 - 10) / 2 = 45, the half truncated.
  EXPECT_TRUE(child->CenterOn(nullptr, 1, 0));
  EXPECT_EQ(child->GetAbsX(), 46);
  EXPECT_EQ(child->GetAbsY(), 45);

  child->allowMove = false;
  // The veto from OnMoving makes the call fail and leaves the position as it was.
  EXPECT_FALSE(child->MoveTo(0, 0));
  EXPECT_EQ(child->GetAbsX(), 46);

  log.clear();
  // Zero keeps the current width. OnSizing sees the raw 0, while OnSize and the grandchild get the
  // resolved 10.
  EXPECT_TRUE(child->SetSize(0, 50));
  EXPECT_EQ(child->GetWidth(), 10);
  EXPECT_EQ(child->GetHeight(), 50);
  EXPECT_THAT(log, ElementsAre("c:sizing(0,50)", "c:size(10,50)", "g:parentsize(10,50)"));
  child->allowSize = false;
  EXPECT_FALSE(child->SetSize(30, 30));
  EXPECT_EQ(child->GetWidth(), 10);

  RECT r;
  child->GetAbsRect(&r);
  // The right and bottom edges are position plus size: 46 + 10 is 56 and 45 + 50 is 95.
  EXPECT_EQ(r.left, 46);
  EXPECT_EQ(r.right, 56);
  EXPECT_EQ(r.bottom, 95);
}

// The flag of HasChild extends the search from direct children to the whole subtree.
TEST(GuiTree, NavigationAndAncestry) {
  Log log;
  GUI top;
  ASSERT_TRUE(CreateControl(&top, "t"));
  auto* a = new RecordingControl(&log, "a");
  auto* b = new RecordingControl(&log, "b");
  auto* deep = new RecordingControl(&log, "deep");
  ASSERT_TRUE(top.AddChild(a, 0, 0));
  ASSERT_TRUE(top.AddChild(b, 0, 0));
  ASSERT_TRUE(b->AddChild(deep, 0, 0));
  EXPECT_TRUE(top.HasChild(b, false));
  EXPECT_FALSE(top.HasChild(deep, false));
  EXPECT_TRUE(top.HasChild(deep, true));
  EXPECT_TRUE(deep->IsDescendantOf(&top));
  EXPECT_FALSE(top.IsDescendantOf(deep));
  EXPECT_FALSE(a->IsDescendantOf(b));
  EXPECT_EQ(top.GetNextChild(b), nullptr);
  EXPECT_EQ(top.GetChild(1), b);
  EXPECT_EQ(a->SetOwner(a), &top);  // owning itself is ignored
  EXPECT_EQ(a->SetOwner(b), b);
  // SetOwner returns the owner in effect, and clearing it falls back to the parent.
  EXPECT_EQ(a->SetOwner(nullptr), &top);
}

}  // namespace

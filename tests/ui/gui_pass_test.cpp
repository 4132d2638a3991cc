// The update and draw passes: gating results, flags, removal and deletion while a pass runs,
// the base image drawing, clipping, dirty redraws and hit testing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ui/gui_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace guitest;

namespace {

// RECT is a plain struct without a comparison operator, so the edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Takes the four edges, not a width and height: a clip set as (1, 2, 3, 4) is matched by Rect(1,
// 2, 4, 6).
MATCHER_P4(Rect, l, t, r, b, "") { return SameRect(arg, RECT{l, t, r, b}); }

// The two passes are gated separately. A false update result keeps a1 from being updated but not
// from being drawn; a false draw result hides b1 but lets it update. An inactive control misses
// the update pass and is still drawn, while a hidden one is not drawn.
TEST(GuiPass, ResultsAndFlagsGateTheRecursion) {
  Log log;
  TestRoot root;
  auto* a = new RecordingControl(&log, "a");
  auto* a1 = new RecordingControl(&log, "a1");
  auto* b = new RecordingControl(&log, "b");
  auto* b1 = new RecordingControl(&log, "b1");
  auto* c = new RecordingControl(&log, "c");
  ASSERT_TRUE(root.AddChild(a, 0, 0));
  ASSERT_TRUE(a->AddChild(a1, 0, 0));
  ASSERT_TRUE(root.AddChild(b, 0, 0));
  ASSERT_TRUE(b->AddChild(b1, 0, 0));
  ASSERT_TRUE(root.AddChild(c, 0, 0));
  a->updateResult = false;
  b->drawResult = false;
  EXPECT_FALSE(c->SetActive(false));
  log.clear();

  root.UpdateTree(0.03f);
  EXPECT_THAT(log, ElementsAre("a:update", "b:update", "b1:update"));
  log.clear();
  root.Render();
  EXPECT_THAT(log, ElementsAre("a:draw(0,0)(10,10)", "a1:draw(0,0)(10,10)", "b:draw(0,0)(10,10)",
                               "c:draw(0,0)(10,10)"));

  log.clear();
  EXPECT_FALSE(c->Show(false));
  EXPECT_FALSE(c->Show(false));  // no change: slot 24 not called again
  EXPECT_THAT(log, ElementsAre("c:show(0)"));
  log.clear();
  root.Render();
  EXPECT_THAT(log, ElementsAre("a:draw(0,0)(10,10)", "a1:draw(0,0)(10,10)", "b:draw(0,0)(10,10)"));
}

TEST(GuiPass, ControlRemovedFromItsOwnNotificationLivesUntilTheNextPass) {
  Log log;
  TestRoot root;
  int destroyed = 0;
  auto* x = new RecordingControl(&log, "x");
  // x is the owner of sender, so a notification sent from sender's update runs x's handler in the
  // middle of the root's pass.
  auto* sender = new RecordingControl(&log, "s", 10, 10, x);
  x->destroyed = &destroyed;
  ASSERT_TRUE(root.AddChild(x, 0, 0));
  ASSERT_TRUE(root.AddChild(sender, 0, 0));
  x->onNotify = [&] {
    // x is unlinked at once, but its own handler is still running, so the delete has to wait.
    x->RemoveFromParent(true);
    EXPECT_EQ(destroyed, 0);
  };
  sender->onUpdate = [&] {
    // Without this check the second update would notify through a pointer to a destroyed control.
    if (x != nullptr) sender->Notify(0x500, 0, 0);
  };

  root.UpdateTree(0.03f);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(root.GetChildCount(), 1u);
  // Dropped before the pass that frees the control, since the pointer is dangling from then on.
  x = nullptr;
  root.Render();  // the root's next pass over its children
  EXPECT_EQ(destroyed, 1);
  // Two more passes make sure that the waiting control was freed once and then forgotten.
  root.UpdateTree(0.03f);
  root.Render();
  EXPECT_EQ(destroyed, 1);
}

TEST(GuiPass, ASiblingRemovedAndDeletedDuringThePassIsSkipped) {
  Log log;
  TestRoot root;
  auto* a = new RecordingControl(&log, "a");
  auto* b = new RecordingControl(&log, "b");
  auto* c = new RecordingControl(&log, "c");
  ASSERT_TRUE(root.AddChild(a, 0, 0));
  ASSERT_TRUE(root.AddChild(b, 0, 0));
  ASSERT_TRUE(root.AddChild(c, 0, 0));
  a->onUpdate = [&] {
    if (b == nullptr) return;
    // With false the removed control is handed back to the caller, who may delete it immediately.
    // The pass stands at a, so b is the very sibling it would visit next; it has to go on with c
    // without reading b.
    delete root.RemoveChild(b, false);
    b = nullptr;
  };
  log.clear();
  root.UpdateTree(0.03f);
  EXPECT_THAT(log, ElementsAre("a:update", "b:detach(0)", "c:update"));
}

// The mover is a plain GUI, so the base update itself ends the path and sends the notification.
// When that call returns, the object is gone, and the base code must stop there: the child is
// detached but not updated, and the pass goes on to the next sibling.
TEST(GuiPass, AControlDeletedFromItsOwnBaseSlotEndsItsStepsSafely) {
  Log log;
  TestRoot root;
  RecordingControl watcher(&log, "w");
  auto* mover = new GUI;
  ASSERT_TRUE(mover->Create("m", 5, 5, &watcher, 0));
  auto* child = new RecordingControl(&log, "mc");
  auto* after = new RecordingControl(&log, "after");
  ASSERT_TRUE(root.AddChild(mover, 0, 0));
  ASSERT_TRUE(mover->AddChild(child, 0, 0));
  ASSERT_TRUE(root.AddChild(after, 0, 0));
  // A move to where it stands ends its path on the next update; the owner then deletes it.
  ASSERT_TRUE(mover->MoveLinear(0, 0, 3, false));
  watcher.onNotify = [&] { delete mover; };
  log.clear();
  root.UpdateTree(0.03f);
  EXPECT_THAT(log, ElementsAre("w:notify(m,0x112,0,0x0)", "mc:detach(1)", "after:update"));
  EXPECT_EQ(root.GetChildCount(), 1u);
}

// In the earlier test a Render frees the removed control. Here the Render runs inside the update
// of that same control, so freeing it would destroy an object whose method is still on the stack.
// Only a pass started after the outer one has ended may do it.
TEST(GuiPass, DeletionWaitsWhileAPassRunsInsideAnother) {
  Log log;
  TestRoot root;
  int destroyed = 0;
  auto* x = new RecordingControl(&log, "x");
  auto* y = new RecordingControl(&log, "y");
  x->destroyed = &destroyed;
  ASSERT_TRUE(root.AddChild(x, 0, 0));
  ASSERT_TRUE(root.AddChild(y, 0, 0));
  bool once = true;
  x->onUpdate = [&] {
    if (!once) return;
    once = false;
    x->RemoveFromParent(true);
    root.Render();  // as a resize redraw from inside an update would
    EXPECT_EQ(destroyed, 0);
    // Reading the name shows that the object is still intact after the inner pass.
    EXPECT_STREQ(x->GetName(), "x");
  };
  root.UpdateTree(0.03f);
  EXPECT_EQ(destroyed, 0);
  root.Render();
  EXPECT_EQ(destroyed, 1);
}

// A control with an image of one frame.
struct ImageControl : RecordingControl {
  ImageControl(Log* log, int w, int h) : RecordingControl(log, "img", w, h) {}
  // Adds one zeroed frame with the given size, offset and blend method, and returns it so that a
  // test can check that the painter was given this very frame.
  AnimFrameItem* AddFrame(int fw, int fh, int offsetX, int offsetY, std::uint32_t method) {
    AnimFrameItem* item = AllocAnimFrameItem();
    *item = {};
    item->texture = 1;
    item->w = fw;
    item->h = fh;
    item->offsetX = offsetX;
    item->offsetY = offsetY;
    item->method = method;
    GetAnimPlayer()->AddFrame(item);
    return item;
  }
};

TEST(GuiDraw, BaseSlotDrawsTheCurrentFrameWithOffsetBlendAndClip) {
  // A wanted size of 0 x 0 means that the painter is given no size, and a fixed-size control
  // passes its own 30 x 20. Method 0 leaves the blend alone, 2 sets it and then puts it back to 0,
  // and 7 is drawn with blend 0.
  struct Case {
    bool fixed;
    std::uint32_t method;
    std::uint32_t clipFlag;
    int wantW, wantH;
    std::vector<std::uint32_t> blends;
  } cases[] = {
      {false, 0, 0, 0, 0, {}},
      {true, 0, 0, 30, 20, {}},
      {false, 2, 1, 0, 0, {2, 0}},
      {false, 7, 0, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    Log log;
    RecordingPainter painter;
    TestRoot root;
    root.painter = &painter;
    auto* g = new ImageControl(&log, 30, 20);
    AnimFrameItem* frame = g->AddFrame(8, 6, 2, 3, c.method);
    AnimPlayer* player = g->GetAnimPlayer();
    // Differs from both the control and the frame, so the clip expected below can come only from
    // here: 10 + 40 = 50 and 10 + 50 = 60.
    player->SetSize(40, 50);
    player->SetClip(c.clipFlag);
    player->SetFrame(0, 1, 1);
    // Setting the frame marks the player as changed; drawing has to clear the mark, which is
    // checked after the Render.
    ASSERT_TRUE(player->changed());
    g->SetFixedSize(c.fixed);
    ASSERT_TRUE(root.AddChild(g, 10, 10));

    root.Render();
    ASSERT_EQ(painter.images.size(), 1u);
    const auto& image = painter.images[0];
    // The frame's offset is added to the control's position: 10 + 2 = 12 and 10 + 3 = 13.
    EXPECT_EQ(image.x, 12);
    EXPECT_EQ(image.y, 13);
    EXPECT_EQ(image.w, c.wantW);
    EXPECT_EQ(image.h, c.wantH);
    EXPECT_EQ(image.frame, frame);
    EXPECT_EQ(image.clipped, c.clipFlag != 0);
    if (c.clipFlag != 0) {
      EXPECT_THAT(image.clip, Rect(10, 10, 50, 60));
    }
    EXPECT_EQ(painter.blendCalls, c.blends);
    EXPECT_EQ(painter.blend, 0u);  // restored
    EXPECT_FALSE(player->changed());
    RECT drawn;
    g->Invalidate(&drawn, nullptr, false);
    // The area drawn starts at the offset position and has the size really used: 12 + 30 = 42 when
    // fixed, 12 + 8 = 20 when the frame keeps its own width.
    EXPECT_THAT(drawn, c.fixed ? Rect(12, 13, 42, 33) : Rect(12, 13, 20, 19));
  }
}

TEST(GuiDraw, AFrameOutsideTheClipIsNotDrawnAndAControlWithoutImageStillDrawsItsChildren) {
  Log log;
  RecordingPainter painter;
  TestRoot root;
  root.painter = &painter;
  auto* g = new ImageControl(&log, 10, 10);
  g->AddFrame(8, 8, 0, 0, 0);
  ASSERT_TRUE(root.AddChild(g, 0, 0));
  // The clip starts at 100, far from the frame's 8 x 8 at the origin. Only the image is dropped:
  // the second log below shows that the control's draw slot is still called.
  painter.SetClip(100, 100, 10, 10);
  root.Render();
  EXPECT_THAT(painter.images, IsEmpty());

  auto* plain = new RecordingControl(&log, "plain");
  auto* inner = new RecordingControl(&log, "inner");
  ASSERT_TRUE(root.AddChild(plain, 0, 0));
  ASSERT_TRUE(plain->AddChild(inner, 0, 0));
  log.clear();
  root.Render();
  EXPECT_THAT(log, ElementsAre("img:draw(0,0)(10,10)", "plain:draw(0,0)(10,10)", "inner:draw(0,0)(10,10)"));
}

// The out rectangle is both input and output: it comes in as the part visible last time and leaves
// as the part visible now. If the two differ, each that isn't empty is invalidated; if they are
// equal, nothing is, unless the last argument forces it.
TEST(GuiDraw, ClipDrawRectRecordsTheVisiblePartAndInvalidatesChanges) {
  RecordingPainter painter;
  TestRoot root;
  GUI* g = new GUI;
  ASSERT_TRUE(g->Create("g", 10, 10, nullptr, 0));
  RECT out = {7, 7, 7, 7};
  RECT r = {0, 0, 20, 20};
  // When there is nothing to draw on, the call fails and leaves the remembered rectangle as it
  // was.
  EXPECT_FALSE(g->ClipDrawRect(&r, &out, false));  // no root, no painter
  EXPECT_THAT(out, Rect(7, 7, 7, 7));

  ASSERT_TRUE(root.AddChild(g, 0, 0));
  EXPECT_FALSE(g->ClipDrawRect(&r, &out, false));  // a root without painter
  root.painter = &painter;
  EXPECT_TRUE(g->ClipDrawRect(&r, &out, false));
  EXPECT_THAT(out, Rect(0, 0, 20, 20));
  EXPECT_EQ(painter.invalidated.size(), 1u);  // the old rectangle was empty
  painter.invalidated.clear();
  EXPECT_TRUE(g->ClipDrawRect(&r, &out, false));
  EXPECT_THAT(painter.invalidated, IsEmpty());
  EXPECT_TRUE(g->ClipDrawRect(&r, &out, true));
  EXPECT_THAT(painter.invalidated, ElementsAre(Rect(0, 0, 20, 20), Rect(0, 0, 20, 20)));

  painter.invalidated.clear();
  // The clip runs from (10, 5) to (110, 105), so the 20 x 20 rectangle is cut to (10, 5, 20, 20).
  // Old and new part are both repainted.
  painter.SetClip(10, 5, 100, 100);
  EXPECT_TRUE(g->ClipDrawRect(&r, &out, false));
  EXPECT_THAT(out, Rect(10, 5, 20, 20));
  EXPECT_THAT(painter.invalidated, ElementsAre(Rect(0, 0, 20, 20), Rect(10, 5, 20, 20)));

  painter.invalidated.clear();
  painter.SetClip(50, 50, 5, 5);
  // Nothing is visible any more: the remembered part becomes empty, and only the old one needs
  // repainting.
  EXPECT_FALSE(g->ClipDrawRect(&r, &out, false));
  EXPECT_THAT(out, Rect(0, 0, 0, 0));
  EXPECT_THAT(painter.invalidated, ElementsAre(Rect(10, 5, 20, 20)));

  RECT clip;
  // Position and size are turned into edges in the caller's rectangle, 1 + 3 = 4 and 2 + 4 = 6,
  // and the answer points to them.
  EXPECT_THAT(*g->SetClip(&clip, 1, 2, 3, 4), Rect(1, 2, 4, 6));
  EXPECT_THAT(painter.clip, Rect(1, 2, 4, 6));
}

TEST(GuiDraw, InvalidatedAndRemovedControlsRepaintTheirArea) {
  Log log;
  RecordingPainter painter;
  TestRoot root;
  root.painter = &painter;
  auto* g = new RecordingControl(&log, "g", 10, 10);
  ASSERT_TRUE(root.AddChild(g, 5, 5));
  // This only marks the control; the painter hears of the area during the next Render.
  g->Invalidate(nullptr, nullptr, false);
  root.Render();
  EXPECT_THAT(painter.invalidated, ElementsAre(Rect(5, 5, 15, 15)));
  painter.invalidated.clear();

  RECT extra = {100, 100, 110, 110};
  RECT out;
  g->Invalidate(&out, &extra, false);
  // The smallest rectangle around (5, 5, 15, 15) and the extra one, including the space between
  // them.
  EXPECT_THAT(out, Rect(5, 5, 110, 110));  // united with what was drawn
  root.Render();
  // The collected area, then the area it covers now in place of it.
  EXPECT_THAT(painter.invalidated, ElementsAre(Rect(5, 5, 110, 110), Rect(5, 5, 110, 110), Rect(5, 5, 15, 15)));

  painter.invalidated.clear();
  g->MoveTo(50, 50);
  // Removal repaints without waiting for a Render, since the control will have no further pass. It
  // covers the place last drawn as well as the new one at 50, where the control was moved but
  // never drawn.
  root.RemoveChild(g, false);
  EXPECT_THAT(painter.invalidated, ElementsAre(Rect(5, 5, 15, 15), Rect(5, 5, 15, 15), Rect(50, 50, 60, 60)));
  // Removed with false, the control belongs to the test again.
  delete g;
}

TEST(GuiHitTest, EdgesFlagsAndBlockedInput) {
  Log log;
  TestRoot root(100, 100);
  auto* panel = new RecordingControl(&log, "panel", 40, 40);
  auto* hidden = new RecordingControl(&log, "hidden", 10, 10);
  auto* deaf = new RecordingControl(&log, "deaf", 10, 10);
  auto* button = new RecordingControl(&log, "button", 10, 10);
  ASSERT_TRUE(root.AddChild(panel, 10, 10));
  ASSERT_TRUE(panel->AddChild(button, 0, 0));
  // Lies exactly over the button and is drawn after it, so the button is found only if hidden
  // controls are passed over.
  ASSERT_TRUE(panel->AddChild(hidden, 0, 0));
  ASSERT_TRUE(panel->AddChild(deaf, 20, 20));
  hidden->Show(false);
  deaf->EnableInput(false);
  struct Case {
    POINT p;
    GUI* want;
  } cases[] = {
      {{10, 10}, button}, {{20, 20}, button},  // right and bottom edge included
      {{21, 21}, panel},  {{30, 30}, panel},   // over the input-disabled child
      {{50, 50}, panel},  {{51, 50}, &root},   {{101, 0}, nullptr}, {{-1, 0}, nullptr},
  };
  // The panel spans 10 to 50, so (50, 50) still hits it and (51, 50) falls through to the root.
  // The root ends at 100, so 101 hits nothing.
  for (const Case& c : cases) EXPECT_EQ(root.HitTest(&c.p), c.want) << c.p.x << "," << c.p.y;
  // Blocking beats everything else: (15, 15) lies on the button, yet no control is found.
  root.inputBlocked = true;
  POINT p = {15, 15};
  EXPECT_EQ(root.HitTest(&p), nullptr);
}

}  // namespace

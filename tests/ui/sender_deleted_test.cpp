// Owners may delete the control that notifies them from inside the notification (panels
// and tables close themselves from a button). Each case deletes the sender in one
// notification; the control must not touch itself afterwards (the sanitizer build catches
// any use of the freed control).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clock.h"
#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"
#include "ui/button.h"
#include "ui/edit_ctrl.h"
#include "ui/list_ctrl.h"
#include "ui/push_button.h"
#include "ui/scroll_bar.h"

using namespace guitest;

namespace {

// Stays at the value the last held press left behind; HoldAndUpdate sets it back before each new
// press.
std::uint32_t g_now = 1000;
std::uint32_t FakeNow() { return g_now; }

// Has all bits set and means that any wParam matches, so a case cannot ask for this exact value.
constexpr WPARAM kAnyParam = ~WPARAM{0};

// Deletes its victim when the victim sends the chosen notification.
class DeletingOwner : public GUI {
 public:
  // Runs inside the victim's own call, so when it returns, control goes back into a method of an
  // object that no longer exists. That return path is what each case exercises.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, WPARAM wParam, LPARAM) override {
    const bool param = deleteParam == kAnyParam || wParam == deleteParam;
    if (victim != nullptr && sender == victim && code == deleteCode && param) {
      GUI* doomed = victim;
      // Cleared before the delete, so a notification sent while the victim is being destroyed, or
      // a later one, cannot delete it a second time.
      victim = nullptr;
      delete doomed;
      ++deletions;
    }
    return 0;
  }
  GUI* victim = nullptr;
  std::uint32_t deleteCode = 0;
  WPARAM deleteParam = kAnyParam;
  // Lets a case tell a deletion that happened once from a notification that was never sent.
  int deletions = 0;
};

struct Case {
  const char* name;
  // Builds the control at (10, 20) in the root, owned by the owner; null when that failed.
  std::function<GUI*(GUI* owner, TestRoot& root)> make;
  std::uint32_t code;
  WPARAM param;
  // May destroy the control partway through, so an action must not use the pointer after the call
  // that triggers the notification.
  std::function<void(TestRoot& root, GUI* control)> act;
};

GUI* MakeButton(GUI* owner, TestRoot& root, bool autoRepeat) {
  auto* b = new uiButton;
  if (!b->Create("button", "btn", owner) || !root.AddChild(b, 10, 20)) return nullptr;
  // Decides which route sends GUIN_CLICK: the release of the mouse, or the update pass while the
  // button is held.
  b->SetAutoRepeat(autoRepeat);
  return b;
}

GUI* MakePushButton(GUI* owner, TestRoot& root) {
  auto* b = new uiPushButton;
  if (!b->Create("push", "btn", owner) || !root.AddChild(b, 10, 20)) return nullptr;
  return b;
}

// Two rows, 18 pixels each from y 38 in the window; the first header spans x 10 .. 55.
GUI* MakeList(GUI* owner, TestRoot& root) {
  auto* list = new uiListCtrl;
  if (!list->Create("list", 200, 100, owner, 0) || !root.AddChild(list, 10, 20)) return nullptr;
  list->AddColumn(nullptr);
  // The click at y 40 lands on this row, which spans y 38 to 56, and the one at y 60 on the next,
  // from 56 to 74. The click at y 25 hits the header above them.
  list->InsertRow("r0", false);
  list->InsertRow("r1", false);
  return list;
}

// A vertical bar 100 long: the back arrow at y 20 .. 30, the forward arrow at 110 .. 120.
GUI* MakeBar(GUI* owner, TestRoot& root) {
  auto* bar = new uiScrollBar;
  // This skin has 13 frames, enough for the three buttons and the background, so the bar attaches
  // with its full set of parts.
  uiScrollBarSkin skin = {1, "bar"};
  if (!bar->Create("bar", &skin, 100, owner) || !root.AddChild(bar, 10, 20)) return nullptr;
  return bar;
}

GUI* MakeEdit(GUI* owner, TestRoot& root) {
  auto* edit = new uiEditCtrl;
  if (!edit->Create("edit", 80, 20, owner, 0) || !root.AddChild(edit, 10, 20)) return nullptr;
  return edit;
}

void Click(TestRoot& root, int x, int y) {
  // The move comes first so that the control sees the mouse enter before the press. If it is
  // deleted by one of these messages, the rest still go through the root and must cope with its
  // absence.
  root.Mouse(WM_MOUSEMOVE, x, y);
  root.Mouse(WM_LBUTTONDOWN, x, y);
  root.Mouse(WM_LBUTTONUP, x, y);
}

// Held past the auto-repeat delay, then one update pass.
void HoldAndUpdate(TestRoot& root, int x, int y) {
  g_now = 1000;
  root.Mouse(WM_MOUSEMOVE, x, y);
  root.Mouse(WM_LBUTTONDOWN, x, y);
  // 600 milliseconds after the press, past the half-second delay, so the repeat fires within
  // UpdateTree and the control is deleted while the root is walking its children.
  g_now = 1600;
  root.UpdateTree(0.03f);
}

class SenderDeletedTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    if (HasFatalFailure()) return;
    platform::SetFakeClock(FakeNow);
    work_.Write("sheet.bmp", test_support::SolidBmp(16, 16, 0x40, 0x40, 0x40));
    std::string frames;
    // One set of 13 frames serves both skins; they differ in frame size, 16 x 12 for the buttons
    // and 10 x 10 for the bar.
    for (int i = 0; i < 13; ++i) frames += "<aniframe texture=\"sheet\" bounds=\"" + std::to_string(i) + ",0,1,1\"/>";
    work_.Write("btn.xml", "<animation size=\"16,12\">" + frames + "</animation>");
    work_.Write("bar.xml", "<animation size=\"10,10\">" + frames + "</animation>");
    ASSERT_EQ(LoadXml("<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>"
                      "<animation filename=\"btn.xml\" resname=\"btn\"/>"
                      "<animation filename=\"bar.xml\" resname=\"bar\"/></resources>"),
              1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
  }
  void TearDown() override {
    platform::SetFakeClock(nullptr);
    ResourceTest::TearDown();
  }
};

TEST_F(SenderDeletedTest, AControlDeletedInItsOwnNotificationStopsTouchingItself) {
  // These wrappers fix the auto-repeat flag, because a case's make function takes only the owner
  // and the root.
  auto button = [](GUI* o, TestRoot& r) { return MakeButton(o, r, false); };
  auto repeating = [](GUI* o, TestRoot& r) { return MakeButton(o, r, true); };
  const Case cases[] = {
      {"button click", button, GUIN_CLICK, kAnyParam, [](TestRoot& r, GUI*) { Click(r, 12, 22); }},
      {"button press", button, GUIN_LBUTTON, MSTATE_DOWN, [](TestRoot& r, GUI*) { Click(r, 12, 22); }},
      {"button release", button, GUIN_LBUTTON, MSTATE_UP, [](TestRoot& r, GUI*) { Click(r, 12, 22); }},
      {"button mouse enter", button, GUIN_MOUSEENTER, kAnyParam, [](TestRoot& r, GUI*) { Click(r, 12, 22); }},
      {"button mouse leave", button, GUIN_MOUSELEAVE, kAnyParam,
       [](TestRoot& r, GUI*) {
         // The control has to be entered before it can be left; (150, 150) lies outside it.
         r.Mouse(WM_MOUSEMOVE, 12, 22);
         r.Mouse(WM_MOUSEMOVE, 150, 150);
       }},
      {"button auto-repeat", repeating, GUIN_CLICK, kAnyParam, [](TestRoot& r, GUI*) { HoldAndUpdate(r, 12, 22); }},
      {"push button check", MakePushButton, GUIN_CHECK, kAnyParam, [](TestRoot& r, GUI*) { Click(r, 12, 22); }},
      {"push button click", MakePushButton, GUIN_LBUTTON, MSTATE_CLICK, [](TestRoot& r, GUI*) { Click(r, 12, 22); }},
      {"list select", MakeList, GUIN_LIST, LISTN_SELECT, [](TestRoot& r, GUI*) { Click(r, 20, 40); }},
      {"list unselect", MakeList, GUIN_LIST, LISTN_UNSELECT,
       [](TestRoot& r, GUI*) {
         // Selects the first row, so that the click on the second has something to unselect.
         Click(r, 20, 40);
         Click(r, 20, 60);
       }},
      {"list left click", MakeList, GUIN_LIST, LISTN_LCLICK, [](TestRoot& r, GUI*) { Click(r, 20, 40); }},
      {"list right click", MakeList, GUIN_LIST, LISTN_RCLICK,
       [](TestRoot& r, GUI*) {
         r.Mouse(WM_MOUSEMOVE, 20, 40);
         r.Mouse(WM_RBUTTONDOWN, 20, 40);
       }},
      {"list double click", MakeList, GUIN_LIST, LISTN_DBLCLK,
       [](TestRoot& r, GUI*) {
         // The double-click message follows a complete click, the order in which Windows delivers
         // them.
         Click(r, 20, 40);
         r.Mouse(WM_LBUTTONDBLCLK, 20, 40);
       }},
      {"list header sort", MakeList, GUIN_LIST, LISTN_SORT, [](TestRoot& r, GUI*) { Click(r, 20, 25); }},
      {"list layout on scrolling", MakeList, GUIN_LIST, LISTN_LAYOUT,
       [](TestRoot&, GUI* c) { static_cast<uiListCtrl*>(c)->ScrollTo(0, -5); }},
      {"list layout on resizing", MakeList, GUIN_LIST, LISTN_LAYOUT, [](TestRoot&, GUI* c) { c->SetSize(150, 90); }},
      {"list layout on clearing the rows", MakeList, GUIN_LIST, LISTN_LAYOUT,
       [](TestRoot&, GUI* c) { static_cast<uiListCtrl*>(c)->DeleteAllRows(); }},
      {"scroll bar arrow click", MakeBar, GUIN_VSCROLL, kAnyParam, [](TestRoot& r, GUI*) { Click(r, 15, 115); }},
      {"scroll bar arrow repeat", MakeBar, GUIN_VSCROLL, kAnyParam,
       [](TestRoot& r, GUI*) { HoldAndUpdate(r, 15, 115); }},
      {"scroll bar track press", MakeBar, GUIN_VSCROLL, kAnyParam, [](TestRoot& r, GUI*) { Click(r, 15, 90); }},
      {"edit enter", MakeEdit, GUIN_EDITENTER, kAnyParam, [](TestRoot&, GUI* c) { c->OnChar('\r', 0); }},
      {"edit escape", MakeEdit, GUIN_EDITESCAPE, kAnyParam, [](TestRoot&, GUI* c) { c->OnChar(0x1B, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRoot root{300, 300};
    DeletingOwner owner;
    ASSERT_TRUE(owner.Create("owner", 1, 1, nullptr, 0));
    GUI* control = c.make(&owner, root);
    ASSERT_NE(control, nullptr);
    // Armed after the control is built, so that notifications sent during creation, attachment or
    // the adding of rows cannot delete it too early.
    owner.victim = control;
    owner.deleteCode = c.code;
    owner.deleteParam = c.param;

    // From here on the control pointer may dangle, so the checks look at the owner and the root
    // instead.
    c.act(root, control);

    EXPECT_EQ(owner.deletions, 1);
    // The deleted control must also have left the root's child list, or the passes below would
    // walk into freed memory.
    EXPECT_EQ(root.GetChildCount(), 0u);
    // The window goes on working: the next messages and passes find nothing stale.
    Click(root, 12, 22);
    // The update and render passes visit the tree on their own, which would expose a leftover
    // pointer that the click does not reach.
    root.UpdateTree(0.03f);
    root.Render();
  }
}

}  // namespace

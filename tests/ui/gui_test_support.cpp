/*
 * Builds the log text and the holder bookkeeping that the GUI tests assert on. Each slot of the
 * recording control first writes a tagged entry, then combines the base result with a switch that
 * a test may have set. The root keeps one pointer per role, per mouse button and for the hover;
 * its setters store the new holder before telling the old one, so a callback already sees the new
 * state. Detaching releases every holder inside the leaving subtree. Mouse input is stored as the
 * current message before a control is asked to dispatch it.
 */
#include "tests/ui/gui_test_support.h"

#include <cstdio>

namespace guitest {

namespace {

// Text beyond 63 characters is cut by snprintf rather than overrunning. The longest two-number
// entry, parentsize with two eleven-character integers, needs 35.
std::string Format(const char* fmt, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, a, b);
  return text;
}

std::string Format(const char* fmt, int a, int b, int c) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, a, b, c);
  return text;
}

}  // namespace

std::string NameOf(const GUI* g) { return g != nullptr ? g->GetName() : "null"; }

RecordingControl::RecordingControl(Log* l, const char* name, int width, int height, GUI* owner)
    : log(l), tag(name) {
  // The log and tag are set before this call, so a slot reached from Create could already record.
  // Virtual calls made during construction stop at this class; an override in a derived test class
  // is not reached.
  Create(name, width, height, owner, 0);
}

RecordingControl::~RecordingControl() {
  // Counts real destruction, which lets a test tell a deferred deletion from a finished one. After
  // this body, virtual calls from the base destructor no longer reach this class and so leave no
  // log entries.
  if (destroyed != nullptr) ++*destroyed;
}

void RecordingControl::Record(const std::string& what) {
  if (log != nullptr) log->push_back(tag + ":" + what);
}

bool RecordingControl::OnInitialize(int width, int height, const GUICreateParams* params) {
  Record(Format("init(%d,%d)", width, height));
  // The base runs first, so a false initResult fails the control only after the base work has been
  // done. That is how a test gets a late failure.
  return GUI::OnInitialize(width, height, params) && initResult;
}

bool RecordingControl::OnCreate(int width, int height) {
  Record(Format("create(%d,%d)", width, height));
  return GUI::OnCreate(width, height);
}

bool RecordingControl::OnAddChild(GUI* child, int x, int y) {
  Record("addchild(" + NameOf(child) + ")");
  // The switch is tested first here, so a refusal skips the base slot altogether.
  return acceptChildren && GUI::OnAddChild(child, x, y);
}

bool RecordingControl::OnUpdate(float seconds) {
  Record("update");
  // The result is fixed before the hook runs; a hook that changes updateResult affects the next
  // update, not this one.
  bool result = GUI::OnUpdate(seconds) && updateResult;
  if (onUpdate) onUpdate();
  return result;
}

bool RecordingControl::OnDraw(int x, int y, int width, int height) {
  Record(Format("draw(%d,%d)", x, y) + Format("(%d,%d)", width, height));
  return GUI::OnDraw(x, y, width, height) && drawResult;
}

bool RecordingControl::OnMoving(int* x, int* y) {
  Record(Format("moving(%d,%d)", *x, *y));
  return allowMove;
}

bool RecordingControl::OnSizing(int* width, int* height) {
  Record(Format("sizing(%d,%d)", *width, *height));
  return allowSize;
}

void RecordingControl::OnMove(int x, int y) { Record(Format("move(%d,%d)", x, y)); }

void RecordingControl::OnSize(int width, int height) {
  Record(Format("size(%d,%d)", width, height));
  GUI::OnSize(width, height);
}

void RecordingControl::OnMouseEnter() {
  Record("enter");
  GUI::OnMouseEnter();
}

void RecordingControl::OnMouseLeave() {
  Record("leave");
  GUI::OnMouseLeave();
}

void RecordingControl::OnMouseMove(int x, int y) { Record(Format("mousemove(%d,%d)", x, y)); }

void RecordingControl::OnLButton(int x, int y, MouseState state) {
  Record(Format("lbutton(%d,%d,%d)", x, y, static_cast<int>(state)));
  GUI::OnLButton(x, y, state);
}

void RecordingControl::OnRButton(int x, int y, MouseState state) {
  Record(Format("rbutton(%d,%d,%d)", x, y, static_cast<int>(state)));
  GUI::OnRButton(x, y, state);
}

void RecordingControl::OnMouseWheel(int x, int y, bool up) {
  Record(Format("wheel(%d,%d,%d)", x, y, up ? 1 : 0));
  GUI::OnMouseWheel(x, y, up);
}

void RecordingControl::OnDragEnd() {
  Record("dragend");
  GUI::OnDragEnd();
}

void RecordingControl::OnShow(bool visible) { Record(visible ? "show(1)" : "show(0)"); }

void RecordingControl::OnDetach(bool deferred) {
  Record(deferred ? "detach(1)" : "detach(0)");
  if (onDetach) onDetach();
}

void RecordingControl::OnRoleChanged(GUIRole role, bool gained) {
  Record(Format("role(%d,%d)", static_cast<int>(role), gained ? 1 : 0));
}

void RecordingControl::OnParentSize(int width, int height) { Record(Format("parentsize(%d,%d)", width, height)); }

std::uint32_t RecordingControl::OnChildDragging(GUI* child, POINT* position) {
  Record("childdragging(" + NameOf(child) + ")");
  // Both values are absolute: with this control at x 20, a child dragged to 15 is put back to 20.
  // The caller sees the change through the pointer.
  if (clampDrag && position->x < GetAbsX()) position->x = GetAbsX();
  return 0;
}

std::uint32_t RecordingControl::OnNotify(GUI* sender, std::uint32_t code, WPARAM wParam, LPARAM lParam) {
  char text[96];
  // Entries longer than 95 characters are cut, which a long sender name can cause. The casts make
  // the arguments match the format on platforms where WPARAM and LPARAM are wider than long.
  std::snprintf(text, sizeof text, "notify(%s,0x%x,%lu,0x%lx)", NameOf(sender).c_str(), code,
                static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam));
  Record(text);
  if (onNotify) onNotify();
  // Returning the code lets the sender's caller tell that the notification arrived here.
  return code;
}

// ---- TestRoot ----

TestRoot::TestRoot(int width, int height) {
  Create("root", width, height, nullptr, 0);
  SetRoot(this);
  // Assigned directly, so the root starts with the focus without any role notification.
  roles[ROLE_FOCUS] = this;
}

TestRoot::~TestRoot() = default;

LRESULT TestRoot::WindowProc(UINT msg, WPARAM, LPARAM) {
  windowMessages.push_back(msg);
  return 7;
}

GUI* TestRoot::SetFocusCtrl(GUI* c) {
  GUI* previous = roles[ROLE_FOCUS];
  // Null means the root itself, so the focus is never without a holder.
  roles[ROLE_FOCUS] = c != nullptr ? c : this;
  if (roles[ROLE_FOCUS] != previous) {
    // The loser is told before the winner. When null sends the focus back to the root, the root
    // gets no gained call.
    if (previous != nullptr) previous->OnRoleChanged(ROLE_FOCUS, false);
    if (c != nullptr) c->OnRoleChanged(ROLE_FOCUS, true);
  }
  return previous;
}

GUI* TestRoot::SetMainCtrl(GUI* c) {
  GUI* previous = roles[ROLE_MAIN];
  roles[ROLE_MAIN] = c;
  return previous;
}

// Swaps the holder without touching the focus. Setting the same holder again stores it but
// notifies nobody.
GUI* TestRoot::SetPlainRole(GUIRole role, GUI* c) {
  GUI* previous = roles[role];
  roles[role] = c;
  if (previous != c) {
    if (previous != nullptr) previous->OnRoleChanged(role, false);
    if (c != nullptr) c->OnRoleChanged(role, true);
  }
  return previous;
}

GUI* TestRoot::SetFocusingRole(GUIRole role, GUI* c) {
  GUI* previous = SetPlainRole(role, c);
  // Runs after the role swap, so role notifications come before focus ones. Clearing the role with
  // null gives the focus to the root.
  SetFocusCtrl(c);
  return previous;
}

GUI* TestRoot::SetHoverCtrl(GUI* c) {
  GUI* previous = hover;
  hover = c;
  if (previous != c && previous != nullptr) previous->OnMouseLeave();
  return previous;
}

void TestRoot::CancelButton(GUIButton button, GUI* holder) {
  if (button == GUIBTN_LEFT) {
    // Only the left button drags, so only its cancellation can end one, and the drag ends before
    // the control gets its cancel.
    if (holder->WasDragged()) holder->OnDragEnd();
    holder->OnLButton(0, 0, MSTATE_CANCEL);
  } else if (button == GUIBTN_RIGHT) {
    holder->OnRButton(0, 0, MSTATE_CANCEL);
  } else {
    holder->OnMButton(0, 0, MSTATE_CANCEL);
  }
}

GUI* TestRoot::SetButton(GUIButton button, GUI* c) {
  GUI* previous = buttons[button];
  buttons[button] = c;
  if (previous != c && previous != nullptr) CancelButton(button, previous);
  // A press also moves the hover, but a release with null leaves the hover where it was, while the
  // focus still returns to the root.
  if (c != nullptr) SetHoverCtrl(c);
  SetFocusCtrl(c);
  return previous;
}

GUI* TestRoot::TakeButtonCtrl(GUIButton button) {
  GUI* holder = buttons[button];
  // Unlike SetButton with null, this sends no cancel and leaves the focus alone.
  buttons[button] = nullptr;
  return holder;
}

void TestRoot::DetachControl(GUI* c) {
  detached.push_back(NameOf(c));
  // Matches the control and everything below it, so this relies on the parent links inside the
  // subtree still being intact.
  auto inside = [&](GUI* g) { return g != nullptr && (g == c || g->IsDescendantOf(c)); };
  if (inside(roles[ROLE_FOCUS])) SetFocusCtrl(nullptr);
  if (inside(roles[ROLE_MAIN])) roles[ROLE_MAIN] = nullptr;
  for (GUIRole role : {ROLE_MODAL, ROLE_MODALPOPUP, ROLE_POPUP, ROLE_ACTIVEWATCH, ROLE_MOUSEWATCH, ROLE_KEYFOCUS}) {
    if (!inside(roles[role])) continue;
    GUI* holder = roles[role];
    // Cleared before the callback, so the holder already finds the role empty when it is told.
    roles[role] = nullptr;
    holder->OnRoleChanged(role, false);
    // The two watch roles never took the focus when set, so losing them does not move it. The
    // other roles reset it; if it is back at the root already, nothing more is sent.
    if (role != ROLE_ACTIVEWATCH && role != ROLE_MOUSEWATCH) SetFocusCtrl(nullptr);
  }
  if (inside(hover)) SetHoverCtrl(nullptr);
  for (GUIButton button : {GUIBTN_LEFT, GUIBTN_RIGHT, GUIBTN_MIDDLE}) {
    if (!inside(buttons[button])) continue;
    GUI* holder = buttons[button];
    buttons[button] = nullptr;
    CancelButton(button, holder);
    SetFocusCtrl(nullptr);
  }
}

void TestRoot::Mouse(UINT msg, int x, int y, WPARAM wParam) {
  // DispatchMouseMessage takes no arguments, so the message must be in place before the call.
  // MAKELPARAM keeps the low 16 bits of each coordinate, while x and y are also stored in full.
  message = {msg, wParam, static_cast<LPARAM>(MAKELPARAM(static_cast<unsigned>(x), static_cast<unsigned>(y))), 0, x,
             y};
  lastMouse = {x, y};
  POINT p = {x, y};
  GUI* target = HitTest(&p);
  (target != nullptr ? target : this)->DispatchMouseMessage();
}

}  // namespace guitest

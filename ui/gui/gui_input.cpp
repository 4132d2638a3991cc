// GUI: notifications, the mouse and key slots, mouse dispatching and dragging, roles and the
// operations that act on the window of the tree.
#include <cstdint>

#include "engine/anim_player.h"
#include "ui/gui/gui.h"
#include "ui/gui/gui_data.h"
#include "ui/gui/gui_root_link.h"

namespace {

// The root's setter for the role (which is below kRoleCount).
GUI* SetRoleHolder(GUIRootLink* root, GUIRole role, GUI* c) {
  // Each role has its own setter in the link instead of one call with an index, so a new role
  // needs a case here as well as a higher kRoleCount.
  switch (role) {
    case ROLE_FOCUS:
      return root->SetFocusCtrl(c);
    case ROLE_MAIN:
      return root->SetMainCtrl(c);
    case ROLE_MODAL:
      return root->SetModalCtrl(c);
    case ROLE_MODALPOPUP:
      return root->SetModalPopupCtrl(c);
    case ROLE_POPUP:
      return root->SetPopupCtrl(c);
    case ROLE_ACTIVEWATCH:
      return root->SetActiveWatchCtrl(c);
    case ROLE_MOUSEWATCH:
      return root->SetMouseWatchCtrl(c);
    case ROLE_KEYFOCUS:
      return root->SetKeyFocusCtrl(c);
  }
  // Reached only by a value outside the eight roles, which SetRole and ClearRole turn away before
  // calling.
  return nullptr;
}

// The three buttons: their messages, their slot and the root's holder.
struct ButtonRoute {
  platform::UINT down;
  platform::UINT up;
  platform::UINT doubleClick;
  GUIButton button;
  void (GUI::*slot)(int, int, MouseState);
  GUI* (GUIRootLink::*setter)(GUI*);
};

constexpr ButtonRoute kButtonRoutes[] = {
    {platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP, platform::WM_LBUTTONDBLCLK, GUIBTN_LEFT, &GUI::OnLButton,
     &GUIRootLink::SetLButtonCtrl},
    {platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP, platform::WM_RBUTTONDBLCLK, GUIBTN_RIGHT, &GUI::OnRButton,
     &GUIRootLink::SetRButtonCtrl},
    {platform::WM_MBUTTONDOWN, platform::WM_MBUTTONUP, platform::WM_MBUTTONDBLCLK, GUIBTN_MIDDLE, &GUI::OnMButton,
     &GUIRootLink::SetMButtonCtrl},
};

// (y << 16) | x, 16 bits each.
platform::LPARAM PackPosition(int x, int y) {
  // The masks keep a negative coordinate inside its own half: x = 5, y = -1 packs to 0xFFFF0005.
  // Without the mask on x, a negative x would fill the y half with ones.
  return static_cast<platform::LPARAM>((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16 |
                                       (static_cast<std::uint32_t>(x) & 0xFFFFu));
}

}  // namespace

// ---- notifications and the base input slots ----

std::uint32_t GUI::Notify(std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) {
  // Without a receiver the answer is 0, the same as from a receiver that keeps the base OnNotify,
  // so a sender cannot tell the two apart.
  GUI* receiver = Receiver();
  return receiver != nullptr ? receiver->OnNotify(this, code, wParam, lParam) : 0;
}

void GUI::NotifyButton(std::uint32_t code, int x, int y, MouseState state) {
  Notify(code, state, PackPosition(x, y));
}

void GUI::OnPathEnd() { Notify(GUIN_PATHEND, 0, 0); }
void GUI::OnAnimationEnd() { Notify(GUIN_ANIMATIONEND, 0, 0); }
void GUI::OnMouseEnter() { Notify(GUIN_MOUSEENTER, 0, 0); }
void GUI::OnMouseLeave() { Notify(GUIN_MOUSELEAVE, 0, 0); }
void GUI::OnMouseMove(int, int) {}
// The button slots send every state under one code. The receiver tells a press from a click by
// wParam, as uiListCtrl::OnNotify does when it sorts on MSTATE_CLICK alone.
void GUI::OnLButton(int x, int y, MouseState state) { NotifyButton(GUIN_LBUTTON, x, y, state); }
void GUI::OnRButton(int x, int y, MouseState state) { NotifyButton(GUIN_RBUTTON, x, y, state); }
void GUI::OnMButton(int x, int y, MouseState state) { NotifyButton(GUIN_MBUTTON, x, y, state); }

void GUI::OnMouseWheel(int x, int y, bool up) {
  // The position is shifted by this control's own offset before it is passed on: a wheel turn at
  // (5, 5) in a control at (20, 30) reaches the receiver as (25, 35). A receiver that keeps this
  // base version passes it on in turn.
  if (GUI* receiver = Receiver()) receiver->OnMouseWheel(x + d_->x, y + d_->y, up);
}

// The position goes in and out: the receiver may change it, and DragStep moves the control to
// whatever is left in it.
std::uint32_t GUI::OnDragging(platform::POINT* position) {
  GUI* receiver = Receiver();
  return receiver != nullptr ? receiver->OnChildDragging(this, position) : 0;
}

void GUI::OnDragged() {
  if (GUI* receiver = Receiver()) receiver->OnChildDragged(this);
}

void GUI::OnDragEnd() {
  if (GUI* receiver = Receiver()) receiver->OnChildDragEnd(this);
}

void GUI::OnRoleChanged(GUIRole, bool) {}
void GUI::OnSysKey(platform::UINT, platform::LPARAM, bool) {}
void GUI::OnKey(platform::UINT, platform::LPARAM, bool) {}
void GUI::OnChar(platform::UINT, platform::LPARAM) {}
std::uint32_t GUI::OnChildDragging(GUI*, platform::POINT*) { return 0; }
void GUI::OnChildDragged(GUI*) {}
void GUI::OnChildDragEnd(GUI*) {}
void GUI::OnActiveChanged(GUI*) {}
std::uint32_t GUI::OnNotify(GUI*, std::uint32_t, platform::WPARAM, platform::LPARAM) { return 0; }
platform::LRESULT GUI::OnImeMessage(platform::UINT, platform::WPARAM, platform::LPARAM) { return 0; }

// Messages a control does not handle itself are passed to the root control; without a root the
// answer is 0.
platform::LRESULT GUI::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  GUI* root = d_->root != nullptr ? d_->root->GetRootControl() : nullptr;
  // The root's own slot 38 is the window's handling; it never comes back here.
  if (root == nullptr || root == this) return 0;
  return root->WindowProc(message, wParam, lParam);
}

std::uint32_t GUI::OnWindowDestroy() { return 0; }

// ---- mouse dispatching ----

void GUI::DispatchMouseMessage() {
  GUIRootLink* root = d_->root;
  if (root == nullptr) return;
  // Copied, although the link answers a reference, so that the values stay those of this message
  // whatever the slots below set off.
  const GUIMouseMessage m = root->GetMouseMessage();
  if (m.message < platform::WM_MOUSEMOVE || m.message > platform::WM_MOUSEWHEEL) return;
  if (m.x < d_->absX || m.x > d_->absX + d_->width || m.y < d_->absY || m.y > d_->absY + d_->height) return;
  int x = m.x - d_->absX;
  int y = m.y - d_->absY;

  GUIBusyScope busy;
  GUIWatch self(this);
  // A slot may take this control out of the window or destroy it: then dispatching ends.
  auto inWindow = [&] { return self && d_->root == root; };

  if (m.message == platform::WM_MOUSEMOVE) {
    // The first move onto a control gives it OnMouseEnter and the default cursor; OnMouseMove
    // comes only with later moves, once it holds the hover.
    if (root->GetHoverCtrl() == this) {
      OnMouseMove(x, y);
      return;
    }
    // The old holder is released before OnMouseEnter, so nobody holds the hover while that slot
    // runs. Either call may run other controls' code, hence a check after each.
    root->SetHoverCtrl(nullptr);
    if (!inWindow()) return;
    OnMouseEnter();
    if (!inWindow()) return;
    root->SetHoverCtrl(this);
    platform::SetCursor(root->GetDefaultCursor());
    return;
  }
  if (m.message == platform::WM_MOUSEWHEEL) {
    OnMouseWheel(x, y, platform::GET_WHEEL_DELTA_WPARAM(m.wParam) > 0);
    return;
  }
  // The messages in the table are all different, so at most one branch runs. After its last slot
  // the loop reads only the local message and the constant table, which is why no check follows
  // there.
  for (const ButtonRoute& route : kButtonRoutes) {
    if (m.message == route.down) {
      (root->*route.setter)(nullptr);
      // A press first releases the button's previous holder, then runs the slot, and only then
      // makes this control the holder. During MSTATE_DOWN, GetPressed therefore does not yet
      // answer this control.
      if (!inWindow()) return;
      (this->*route.slot)(x, y, MSTATE_DOWN);
      if (!inWindow()) return;
      (root->*route.setter)(this);
      // The grab point is where inside the control the press landed; DragStep keeps that point
      // under the mouse. Clearing GUIF2_DRAGMOVED forgets an earlier drag, which would otherwise
      // swallow the click of this press.
      if (inWindow() && route.button == GUIBTN_LEFT && (d_->flags2 & GUIF2_DRAGGABLE) != 0) {
        d_->grabX = x;
        d_->grabY = y;
        d_->flags2 = static_cast<std::uint8_t>(d_->flags2 & ~GUIF2_DRAGMOVED);
      }
    } else if (m.message == route.up) {
      // The holder is taken out before any slot runs, so the press is already over for code called
      // from MSTATE_UP. Pressed on A and released over B: B gets MSTATE_UP, then A gets OnDragEnd
      // if it was dragged, and MSTATE_CANCEL.
      GUIWatch holder(root->TakeButtonCtrl(route.button));
      (this->*route.slot)(x, y, MSTATE_UP);
      if (holder && route.button == GUIBTN_LEFT && holder.get()->WasDragged()) holder.get()->OnDragEnd();
      // Empty when the press began on no control or the holder was destroyed by the slots above;
      // then there is neither a click nor a cancel.
      if (!holder) return;
      if (holder.get() != this) {
        (holder.get()->*route.slot)(0, 0, MSTATE_CANCEL);
      } else if (route.button != GUIBTN_LEFT || (d_->flags2 & GUIF2_DRAGMOVED) == 0) {
        (this->*route.slot)(x, y, MSTATE_CLICK);
      }
    } else if (m.message == route.doubleClick) {
      (this->*route.slot)(x, y, MSTATE_DBLCLK);
    }
  }
}

// ---- dragging ----

bool GUI::EnableDrag(bool enable) {
  // The operators work in int, hence the cast back to the byte. The answer is the new setting, not
  // the previous one.
  d_->flags2 = static_cast<std::uint8_t>(enable ? d_->flags2 | GUIF2_DRAGGABLE : d_->flags2 & ~GUIF2_DRAGGABLE);
  return enable;
}

bool GUI::WasDragged() const {
  // Both bits are needed, so switching dragging off also ends WasDragged, although EnableDrag
  // leaves GUIF2_DRAGMOVED as it is.
  constexpr std::uint8_t both = GUIF2_DRAGGABLE | GUIF2_DRAGMOVED;
  return (d_->flags2 & both) == both;
}

void GUI::DragStep() {
  // Every update asks: the flags first, as they lie with what the update reads anyway.
  if ((d_->flags2 & GUIF2_DRAGGABLE) == 0 || (d_->flags & GUIF_INPUT) == 0) return;
  GUIRootLink* root = d_->root;
  // A drag lasts as long as this control holds the left button: from the end of the press until
  // the release takes the holder out.
  if (root == nullptr || root->GetButtonCtrl(GUIBTN_LEFT) != this) return;
  platform::POINT mouse = root->GetLastMousePos();
  // Pressed at (110, 60) on a control at (100, 50), the grab point is (10, 10); with the mouse at
  // (130, 60) the target is (120, 50).
  platform::POINT target = {mouse.x - d_->grabX, mouse.y - d_->grabY};
  // A mouse that has not moved since the press leaves GUIF2_DRAGMOVED unset, so the release still
  // counts as a click.
  if (target.x == d_->absX && target.y == d_->absY) return;
  GUIWatch self(this);
  OnDragging(&target);
  if (!self) return;
  MoveToAbs(target.x, target.y);
  if (!self) return;
  OnDragged();
  // Set last, so WasDragged is still false during the first OnDragged of a drag. It is set even if
  // OnDragging put the target back to where the control was.
  if (self) d_->flags2 |= GUIF2_DRAGMOVED;
}

GUI* GUI::GetHover() const { return d_->root != nullptr ? d_->root->GetHoverCtrl() : nullptr; }

GUI* GUI::GetPressed() const { return d_->root != nullptr ? d_->root->GetButtonCtrl(GUIBTN_LEFT) : nullptr; }

// ---- roles ----

GUI* GUI::SetRole(GUIRole role) {
  // The enum is stored as a 32-bit number and may hold any value, so the range is checked before
  // the root is asked.
  if (role >= kRoleCount || d_->root == nullptr) return nullptr;
  return SetRoleHolder(d_->root, role, this);
}

// Empties the role whoever holds it, not only when this control does, and answers the previous
// holder.
GUI* GUI::ClearRole(GUIRole role) {
  if (role >= kRoleCount || d_->root == nullptr) return nullptr;
  return SetRoleHolder(d_->root, role, nullptr);
}

GUI* GUI::GetRoleHolder(GUIRole role) const {
  if (role >= kRoleCount || d_->root == nullptr) return nullptr;
  return d_->root->GetRoleHolder(role);
}

// ---- the window ----

platform::HWND GUI::GetWindowHandle() const {
  return d_->root != nullptr ? d_->root->GetWindowHandle() : nullptr;
}

bool GUI::CloseWindow() {
  platform::HWND hwnd = GetWindowHandle();
  // Posted, not sent: true means only that the message is queued, and the window handles it after
  // this call has returned.
  return hwnd != nullptr && platform::PostMessage(hwnd, platform::WM_CLOSE, 0, 0);
}

void GUI::MinimizeWindow() {
  if (platform::HWND hwnd = GetWindowHandle()) platform::ShowWindow(hwnd, platform::SW_MINIMIZE);
}

platform::BOOL GUI::SetWindowRect(int x, int y, int width, int height, bool clientSize) {
  return d_->root != nullptr ? d_->root->MoveWindow(x, y, width, height, true, clientSize) : 0;
}

bool GUI::BeginWindowDrag() {
  platform::HWND hwnd = GetWindowHandle();
  if (hwnd == nullptr) return false;
  // The posted caption press makes the window's default handling start its own move loop, as if
  // the title bar had been pressed. That loop takes the mouse capture itself, so any capture held
  // here is let go first.
  platform::ReleaseCapture();
  platform::POINT mouse = d_->root->GetLastMousePos();
  return platform::PostMessage(hwnd, platform::WM_NCLBUTTONDOWN, platform::HTCAPTION,
                               platform::MAKELPARAM(static_cast<unsigned>(mouse.x), static_cast<unsigned>(mouse.y)));
}

bool GUI::IsSoundOff() const { return d_->root != nullptr && d_->root->IsMuted(); }

// False is the answer both for switching the sound off and for having no root.
bool GUI::EnableSound(bool on) { return d_->root != nullptr && d_->root->EnableSound(on); }

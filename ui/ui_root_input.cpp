// uiRoot: the window procedure and its message table, mouse, key and input-method routing,
// the role, hover, button and active-control holders.
#include <atomic>

#include "engine/painter.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "ui/base_app.h"
#include "ui/ui_root.h"

using namespace platform;

namespace {

// The client position of the last mouse message of any root, read by dragging.
std::atomic<int> g_lastMouseX{0};
std::atomic<int> g_lastMouseY{0};

// The three mouse buttons: their messages, the key flag of wParam and the control's slot.
struct ButtonInfo {
  UINT down;
  UINT up;
  UINT doubleClick;
  WPARAM flag;
  void (GUI::*slot)(int, int, MouseState);
};

constexpr ButtonInfo kButtons[3] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON, &GUI::OnLButton},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON, &GUI::OnRButton},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON, &GUI::OnMButton},
};

// How a role is given up when its holder leaves the tree.
enum class RoleKind {
  kFocus,     // back to the root
  kSilent,    // cleared without telling anybody
  kFocusing,  // cleared with slot 26, and the focus goes back to the root
  kWatch,     // cleared with slot 26
};

constexpr RoleKind kRoleKinds[kRoleCount] = {
    RoleKind::kFocus,    RoleKind::kSilent, RoleKind::kFocusing, RoleKind::kFocusing,
    RoleKind::kFocusing, RoleKind::kWatch,  RoleKind::kWatch,    RoleKind::kFocusing,
};

bool IsButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// True when g is c or lies inside it.
bool IsInside(const GUI* g, const GUI* c) { return g != nullptr && (g == c || g->IsDescendantOf(c)); }

}  // namespace

// ---- the window procedure ----

LRESULT uiRoot::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  uiRoot* root = FindRoot(hwnd);
  // Also the messages sent while the window is being made.
  if (root == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  Scope scope(root);
  // Let go before the scope ends: a Destroy left to the scope waits for the loop thread.
  std::lock_guard<std::recursive_mutex> lock(root->renderLock_);
  GUIBusyScope busy;
  return root->Dispatch(message, wParam, lParam);
}

LRESULT uiRoot::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  GUI* main = roleHolders_[ROLE_MAIN];
  if (message == WM_DESTROY) {
    // The loop ends after its current turn.
    running_ = 0;
    if (main != nullptr) main->OnWindowDestroy();
    return 0;
  }
  // The main control sees every message first; its base slot 38 comes back to the root's.
  return main != nullptr ? main->WindowProc(message, wParam, lParam) : WindowProc(message, wParam, lParam);
}

LRESULT uiRoot::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  using Handler = LRESULT (uiRoot::*)(UINT, WPARAM, LPARAM);
  struct Route {
    UINT first;
    UINT last;
    Handler handler;
  };
  static constexpr Route kRoutes[] = {
      {WM_SIZE, WM_SIZE, &uiRoot::HandleSize},
      {WM_ACTIVATE, WM_ACTIVATE, &uiRoot::HandleAnswer0},
      {WM_SETFOCUS, WM_SETFOCUS, &uiRoot::HandleSetFocus},
      {WM_KILLFOCUS, WM_KILLFOCUS, &uiRoot::HandleKillFocus},
      {WM_PAINT, WM_PAINT, &uiRoot::HandlePaint},
      {WM_CLOSE, WM_CLOSE, &uiRoot::HandleClose},
      {WM_ERASEBKGND, WM_ERASEBKGND, &uiRoot::HandleAnswer1},
      {WM_SETCURSOR, WM_SETCURSOR, &uiRoot::HandleAnswer0},
      {WM_WINDOWPOSCHANGED, WM_WINDOWPOSCHANGED, &uiRoot::HandleWindowPosChanged},
      {WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, &uiRoot::HandleNcLButtonDown},
      {WM_KEYDOWN, WM_CHAR, &uiRoot::HandleKey},
      {WM_SYSKEYDOWN, WM_SYSKEYDOWN, &uiRoot::HandleSysKeyDown},
      {WM_SYSKEYUP, WM_SYSKEYUP, &uiRoot::HandleKey},
      {WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, &uiRoot::HandleIme},
      {WM_MOUSEFIRST, WM_MOUSELAST, &uiRoot::HandleMouse},
      {WM_PARENTNOTIFY, WM_PARENTNOTIFY, &uiRoot::HandleParentNotify},
      {WM_IME_SETCONTEXT, WM_IME_SELECT, &uiRoot::HandleIme},
      {WM_IME_CHAR, WM_IME_CHAR, &uiRoot::HandleImeChar},
      {WM_IME_REQUEST, WM_IME_REQUEST, &uiRoot::HandleIme},
      {WM_IME_KEYDOWN, WM_IME_KEYUP, &uiRoot::HandleIme},
  };
  for (const Route& r : kRoutes) {
    if (message >= r.first && message <= r.last) return (this->*r.handler)(message, wParam, lParam);
  }
  return HandlePassOn(message, wParam, lParam);
}

LRESULT uiRoot::HandleAnswer0(UINT, WPARAM, LPARAM) { return 0; }
LRESULT uiRoot::HandleAnswer1(UINT, WPARAM, LPARAM) { return 1; }

LRESULT uiRoot::HandlePassOn(UINT message, WPARAM wParam, LPARAM lParam) {
  return hwnd_ != nullptr ? DefWindowProc(hwnd_, message, wParam, lParam) : 0;
}

LRESULT uiRoot::HandleSize(UINT, WPARAM wParam, LPARAM lParam) {
  if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
    if (painter_ != nullptr && IsWindowVisible(hwnd_)) painter_->EnableRedraw(1);
    SetSize(static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam))),
            static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam))));
  } else if (wParam == SIZE_MINIMIZED && painter_ != nullptr) {
    painter_->EnableRedraw(0);
  }
  return 0;
}

LRESULT uiRoot::HandleSetFocus(UINT, WPARAM, LPARAM) {
  if (painter_ != nullptr) painter_->InvalidateAll();
  return 0;
}

LRESULT uiRoot::HandleKillFocus(UINT, WPARAM, LPARAM) {
  HidePopup();
  ReleaseButtons();
  if (painter_ != nullptr) painter_->InvalidateAll();
  return 0;
}

// Painting only presents the last picture; it never draws the tree.
LRESULT uiRoot::HandlePaint(UINT, WPARAM, LPARAM) {
  if (painter_ != nullptr) painter_->Present(hwnd_, nullptr, nullptr);
  return 0;
}

LRESULT uiRoot::HandleClose(UINT, WPARAM, LPARAM) {
  if (app_ == nullptr || app_->OnCloseQuery(this) != 0) DestroyWindow(hwnd_);
  return 0;
}

LRESULT uiRoot::HandleWindowPosChanged(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  UINT flags = pos != nullptr ? pos->flags : 0;
  if ((flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) == 0) return HandlePassOn(message, wParam, lParam);
  if (painter_ != nullptr) painter_->EnableRedraw((flags & SWP_SHOWWINDOW) != 0 ? 1 : 0);
  return 0;
}

// The system is about to move the window: every press ends here.
LRESULT uiRoot::HandleNcLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) {
  ReleaseButtons();
  UpdateWindow(hwnd_);
  return HandlePassOn(message, wParam, lParam);
}

LRESULT uiRoot::HandleParentNotify(UINT, WPARAM wParam, LPARAM) {
  // A press in a child window (the web pages) closes the pop-up.
  if (IsButtonDown(LOWORD(wParam))) HidePopup();
  return 0;
}

void uiRoot::HidePopup() {
  if (GUI* popup = roleHolders_[ROLE_POPUP]) popup->Show(false);
}

void uiRoot::ReleaseButtons() {
  SetLButtonCtrl(nullptr);
  SetRButtonCtrl(nullptr);
  SetMButtonCtrl(nullptr);
}

GUI* uiRoot::VisibleHolder(GUIRole role) const {
  GUI* holder = roleHolders_[role];
  return holder != nullptr && holder->IsVisible() ? holder : nullptr;
}

// ---- keys and the input method ----

// Alt+F4 and Alt+Enter do nothing: the window has no system keys.
LRESULT uiRoot::HandleSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_F4 || wParam == VK_RETURN) return 0;
  return HandleKey(message, wParam, lParam);
}

GUI* uiRoot::KeyTarget() const {
  GUI* target = roleHolders_[ROLE_KEYFOCUS];
  GUI* modal = VisibleHolder(ROLE_MODAL);
  if (modal != nullptr && !modal->HasChild(target, true)) target = modal;
  return target;
}

LRESULT uiRoot::HandleKey(UINT message, WPARAM wParam, LPARAM lParam) {
  GUI* target = KeyTarget();
  if (target == nullptr) return 0;
  UINT code = static_cast<UINT>(wParam);
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      target->OnKey(code, lParam, message == WM_KEYDOWN);
      break;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      target->OnSysKey(code, lParam, message == WM_SYSKEYDOWN);
      break;
    case WM_CHAR:
      target->OnChar(code, lParam);
      break;
    default:
      break;
  }
  return 0;
}

void uiRoot::RouteImeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  GUI* target = VisibleHolder(ROLE_MODAL);
  if (target == nullptr) target = roleHolders_[ROLE_KEYFOCUS];
  if (target != nullptr) target->OnImeMessage(message, wParam, lParam);
}

LRESULT uiRoot::HandleIme(UINT message, WPARAM wParam, LPARAM lParam) {
  RouteImeMessage(message, wParam, lParam);
  return HandlePassOn(message, wParam, lParam);
}

LRESULT uiRoot::HandleImeChar(UINT message, WPARAM wParam, LPARAM lParam) {
  RouteImeMessage(message, wParam, lParam);
  return 0;
}

// ---- the mouse ----

POINT uiRoot::GetLastMousePos() { return {g_lastMouseX.load(), g_lastMouseY.load()}; }

LRESULT uiRoot::HandleMouse(UINT message, WPARAM wParam, LPARAM lParam) {
  curMsg_ = {message, wParam, lParam, GetTickCount(), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  for (int b = 0; b < 3; ++b) {
    const ButtonInfo& info = kButtons[b];
    if (message == info.down || message == info.doubleClick) {
      // A press where the tree does not get the mouse reaches nobody. The flag is the last
      // frame's, so a pointer that came in since is looked at again before the press is lost.
      if (inputBlocked_ != 0) CheckCursor();
      if (inputBlocked_ != 0) return 0;
      SetFocus(hwnd_);
      SetCapture(hwnd_);
    } else if (message == info.up) {
      WPARAM others = (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON) & ~info.flag;
      if ((wParam & others) == 0) ReleaseCapture();
      if (inputBlocked_ != 0) {
        // Released outside the window: the press is cancelled.
        SetButtonCtrl(static_cast<GUIButton>(b), nullptr);
        return 0;
      }
    }
  }
  if (message == WM_MOUSEWHEEL) {
    POINT p = {curMsg_.x, curMsg_.y};
    ScreenToClient(hwnd_, &p);
    curMsg_.x = p.x;
    curMsg_.y = p.y;
  }
  g_lastMouseX = curMsg_.x;
  g_lastMouseY = curMsg_.y;
  RouteMouse(message);
  return 0;
}

// The pop-up, modal pop-up and modal holders, while visible, take the mouse first; the mouse
// watch sees every message; then the control under the point, else the root.
void uiRoot::RouteMouse(UINT message) {
  const POINT point = {curMsg_.x, curMsg_.y};
  const bool press = IsButtonDown(message);
  if (GUI* popup = VisibleHolder(ROLE_POPUP)) {
    if (GUI* hit = popup->HitTest(&point)) {
      hit->DispatchMouseMessage();
      return;
    }
    if (press) popup->Show(false);
  }
  if (GUI* modalPopup = VisibleHolder(ROLE_MODALPOPUP)) {
    if (GUI* hit = modalPopup->HitTest(&point)) {
      hit->DispatchMouseMessage();
    } else if (press) {
      modalPopup->Show(false);
    }
    DispatchMouseMessage();
    return;
  }
  if (GUI* modal = VisibleHolder(ROLE_MODAL)) {
    GUI* hit = modal->HitTest(&point);
    (hit != nullptr ? hit : this)->DispatchMouseMessage();
    return;
  }
  if (GUI* watch = roleHolders_[ROLE_MOUSEWATCH]) watch->DispatchMouseMessage();
  GUI* hit = HitTest(&point);
  (hit != nullptr ? hit : this)->DispatchMouseMessage();
}

// ---- roles ----

GUI* uiRoot::GetRoleHolder(GUIRole role) { return role < kRoleCount ? roleHolders_[role] : nullptr; }

GUI* uiRoot::SetFocusCtrl(GUI* c) {
  GUI* target = c != nullptr ? c : this;
  GUI* previous = roleHolders_[ROLE_FOCUS];
  roleHolders_[ROLE_FOCUS] = target;
  if (previous != target) {
    GUIWatch gained(c);
    if (previous != nullptr) previous->OnRoleChanged(ROLE_FOCUS, false);
    if (gained) gained.get()->OnRoleChanged(ROLE_FOCUS, true);
  }
  return previous;
}

GUI* uiRoot::SetMainCtrl(GUI* c) {
  GUI* previous = roleHolders_[ROLE_MAIN];
  roleHolders_[ROLE_MAIN] = c;
  return previous;
}

GUI* uiRoot::SetModalCtrl(GUI* c) { return SetFocusingRole(ROLE_MODAL, c); }
GUI* uiRoot::SetModalPopupCtrl(GUI* c) { return SetFocusingRole(ROLE_MODALPOPUP, c); }
GUI* uiRoot::SetPopupCtrl(GUI* c) { return SetFocusingRole(ROLE_POPUP, c); }
GUI* uiRoot::SetActiveWatchCtrl(GUI* c) { return SetWatchRole(ROLE_ACTIVEWATCH, c); }
GUI* uiRoot::SetMouseWatchCtrl(GUI* c) { return SetWatchRole(ROLE_MOUSEWATCH, c); }
GUI* uiRoot::SetKeyFocusCtrl(GUI* c) { return SetFocusingRole(ROLE_KEYFOCUS, c); }

// The holder changes hands with slot 26 to both.
GUI* uiRoot::ExchangeRole(GUIRole role, GUI* c) {
  GUI* previous = roleHolders_[role];
  roleHolders_[role] = c;
  if (previous != c) {
    GUIWatch gained(c);
    if (previous != nullptr) previous->OnRoleChanged(role, false);
    if (gained) gained.get()->OnRoleChanged(role, true);
  }
  return previous;
}

GUI* uiRoot::SetFocusingRole(GUIRole role, GUI* c) {
  GUIWatch holder(c);
  GUI* previous = ExchangeRole(role, c);
  SetFocusCtrl(holder.get());
  return previous;
}

GUI* uiRoot::SetWatchRole(GUIRole role, GUI* c) { return ExchangeRole(role, c); }

// ---- hover, buttons, the active control ----

GUI* uiRoot::SetHoverCtrl(GUI* c) {
  GUI* previous = hoverCtrl_;
  hoverCtrl_ = c;
  if (previous == c) return previous;
  GUIWatch entered(c);
  if (previous != nullptr) previous->OnMouseLeave();
  if (c == nullptr) {
    SetCursor(defaultCursor_);
  } else if (entered && activeCtrl_ != nullptr && activeCtrl_ != c && !c->IsDescendantOf(activeCtrl_)) {
    SetActiveCtrl(nullptr);
  }
  return previous;
}

GUI* uiRoot::SetLButtonCtrl(GUI* c) { return SetButtonCtrl(GUIBTN_LEFT, c); }
GUI* uiRoot::SetRButtonCtrl(GUI* c) { return SetButtonCtrl(GUIBTN_RIGHT, c); }
GUI* uiRoot::SetMButtonCtrl(GUI* c) { return SetButtonCtrl(GUIBTN_MIDDLE, c); }

GUI* uiRoot::GetButtonCtrl(GUIButton button) {
  return button >= GUIBTN_LEFT && button <= GUIBTN_MIDDLE ? buttonCtrls_[button] : nullptr;
}

GUI* uiRoot::TakeButtonCtrl(GUIButton button) {
  if (button < GUIBTN_LEFT || button > GUIBTN_MIDDLE) return nullptr;
  GUI* holder = buttonCtrls_[button];
  buttonCtrls_[button] = nullptr;
  return holder;
}

// The new holder also becomes the hover control and takes the focus; the old one learns
// that its press is cancelled.
GUI* uiRoot::SetButtonCtrl(GUIButton button, GUI* c) {
  GUI* previous = buttonCtrls_[button];
  buttonCtrls_[button] = c;
  GUIWatch holder(c);
  if (previous != nullptr && previous != c) CancelButton(button, previous);
  if (holder) SetHoverCtrl(holder.get());
  SetFocusCtrl(holder.get());
  return previous;
}

void uiRoot::CancelButton(GUIButton button, GUI* holder) {
  GUIWatch watch(holder);
  if (button == GUIBTN_LEFT && holder->WasDragged()) holder->OnDragEnd();
  if (watch) (holder->*kButtons[button].slot)(0, 0, MSTATE_CANCEL);
}

GUI* uiRoot::SetActiveCtrl(GUI* c) {
  GUI* previous = activeCtrl_;
  activeCtrl_ = c;
  GUI* watcher = roleHolders_[ROLE_ACTIVEWATCH];
  if (previous != c && watcher != nullptr) watcher->OnActiveChanged(c);
  return previous;
}

// ---- a control leaves the tree ----

void uiRoot::DetachControl(GUI* c) {
  if (c == nullptr || c == this) return;
  for (std::uint32_t r = 0; r < kRoleCount; ++r) {
    GUIRole role = static_cast<GUIRole>(r);
    if (!IsInside(roleHolders_[r], c)) continue;
    switch (kRoleKinds[r]) {
      case RoleKind::kFocus:
        SetFocusCtrl(nullptr);
        break;
      case RoleKind::kSilent:
        roleHolders_[r] = nullptr;
        break;
      case RoleKind::kFocusing:
        SetFocusingRole(role, nullptr);
        break;
      case RoleKind::kWatch:
        SetWatchRole(role, nullptr);
        break;
    }
  }
  if (IsInside(hoverCtrl_, c)) SetHoverCtrl(nullptr);
  for (int b = GUIBTN_LEFT; b <= GUIBTN_MIDDLE; ++b) {
    if (IsInside(buttonCtrls_[b], c)) SetButtonCtrl(static_cast<GUIButton>(b), nullptr);
  }
  if (IsInside(activeCtrl_, c)) activeCtrl_ = nullptr;
  ForgetSilently(c);
}

// The slots called while releasing may have handed something back into the leaving subtree.
void uiRoot::ForgetSilently(const GUI* c) {
  for (GUI*& holder : roleHolders_) {
    if (IsInside(holder, c)) holder = nullptr;
  }
  if (roleHolders_[ROLE_FOCUS] == nullptr) roleHolders_[ROLE_FOCUS] = this;
  if (IsInside(hoverCtrl_, c)) hoverCtrl_ = nullptr;
  for (GUI*& holder : buttonCtrls_) {
    if (IsInside(holder, c)) holder = nullptr;
  }
  if (IsInside(activeCtrl_, c)) activeCtrl_ = nullptr;
}

// Windows: classes, creation and destruction, procedures, placement, focus and capture.
#include "platform/window/window.h"

#include <algorithm>

#include "platform/window/window_internal.h"

namespace platform {
namespace detail {
namespace {

struct WindowClass {
  UINT style;
  WNDPROC proc;
};

// AddWindow and RegisterClassEx both use this map with State::lock held, which is what guards it.
std::map<std::string, WindowClass>& Classes() {
  static std::map<std::string, WindowClass> classes{{"static", WindowClass{0, &DefWindowProc}}};
  return classes;
}

// Right and bottom lie one past the last pixel: x 10 and width 100 give right 110, and Width gives
// 100 back.
RECT MakeRect(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

State& GetState() {
  static State* state = new State;  // outlives every thread's queue holder
  return *state;
}

// The caller must hold s.lock and drop the pointer when it lets go: the map owns the window, and
// DestroyTree on another thread may erase it.
Window* FindWindow(State& s, HWND hwnd) {
  auto it = s.windows.find(hwnd);
  return it == s.windows.end() ? nullptr : it->second.get();
}

// Climbs the parent links until a window is not a child. Null when hwnd or a parent on the way is
// no longer registered.
Window* TopLevelOf(State& s, HWND hwnd) {
  Window* w = FindWindow(s, hwnd);
  while (w != nullptr && w->IsChild()) w = FindWindow(s, w->parent);
  return w;
}

// A child's rect is relative to its parent, so the origins along the chain add up: a child at (10,
// 20) in a top-level window at (100, 50) starts at (110, 70). The parent of a window that is not a
// child is left out, because such a rect is already in screen coordinates.
POINT ClientOriginOnScreen(State& s, const Window& w) {
  POINT origin{w.rect.left, w.rect.top};
  for (Window* p = w.IsChild() ? FindWindow(s, w.parent) : nullptr; p != nullptr;
       p = p->IsChild() ? FindWindow(s, p->parent) : nullptr) {
    origin.x += p->rect.left;
    origin.y += p->rect.top;
  }
  return origin;
}

// The window counts as its own descendant. The climb ends at the first window that is not a child,
// so a top-level window does not descend from the parent it was created with.
bool IsSelfOrDescendant(State& s, HWND hwnd, HWND ancestor) {
  for (Window* w = FindWindow(s, hwnd); w != nullptr; w = w->IsChild() ? FindWindow(s, w->parent) : nullptr) {
    if (w->handle == ancestor) return true;
  }
  return false;
}

// The procedure is looked up under the lock but called without it. Procedures call back into
// functions such as GetClientRect, which take the same non-recursive mutex and would deadlock. An
// unknown window answers 0, which CreateWindowEx reads as a refused WM_NCCREATE.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (Window* w = FindWindow(s, hwnd)) proc = w->proc;
  }
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Sends WM_WINDOWPOSCHANGED for a change already made; DefWindowProc turns it into WM_MOVE
// and WM_SIZE.
void NotifyPosChanged(HWND hwnd, UINT flags) {
  WINDOWPOS pos{hwnd, 0, 0, 0, 0, flags};
  {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindow(s, hwnd);
    if (w == nullptr) return;
    // Position and size are read afresh and always filled in; flags alone say which of them
    // changed. The structure lives on this stack frame, so a procedure must not keep the pointer.
    pos = WINDOWPOS{hwnd, w->rect.left, w->rect.top, Width(w->rect), Height(w->rect), flags};
  }
  CallProcedure(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

namespace {

WPARAM SizeType(const Window& w) {
  // Minimized is tested first because both flags can be set: SetMinimized leaves maximized as it
  // was.
  if (w.minimized) return SIZE_MINIMIZED;
  return w.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// A parent gets WM_DESTROY before its children and WM_NCDESTROY after they are gone, so it can
// still reach them in the first and must not expect them in the second.
void DestroyTree(HWND hwnd) {
  CallProcedure(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    // A copy, because each child's own DestroyTree removes it from this list while the loop below
    // runs.
    if (Window* w = FindWindow(s, hwnd)) children = w->children;
  }
  for (HWND child : children) DestroyTree(child);
  CallProcedure(hwnd, WM_NCDESTROY, 0, 0);
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  // Looked up again, since the procedures above ran without the lock and may have changed the
  // window table.
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return;
  ForgetWindowLocked(s, hwnd);
  if (Window* parent = w->IsChild() ? FindWindow(s, w->parent) : nullptr) std::erase(parent->children, hwnd);
  std::erase(s.topLevels, hwnd);
  if (w->sdl != nullptr) {
    SdlDestroy(*w);
    // Balances the increment AddWindow made when it created the SDL window.
    w->queue->sdlWindows--;
  }
  // Comes last because w points to the object this entry owns.
  s.windows.erase(hwnd);
}

// Registers the window object; answers its handle, or null.
HWND AddWindow(const std::string& className, const char* title, DWORD style, RECT rect, HWND parent) {
  std::shared_ptr<ThreadQueue> queue = CurrentQueue();
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  auto cls = Classes().find(className);
  if (cls == Classes().end()) return nullptr;
  bool messageOnly = parent == HWND_MESSAGE;
  // HWND_MESSAGE is a marker, not a window. It becomes null so that the parent check below does
  // not refuse it; together with WS_CHILD creation still fails, as there is no parent to attach
  // to.
  if (messageOnly) parent = nullptr;
  Window* parentWindow = FindWindow(s, parent);
  if ((style & WS_CHILD) && parentWindow == nullptr) return nullptr;
  // A parent that was named must exist even when the new window is not a child.
  if (parent != nullptr && parentWindow == nullptr) return nullptr;
  auto w = std::make_shared<Window>();
  w->handle = reinterpret_cast<HWND>(s.nextHandle);
  // The number moves on before the SDL window is made, so a failed creation skips a handle: after
  // a failure at 100 the next window gets 104.
  s.nextHandle += 4;
  w->className = className;
  w->classStyle = cls->second.style;
  w->proc = cls->second.proc;
  // Visibility lives in the visible flag, not in the style. CreateWindowEx shows the window once
  // its creation messages are through, and GetWindowLongPtr adds the bit back from the flag.
  w->style = style & ~WS_VISIBLE;
  w->parent = parent;
  w->rect = rect;
  w->restoreRect = rect;
  w->queue = queue;
  w->title = title ? title : "";
  w->messageOnly = messageOnly;
  // Only top-level windows that are not message-only get an SDL window; children exist just as
  // rectangles inside them. On failure nothing has been registered yet, and the shared pointer
  // frees the object.
  if (!messageOnly && !(style & WS_CHILD)) {
    if (!EnsureVideo() || !SdlCreate(*w)) return nullptr;
    w->queue->sdlWindows++;
    s.topLevels.push_back(w->handle);
  }
  if (style & WS_CHILD) parentWindow->children.push_back(w->handle);
  s.windows[w->handle] = w;
  return w->handle;
}

void ApplyPosition(Window& w, const RECT& rect) {
  w.rect = rect;
  if (w.sdl != nullptr) SdlApplyRect(w);
}

// Changes visibility; answers whether it changed.
bool SetVisible(HWND hwnd, bool visible) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr || w->messageOnly || w->visible == visible) return false;
  w->visible = visible;
  if (w->sdl != nullptr) SdlShow(*w, visible);
  if (visible) w->needsPaint = true;
  return true;
}

// Minimises or restores; answers whether the state changed.
bool SetMinimized(HWND hwnd, bool minimized) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  // Windows without an SDL window, children among them, cannot be minimized. The rect stays as it
  // was, so restoring needs no saved placement.
  if (w == nullptr || w->sdl == nullptr || w->minimized == minimized) return false;
  w->minimized = minimized;
  SdlMinimize(*w, minimized);
  if (!minimized) w->needsPaint = true;
  return true;
}

bool SetMaximized(HWND hwnd, bool maximized) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr || w->sdl == nullptr || w->maximized == maximized) return false;
  w->maximized = maximized;
  if (maximized) {
    // Saved before the work area replaces rect, as this is the placement the other branch goes
    // back to.
    w->restoreRect = w->rect;
    RECT work{};
    // Without a known work area the window keeps its placement but still counts as maximized.
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) work = w->rect;
    ApplyPosition(*w, work);
  } else {
    ApplyPosition(*w, w->restoreRect);
  }
  return true;
}

// The last entry of a list is the frontmost window, and hit testing reads the lists from the end.
// Removing and appending the handle therefore brings it to the front, for a child only among its
// siblings.
void Raise(State& s, Window& w) {
  if (w.IsChild()) {
    if (Window* parent = FindWindow(s, w.parent)) {
      std::erase(parent->children, w.handle);
      parent->children.push_back(w.handle);
    }
    return;
  }
  if (w.sdl == nullptr) return;
  std::erase(s.topLevels, w.handle);
  s.topLevels.push_back(w.handle);
  if (w.visible) SdlRaise(w);
}

// Goes from front to back and descends into the first visible child that contains the point, made
// relative to that child: (30, 40) over a child at (10, 20) becomes (20, 20). The window itself
// answers when no child is hit.
HWND DeepestAt(State& s, Window& w, POINT clientPoint) {
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
    Window* child = FindWindow(s, *it);
    if (child == nullptr || !child->visible || !PtInRect(child->rect, clientPoint)) continue;
    return DeepestAt(s, *child, POINT{clientPoint.x - child->rect.left, clientPoint.y - child->rect.top});
  }
  return w.handle;
}

}  // namespace

POINT& TrackedCursor() {
  static POINT cursor{0, 0};
  return cursor;
}

// The caller holds s.lock. Minimized windows are passed over explicitly because their rect still
// covers the old place. Null when no window lies under the point.
HWND WindowAtLocked(State& s, POINT screen) {
  for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it) {
    Window* w = FindWindow(s, *it);
    if (w == nullptr || !w->visible || w->minimized || !PtInRect(w->rect, screen)) continue;
    return DeepestAt(s, *w, POINT{screen.x - w->rect.left, screen.y - w->rect.top});
  }
  return nullptr;
}

}  // namespace detail

using namespace detail;

bool RegisterClassEx(const WNDCLASSEX* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return false;
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  // emplace does not replace, so a name already registered, "static" included, keeps its first
  // procedure and the call answers false.
  return Classes().emplace(wc->lpszClassName, WindowClass{wc->style, wc->lpfnWndProc}).second;
}

HWND CreateWindowEx(DWORD, const char* className, const char* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, void*, HINSTANCE, void* param) {
  if (className == nullptr || width < 0 || height < 0) return nullptr;
  HWND hwnd = AddWindow(className, title, style, RECT{x, y, x + width, y + height}, parent);
  if (hwnd == nullptr) return nullptr;
  CREATESTRUCT cs{param, parent, x, y, width, height, style, title, className};
  LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
  // WM_NCCREATE refuses with 0, WM_CREATE with -1, and the second is not sent after a refusal of
  // the first. DefWindowProc answers 1 and 0, so a procedure that passes both on lets creation
  // proceed. cs and param reach the procedure only for the length of these calls.
  if (CallProcedure(hwnd, WM_NCCREATE, 0, csParam) == 0 || CallProcedure(hwnd, WM_CREATE, 0, csParam) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  // A procedure may have destroyed the window during the messages above, and then the caller must
  // not get the handle.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

bool DestroyWindow(HWND hwnd) {
  std::shared_ptr<ThreadQueue> queue = CurrentQueue();
  {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindow(s, hwnd);
    // Only the thread whose queue the window has may destroy it. The destroying flag turns away a
    // second call made from inside its WM_DESTROY or WM_NCDESTROY.
    if (w == nullptr || w->destroying || w->queue != queue) return false;
    w->destroying = true;
    ThreadQueue& q = *w->queue;
    // Capture and focus are given up before any message goes out, also when a descendant holds
    // them. No WM_KILLFOCUS is sent for this.
    if (q.capture != nullptr && IsSelfOrDescendant(s, q.capture, hwnd)) q.capture = nullptr;
    if (q.focus != nullptr && IsSelfOrDescendant(s, q.focus, hwnd)) q.focus = nullptr;
  }
  DestroyTree(hwnd);
  return true;
}

bool IsWindow(HWND hwnd) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  return FindWindow(s, hwnd) != nullptr;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return 1;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    // WM_MOVE and WM_SIZE come only from here, so a procedure that handles WM_WINDOWPOSCHANGED
    // without passing it on does not get them from NotifyPosChanged.
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos == nullptr) return 0;
      RECT client{};
      if (!GetClientRect(hwnd, &client)) return 0;
      WPARAM type = SIZE_RESTORED;
      {
        State& s = GetState();
        std::lock_guard<std::mutex> guard(s.lock);
        if (Window* w = FindWindow(s, hwnd)) type = SizeType(*w);
      }
      if (!(pos->flags & SWP_NOMOVE)) CallProcedure(hwnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
      if (!(pos->flags & SWP_NOSIZE)) {
        // A minimized window reports size 0 although its rect keeps the real size.
        LPARAM size = type == SIZE_MINIMIZED ? 0 : MAKELPARAM(client.right, client.bottom);
        CallProcedure(hwnd, WM_SIZE, type, size);
      }
      return 0;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION) BeginCaptionDrag(hwnd);
      return 0;
    default:
      return 0;
  }
}

HWND GetParent(HWND hwnd) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  return w ? w->parent : nullptr;
}

std::intptr_t GetWindowLongPtr(HWND hwnd, int index) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<std::intptr_t>(w->proc);
    case GWL_STYLE:
      // The state bits are built from the flags at each call, since the stored style does not
      // follow later changes.
      return static_cast<std::intptr_t>(w->style | (w->visible ? WS_VISIBLE : 0) |
                                        (w->minimized ? WS_MINIMIZE : 0) | (w->maximized ? WS_MAXIMIZE : 0));
    case GWLP_USERDATA:
      return w->userData;
    default:
      return 0;
  }
}

std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return 0;
  // 0 is also the answer for an index that cannot be set, such as GWL_STYLE, and for a null
  // procedure, which is ignored.
  std::intptr_t previous = 0;
  if (index == GWLP_WNDPROC && value != 0) {
    previous = reinterpret_cast<std::intptr_t>(w->proc);
    // CallProcedure reads this field for each message, so the new procedure takes effect with the
    // next one.
    w->proc = reinterpret_cast<WNDPROC>(value);
  } else if (index == GWLP_USERDATA) {
    previous = w->userData;
    w->userData = value;
  }
  return previous;
}

// Calls the given procedure, not the window's current one, so a replacement can hand messages on
// to the procedure SetWindowLongPtr returned.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

bool ShowWindow(HWND hwnd, int command) {
  // The answer is the visibility before the command, so it must be read first.
  bool wasVisible = IsWindowVisible(hwnd);
  switch (command) {
    case SW_HIDE:
      // With both SWP_NOMOVE and SWP_NOSIZE set, DefWindowProc sends neither WM_MOVE nor WM_SIZE.
      if (SetVisible(hwnd, false)) NotifyPosChanged(hwnd, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: {
      // Separate statements, because both changes must be made; joined with || the second would be
      // skipped whenever the first succeeded.
      bool shown = SetVisible(hwnd, true);
      bool changed = SetMinimized(hwnd, true);
      // SWP_NOSIZE is left out on purpose: WM_SIZE is what tells the procedure about
      // SIZE_MINIMIZED.
      if (shown || changed) NotifyPosChanged(hwnd, (shown ? SWP_SHOWWINDOW : 0) | SWP_NOMOVE);
      break;
    }
    case SW_SHOWMAXIMIZED: {
      bool shown = SetVisible(hwnd, true);
      bool restored = SetMinimized(hwnd, false);
      bool changed = SetMaximized(hwnd, true);
      if (shown || restored || changed) NotifyPosChanged(hwnd, shown ? SWP_SHOWWINDOW : 0);
      break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE: {
      bool shown = SetVisible(hwnd, true);
      bool restored = SetMinimized(hwnd, false);
      // One step per call: a maximized window that was minimized comes back maximized, and only a
      // further call returns it to restoreRect.
      bool unmaximized = !restored && SetMaximized(hwnd, false);
      if (shown || restored || unmaximized) NotifyPosChanged(hwnd, shown ? SWP_SHOWWINDOW : 0);
      break;
    }
    default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
      if (SetVisible(hwnd, true)) NotifyPosChanged(hwnd, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
      break;
  }
  return wasVisible;
}

namespace {
// One state flag of the window; false when there is no such window.
bool WindowFlag(HWND hwnd, bool Window::*flag) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  return w != nullptr && w->*flag;
}
}  // namespace

bool IsWindowVisible(HWND hwnd) { return WindowFlag(hwnd, &Window::visible); }

bool IsIconic(HWND hwnd) { return WindowFlag(hwnd, &Window::minimized); }

bool IsZoomed(HWND hwnd) { return WindowFlag(hwnd, &Window::maximized); }

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  // SWP_NOMOVE and SWP_NOSIZE are not copied from the caller. They are set below from what really
  // changed, so moving a window to where it already is sends no WM_MOVE.
  UINT notify = flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindow(s, hwnd);
    if (w == nullptr || w->messageOnly) return false;
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) r = MakeRect(x, y, Width(r), Height(r));
    // Uses the position settled on the line above, so a move and a resize in one call combine.
    // Negative sizes become 0.
    if (!(flags & SWP_NOSIZE)) r = MakeRect(r.left, r.top, std::max(0, width), std::max(0, height));
    if (r.left == w->rect.left && r.top == w->rect.top) notify |= SWP_NOMOVE;
    if (Width(r) == Width(w->rect) && Height(r) == Height(w->rect)) notify |= SWP_NOSIZE;
    if ((notify & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
      // A real move or resize ends the maximized state; a call that changes neither leaves it
      // alone.
      w->maximized = false;
      ApplyPosition(*w, r);
    }
    // Only HWND_TOP changes the order; other values of insertAfter have no effect.
    if (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOP) Raise(s, *w);
    // A hidden window is not marked, but a paint already pending stays pending.
    if (!(flags & SWP_NOREDRAW)) w->needsPaint = w->needsPaint || w->visible;
  }
  // After the locked scope, because SetVisible takes the lock itself. The bit is dropped when
  // visibility did not change, so the message reports only real changes.
  if ((flags & SWP_SHOWWINDOW) && !SetVisible(hwnd, true)) notify &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !SetVisible(hwnd, false)) notify &= ~SWP_HIDEWINDOW;
  bool moved = (notify & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
  // A call that only changes the stacking order sends no message.
  if (moved || (notify & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))) NotifyPosChanged(hwnd, notify);
  return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
  // SWP_NOZORDER makes HWND_TOP a mere placeholder: the window keeps its place in the order.
  return SetWindowPos(hwnd, HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool OpenIcon(HWND hwnd) {
  if (!IsWindow(hwnd)) return false;
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  return true;
}

bool BringWindowToTop(HWND hwnd) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr || w->messageOnly) return false;
  Raise(s, *w);
  return true;
}

bool SetForegroundWindow(HWND hwnd) { return BringWindowToTop(hwnd); }

bool GetWindowRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return false;
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return false;
  // A child's rect is relative to its parent, so the origin on the screen is worked out first.
  POINT origin = ClientOriginOnScreen(s, *w);
  *rect = MakeRect(origin.x, origin.y, Width(w->rect), Height(w->rect));
  return true;
}

// Windows have no frame of their own here: the client area is the whole rect, moved to (0, 0).
bool GetClientRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return false;
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return false;
  *rect = RECT{0, 0, Width(w->rect), Height(w->rect)};
  return true;
}

// With no frame around the client area the rectangle needs no change; only a null pointer fails.
bool AdjustWindowRectEx(RECT* rect, DWORD, bool, DWORD) { return rect != nullptr; }

namespace {
// Moves the point by the window's client origin on the screen, times sign (+1 or -1).
bool OffsetByClientOrigin(HWND hwnd, POINT* point, int sign) {
  if (point == nullptr) return false;
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return false;
  POINT origin = ClientOriginOnScreen(s, *w);
  // For a window whose origin is (100, 50), sign -1 turns the screen point (130, 90) into the
  // client point (30, 40), and +1 turns it back.
  point->x += sign * origin.x;
  point->y += sign * origin.y;
  return true;
}
}  // namespace

bool ScreenToClient(HWND hwnd, POINT* point) { return OffsetByClientOrigin(hwnd, point, -1); }

bool ClientToScreen(HWND hwnd, POINT* point) { return OffsetByClientOrigin(hwnd, point, +1); }

bool SetWindowText(HWND hwnd, const char* text) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return false;
  w->title = text ? text : "";
  if (w->sdl != nullptr) SdlSetTitle(*w);
  return true;
}

// The rectangle is ignored and the whole window marked. Nothing is painted here; UpdateWindow
// sends WM_PAINT at once for a visible window.
bool InvalidateRect(HWND hwnd, const RECT*, bool) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return false;
  w->needsPaint = true;
  return true;
}

bool UpdateWindow(HWND hwnd) {
  {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindow(s, hwnd);
    if (w == nullptr) return false;
    // A hidden window keeps its mark.
    if (!w->needsPaint || !w->visible) return true;
    // Cleared before WM_PAINT, so an InvalidateRect made while painting asks for another paint and
    // is not lost.
    w->needsPaint = false;
  }
  CallProcedure(hwnd, WM_PAINT, 0, 0);
  return true;
}

HWND SetFocus(HWND hwnd) {
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  HWND previous = nullptr;
  {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = FindWindow(s, hwnd);
    // Focus belongs to a thread's queue, so only a window of the calling thread is accepted. A
    // null hwnd takes the focus away. Null is returned both for a refusal and when nothing had the
    // focus before.
    if (hwnd != nullptr && (w == nullptr || w->queue != q)) return nullptr;
    previous = q->focus;
    if (previous == hwnd) return previous;
    q->focus = hwnd;
  }
  // The focus has already moved when these go out, so GetFocus in either handler gives the new
  // window unless a handler changed it again. Each message names the other window in wParam.
  if (previous != nullptr) CallProcedure(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd != nullptr) CallProcedure(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

// Answers for the calling thread only; a window focused on another thread does not show here.
HWND GetFocus() {
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  return q->focus;
}

}  // namespace platform

// The SDL side of the window layer: top-level windows, the screen, the cursor and capture,
// and the event pump that turns SDL events into window messages.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/window/display_wait.h"
#include "platform/window/window_caption.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace detail {
namespace {

constexpr std::chrono::milliseconds kPumpInterval{4};

struct MouseState {
  bool inside = false;  // SDL reports the cursor over one of our windows
  std::uint32_t buttons = 0;
  DoubleClickTracker clicks;
  bool composing = false;
  HWND dragging = nullptr;  // the window a caption drag moves
  POINT grab{0, 0};         // cursor minus window origin when the drag began
};

MouseState& Mouse() {
  static MouseState mouse;
  return mouse;
}

bool HasGlobalMouse() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The cursor's place on the screen and the buttons held, as SDL asks the display; any thread.
Uint32 GlobalMouse(POINT* at) {
  std::lock_guard<std::mutex> sdlLock(SdlLock());
  return SDL_GetGlobalMouseState(&at->x, &at->y);
}

Window* FindBySdlId(State& s, std::uint32_t id) {
  for (auto& [handle, w] : s.windows) {
    if (w->sdl != nullptr && w->sdlId == id) return w.get();
  }
  return nullptr;
}

int ButtonIndex(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

constexpr UINT kButtonDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kButtonUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr UINT kButtonDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};

LPARAM PackPoint(POINT p) { return MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)); }

POINT ToClient(State& s, const Window& w, POINT screen) {
  POINT origin = ClientOriginOnScreen(s, w);
  return POINT{screen.x - origin.x, screen.y - origin.y};
}

// The window a mouse event at a screen point goes to: the capture, else the deepest window
// of this top-level window under the point.
HWND MouseTarget(State& s, Window& top, POINT screen) {
  HWND capture = top.queue->capture;
  if (capture != nullptr && FindWindow(s, capture) != nullptr) return capture;
  HWND hit = WindowAtLocked(s, screen);
  return (hit != nullptr && IsSelfOrDescendant(s, hit, top.handle)) ? hit : nullptr;
}

// Whether the keyboard focus of the window's thread lies in this window.
bool FocusInside(State& s, const Window& top) {
  return top.queue->focus != nullptr && IsSelfOrDescendant(s, top.queue->focus, top.handle);
}

// The window key and text messages go to: the focus when it lies in this window, else it.
HWND KeyTarget(State& s, Window& top) { return FocusInside(s, top) ? top.queue->focus : top.handle; }

void EndDrag(MouseState& m) {
  if (m.dragging == nullptr) return;
  m.dragging = nullptr;
  SDL_CaptureMouse(SDL_FALSE);
}

// A move of the cursor during a caption drag; answers whether the window moved.
bool DragTo(State& s, MouseState& m, POINT screen) {
  Window* w = FindWindow(s, m.dragging);
  if (w == nullptr) {
    m.dragging = nullptr;
    return false;
  }
  int x = screen.x - m.grab.x;
  int y = screen.y - m.grab.y;
  if (x == w->rect.left && y == w->rect.top) return false;
  int width = w->rect.right - w->rect.left;
  int height = w->rect.bottom - w->rect.top;
  w->rect = RECT{x, y, x + width, y + height};
  SdlApplyRect(*w);
  return true;
}

// The screen point of a mouse event at (x, y) in top; the cursor is tracked there.
POINT TrackPointer(State& s, Window& top, MouseState& m, int x, int y) {
  POINT origin = ClientOriginOnScreen(s, top);
  POINT screen{origin.x + x, origin.y + y};
  TrackedCursor() = screen;
  m.inside = PtInRect(top.rect, screen);
  return screen;
}

// A mouse message with the buttons held and the point in the target's client coordinates.
void PostMouse(State& s, Window& target, UINT message, const MouseState& m, POINT screen) {
  PostLocked(s, target.handle, message, MouseKeyFlags(m.buttons, SDL_GetModState()),
             PackPoint(ToClient(s, target, screen)));
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
  State& s = GetState();
  std::unique_lock<std::mutex> lock(s.lock);
  Window* w = FindBySdlId(s, e.windowID);
  if (w == nullptr) return;
  HWND hwnd = w->handle;
  MouseState& m = Mouse();
  switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      w->needsPaint = true;
      w->presentAll = true;
      break;
    case SDL_WINDOWEVENT_MOVED:
      // During a drag the reports trail the positions we set.
      if (m.dragging == hwnd || (e.data1 == w->rect.left && e.data2 == w->rect.top)) break;
      w->rect = RECT{e.data1, e.data2, e.data1 + (w->rect.right - w->rect.left), e.data2 + (w->rect.bottom - w->rect.top)};
      lock.unlock();
      NotifyPosChanged(hwnd, SWP_NOSIZE | SWP_NOZORDER);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (e.data1 == w->rect.right - w->rect.left && e.data2 == w->rect.bottom - w->rect.top) break;
      w->rect.right = w->rect.left + e.data1;
      w->rect.bottom = w->rect.top + e.data2;
      w->needsPaint = true;
      w->presentAll = true;
      lock.unlock();
      NotifyPosChanged(hwnd, SWP_NOMOVE | SWP_NOZORDER);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
      bool minimized = e.event == SDL_WINDOWEVENT_MINIMIZED;
      if (w->minimized == minimized) break;
      w->minimized = minimized;
      w->needsPaint = !minimized;
      lock.unlock();
      NotifyPosChanged(hwnd, SWP_NOMOVE | SWP_NOZORDER);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
      bool focusInside = FocusInside(s, *w);
      lock.unlock();
      CallProcedure(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
      if (!focusInside) SetFocus(hwnd);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      bool focusInside = FocusInside(s, *w);
      EndDrag(m);
      m.clicks.Reset();
      m.buttons = 0;
      lock.unlock();
      CallProcedure(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
      if (focusInside) SetFocus(nullptr);
      break;
    }
    case SDL_WINDOWEVENT_CLOSE:
      PostLocked(s, hwnd, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_ENTER:
      m.inside = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      m.inside = false;
      break;
    default:
      break;
  }
}

void HandleMotion(const SDL_MouseMotionEvent& e) {
  State& s = GetState();
  std::unique_lock<std::mutex> lock(s.lock);
  Window* top = FindBySdlId(s, e.windowID);
  if (top == nullptr) return;
  MouseState& m = Mouse();
  POINT screen = TrackPointer(s, *top, m, e.x, e.y);
  m.buttons = e.state;
  if (m.dragging != nullptr) {
    if (HasGlobalMouse()) GlobalMouse(&screen);
    HWND dragged = m.dragging;
    bool moved = DragTo(s, m, screen);
    lock.unlock();
    if (moved) NotifyPosChanged(dragged, SWP_NOSIZE | SWP_NOZORDER);
    return;
  }
  HWND target = MouseTarget(s, *top, screen);
  if (target == nullptr) return;
  PostMouse(s, *FindWindow(s, target), WM_MOUSEMOVE, m, screen);
}

// A press in a child window tells its ancestors first, as the desktop does.
void NotifyParents(State& s, HWND child, UINT message, POINT screen) {
  for (Window* w = FindWindow(s, child); w != nullptr && w->IsChild();) {
    Window* parent = FindWindow(s, w->parent);
    if (parent == nullptr) return;
    PostLocked(s, parent->handle, WM_PARENTNOTIFY, MAKEWPARAM(message, 0), PackPoint(ToClient(s, *parent, screen)));
    w = parent;
  }
}

void HandleButton(const SDL_MouseButtonEvent& e) {
  int button = ButtonIndex(e.button);
  if (button < 0) return;
  State& s = GetState();
  std::unique_lock<std::mutex> lock(s.lock);
  Window* top = FindBySdlId(s, e.windowID);
  if (top == nullptr) return;
  MouseState& m = Mouse();
  POINT screen = TrackPointer(s, *top, m, e.x, e.y);
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  std::uint32_t mask = SDL_BUTTON(e.button);
  m.buttons = down ? (m.buttons | mask) : (m.buttons & ~mask);
  if (m.dragging != nullptr) {
    if (!down && button == 0) EndDrag(m);
    return;
  }
  HWND target = MouseTarget(s, *top, screen);
  if (target == nullptr) return;
  Window* tw = FindWindow(s, target);
  UINT message = kButtonUp[button];
  if (down) {
    bool doubleClick = false;
    if (tw->classStyle & CS_DBLCLKS) {
      doubleClick = m.clicks.Press(target, button, screen, GetTickCount());
    } else {
      m.clicks.Reset();
    }
    message = doubleClick ? kButtonDouble[button] : kButtonDown[button];
    NotifyParents(s, target, message, screen);
  }
  PostMouse(s, *tw, message, m, screen);
}

void HandleWheel(const SDL_MouseWheelEvent& e) {
  if (e.y == 0) return;
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* top = FindBySdlId(s, e.windowID);
  if (top == nullptr) return;
  POINT screen = TrackedCursor();
  HWND target = MouseTarget(s, *top, screen);
  if (target == nullptr) target = top->handle;
  int delta = (e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y) * WHEEL_DELTA;
  WPARAM flags = MouseKeyFlags(Mouse().buttons, SDL_GetModState());
  PostLocked(s, target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<unsigned>(flags), static_cast<unsigned>(delta)),
             PackPoint(screen));
}

// Runs post(s, target) under the lock with the key target of our window with that SDL id.
template <class Post>
void ToKeyTarget(std::uint32_t sdlId, Post post) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* top = FindBySdlId(s, sdlId);
  if (top != nullptr) post(s, KeyTarget(s, *top));
}

void HandleKey(const SDL_KeyboardEvent& e) {
  InputMessage out[2];
  std::size_t n = TranslateKey(e.keysym.sym, e.keysym.scancode, e.keysym.mod, e.type == SDL_KEYDOWN, e.repeat != 0, out);
  ToKeyTarget(e.windowID, [&](State& s, HWND target) {
    for (std::size_t i = 0; i < n; ++i) PostLocked(s, target, out[i].message, out[i].wParam, out[i].lParam);
  });
}

void HandleText(const SDL_TextInputEvent& e) {
  std::vector<InputMessage> chars = TranslateCommittedText(e.text);
  ToKeyTarget(e.windowID, [&](State& s, HWND target) {
    MouseState& m = Mouse();
    if (m.composing) PostLocked(s, target, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    for (const InputMessage& c : chars) PostLocked(s, target, c.message, c.wParam, c.lParam);
    if (m.composing) PostLocked(s, target, WM_IME_ENDCOMPOSITION, 0, 0);
    m.composing = false;
  });
}

void HandleEditing(const SDL_TextEditingEvent& e) {
  ToKeyTarget(e.windowID, [&](State& s, HWND target) {
    MouseState& m = Mouse();
    if (e.text[0] != '\0') {
      if (!m.composing) PostLocked(s, target, WM_IME_STARTCOMPOSITION, 0, 0);
      m.composing = true;
      PostLocked(s, target, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    } else if (m.composing) {
      m.composing = false;
      PostLocked(s, target, WM_IME_ENDCOMPOSITION, 0, 0);
    }
  });
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      break;
    case SDL_MOUSEMOTION:
      HandleMotion(e.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleButton(e.button);
      break;
    case SDL_MOUSEWHEEL:
      HandleWheel(e.wheel);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(e.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(e.text);
      break;
    case SDL_TEXTEDITING:
      HandleEditing(e.edit);
      break;
    default:
      break;
  }
}

struct CursorEntry {
  int id;
  SDL_SystemCursor system;
};

constexpr CursorEntry kCursors[] = {{IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW},
                                    {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},
                                    {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},
                                    {IDC_HAND, SDL_SYSTEM_CURSOR_HAND}};

}  // namespace
}  // namespace detail

struct CursorObject {
  SDL_Cursor* cursor = nullptr;
};

namespace detail {
namespace {

std::mutex g_cursorLock;
CursorObject g_cursors[std::size(kCursors)];
HCURSOR g_currentCursor = nullptr;

}  // namespace

namespace {
std::string& DisplayProblemText() {
  static std::string text;
  return text;
}

// Names the display that could not be opened.
std::string DescribeMissingDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != '\0') return std::string("Can't open display ") + name + "!";
  }
  return "Can't open a display: DISPLAY is not set!";
}

// SDL falls back to a driver that shows nothing when no display opens. Such a window is only
// wanted where a run asks for its driver by name (tests, headless tools).
bool IsUnaskedFallback() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  return invisible && (asked == nullptr || *asked == '\0');
}
}  // namespace

bool EnsureVideo() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    // Our own SIGINT/SIGTERM handling posts the quit message.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window surface is written in software and only its dirty rectangles go out.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok && IsUnaskedFallback()) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      ok = false;
    }
    if (!ok) DisplayProblemText() = DescribeMissingDisplay();
  });
  return ok;
}

namespace {
// The wait on the display's connection, decided with the first window (all of SDL's windows
// are on one display) and kept while the program runs.
std::atomic<DisplayWait*> g_displayWait{nullptr};

void OpenDisplayWait(SDL_Window* window) {
  static std::once_flag once;
  static std::unique_ptr<DisplayWait> wait;
  std::call_once(once, [window] {
    wait = DisplayWait::Open(window);
    g_displayWait.store(wait.get());
  });
}
}  // namespace

bool SdlCreate(Window& w) {
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if ((w.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  int width = std::max(1, w.rect.right - w.rect.left);
  int height = std::max(1, w.rect.bottom - w.rect.top);
  std::string title = gbk::ToUtf8(w.title);
  w.sdl = SDL_CreateWindow(title.c_str(), w.rect.left, w.rect.top, width, height, flags);
  if (w.sdl == nullptr) return false;
  SetWindowCaption(w.sdl, title);
  w.sdlId = SDL_GetWindowID(w.sdl);
  OpenDisplayWait(w.sdl);
  std::lock_guard<std::mutex> sdlLock(SdlLock());
  OpenXPresent(w);
  return true;
}

bool WaitsOnDisplay() { return g_displayWait.load() != nullptr; }

void SdlDestroy(Window& w) {
  MouseState& m = Mouse();
  if (m.dragging == w.handle) EndDrag(m);
  // The cursor is over no window that is gone; X tells SDL again if another of ours is under it.
  if (m.inside && PtInRect(w.rect, TrackedCursor())) m.inside = false;
  std::lock_guard<std::mutex> sdlLock(SdlLock());
  ForgetXPresent(w);
  SDL_DestroyWindow(w.sdl);
  w.sdl = nullptr;
}

void SdlApplyRect(Window& w) {
  const int width = std::max(1, w.rect.right - w.rect.left);
  const int height = std::max(1, w.rect.bottom - w.rect.top);
  std::lock_guard<std::mutex> sdlLock(SdlLock());
  SDL_SetWindowPosition(w.sdl, w.rect.left, w.rect.top);
  int oldWidth = 0, oldHeight = 0;
  SDL_GetWindowSize(w.sdl, &oldWidth, &oldHeight);
  if (width == oldWidth && height == oldHeight) return;
  SDL_SetWindowSize(w.sdl, width, height);
  // A new size gives the window a new surface.
  w.presentAll = true;
}

void SdlShow(Window& w, bool show) {
  if (show) {
    SDL_ShowWindow(w.sdl);
  } else {
    SDL_HideWindow(w.sdl);
  }
}

void SdlRaise(Window& w) { SDL_RaiseWindow(w.sdl); }

void SdlSetTitle(Window& w) { SetWindowCaption(w.sdl, gbk::ToUtf8(w.title)); }

void SdlMinimize(Window& w, bool minimize) {
  if (minimize) {
    SDL_MinimizeWindow(w.sdl);
  } else {
    SDL_RestoreWindow(w.sdl);
  }
}

namespace {
// A dragged window under the cursor keeps the cursor's place in it, so SDL sees no motion:
// where the global mouse is known, the drag follows it at every pump instead.
void FollowDrag() {
  HWND moved = nullptr;
  {
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    MouseState& m = Mouse();
    if (m.dragging == nullptr || !HasGlobalMouse()) return;
    POINT cursor{};
    Uint32 buttons = GlobalMouse(&cursor);
    if (!(buttons & SDL_BUTTON_LMASK)) {
      EndDrag(m);
      m.buttons &= ~SDL_BUTTON_LMASK;
      return;
    }
    HWND dragged = m.dragging;
    if (DragTo(s, m, cursor)) moved = dragged;
  }
  if (moved != nullptr) NotifyPosChanged(moved, SWP_NOSIZE | SWP_NOZORDER);
}
}  // namespace

namespace {
// When the display was last asked for new events, by a pump or at the end of a wait (of the
// real clock, whatever clock the tests fake).
std::chrono::steady_clock::time_point& LastPump() {
  static std::chrono::steady_clock::time_point last{};
  return last;
}
}  // namespace

void PumpSdlEvents() {
  // Asking the display for new events costs more than the rest of a look into the queue, and a
  // frame loop looks often: ask at most every few milliseconds. Events already in SDL's queue
  // are taken every time.
  auto now = std::chrono::steady_clock::now();
  if (now - LastPump() >= kPumpInterval) {
    std::lock_guard<std::mutex> sdlLock(SdlLock());
    SDL_PumpEvents();
    // A loop too busy to wait still lets the wait source (the web engine) run.
    ServeWaitSource();
    LastPump() = now;
  }
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) HandleEvent(e);
  FollowDrag();
}

// An event of our own that only ends a wait.
std::uint32_t WakeEventType() {
  static const std::uint32_t type = SDL_RegisterEvents(1);
  return type;
}

void WaitSdlEvent(std::uint32_t milliseconds) {
  SDL_Event e;
  if (DisplayWait* display = g_displayWait.load()) {
    // What SDL holds already is taken at once; otherwise SDL pumps only what the server sent.
    const bool held = SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    const bool sent = !held && display->Wait(milliseconds);
    LastPump() = std::chrono::steady_clock::now();
    if (sent) {
      std::lock_guard<std::mutex> sdlLock(SdlLock());
      SDL_PumpEvents();
    }
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) HandleEvent(e);
    return;
  }
  int timeout = static_cast<int>(std::min<std::uint32_t>(milliseconds, INT32_MAX));
  // SDL pumps inside its own wait, without the SDL lock: off X (the offscreen driver)
  // its pump changes no window, and holding the lock would stall presents for the wait.
  const int got = SDL_WaitEventTimeout(&e, timeout);
  // The wait asked the display until it ended, so a pump right after it would find nothing.
  LastPump() = std::chrono::steady_clock::now();
  if (got == 1 && e.type != WakeEventType()) HandleEvent(e);
}

void WakeSdlWait() {
  if (DisplayWait* display = g_displayWait.load()) {
    display->Wake();
    return;
  }
  SDL_Event e{};
  e.type = WakeEventType();
  if (e.type != static_cast<std::uint32_t>(-1)) SDL_PushEvent(&e);
}

std::uint32_t SdlWindowId(HWND hwnd) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  return (w != nullptr && w->sdl != nullptr) ? w->sdlId : 0;
}

void BeginCaptionDrag(HWND hwnd) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* top = TopLevelOf(s, hwnd);
  MouseState& m = Mouse();
  // The drag follows a held left button; one already released has nothing to drag.
  if (top == nullptr || top->sdl == nullptr || !(m.buttons & SDL_BUTTON_LMASK)) return;
  POINT cursor = TrackedCursor();
  if (HasGlobalMouse()) GlobalMouse(&cursor);
  m.dragging = top->handle;
  m.grab = POINT{cursor.x - top->rect.left, cursor.y - top->rect.top};
  SDL_CaptureMouse(SDL_TRUE);
}

}  // namespace detail

using namespace detail;

const char* DisplayProblem() {
  if (EnsureVideo()) return nullptr;
  return DisplayProblemText().c_str();
}

HWND SetCapture(HWND hwnd) {
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr || w->queue != q) return nullptr;
  HWND previous = q->capture;
  q->capture = hwnd;
  if (w->messageOnly == false) SDL_CaptureMouse(SDL_TRUE);
  return previous;
}

bool ReleaseCapture() {
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  if (q->capture != nullptr && Mouse().dragging == nullptr) SDL_CaptureMouse(SDL_FALSE);
  q->capture = nullptr;
  return true;
}

HWND GetCapture() {
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  return q->capture;
}

namespace {
// Under the lock: where the cursor is. Outside our windows only SDL's global state knows.
POINT CursorLocked(State&) {
  MouseState& m = Mouse();
  POINT p = TrackedCursor();
  if (!m.inside && m.dragging == nullptr && HasGlobalMouse()) GlobalMouse(&p);
  return p;
}
}  // namespace

bool GetCursorPos(POINT* point) {
  if (point == nullptr) return false;
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  *point = CursorLocked(s);
  return true;
}

HWND WindowFromPoint(POINT point) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  POINT cursor = CursorLocked(s);
  // SDL says the cursor is not over us although the point lies in our window: another
  // program's window covers it there.
  if (!Mouse().inside && Mouse().dragging == nullptr && point.x == cursor.x && point.y == cursor.y) return nullptr;
  return WindowAtLocked(s, point);
}

HCURSOR LoadCursor(HINSTANCE, int id) {
  if (!EnsureVideo()) return nullptr;
  std::lock_guard<std::mutex> guard(g_cursorLock);
  for (std::size_t i = 0; i < std::size(kCursors); ++i) {
    if (kCursors[i].id != id) continue;
    // Where SDL cannot make the system cursor (no display) the handle stands for its default.
    if (g_cursors[i].cursor == nullptr) g_cursors[i].cursor = SDL_CreateSystemCursor(kCursors[i].system);
    return &g_cursors[i];
  }
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard<std::mutex> guard(g_cursorLock);
  HCURSOR previous = g_currentCursor;
  if (cursor == previous) return previous;
  g_currentCursor = cursor;
  // The frame loop's thread sets the cursor too.
  std::lock_guard<std::mutex> sdlLock(SdlLock());
  if (cursor == nullptr) {
    SDL_ShowCursor(SDL_DISABLE);
  } else {
    SDL_Cursor* sdl = cursor->cursor ? cursor->cursor : SDL_GetDefaultCursor();
    if (sdl != nullptr) SDL_SetCursor(sdl);
    SDL_ShowCursor(SDL_ENABLE);
  }
  return previous;
}

HCURSOR GetCursor() {
  {
    std::lock_guard<std::mutex> guard(g_cursorLock);
    if (g_currentCursor != nullptr) return g_currentCursor;
  }
  return LoadCursor(nullptr, IDC_ARROW);
}

int GetSystemMetrics(int index) {
  if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || !EnsureVideo()) return 0;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return index == SM_CXSCREEN ? mode.w : mode.h;
}

bool SystemParametersInfo(UINT action, UINT, void* pvParam, UINT) {
  if (action != SPI_GETWORKAREA || pvParam == nullptr || !EnsureVideo()) return false;
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return false;
  *static_cast<RECT*>(pvParam) = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
  return true;
}

}  // namespace platform

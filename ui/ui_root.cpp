// uiRoot: the window map, creation, the frame loop, size changes and destruction.
#include "ui/ui_root.h"

#include <cmath>

#include <map>
#include <mutex>
#include <system_error>

#include "engine/painter.h"
#include "engine/runtime.h"
#include "platform/clock.h"
#include "platform/html/html_view.h"
#include "ui/base_app.h"

using namespace platform;

const ClassInfo uiRoot::kClassInfo = {"uiRoot", sizeof(uiRoot), &GUI::kClassInfo};

namespace {

constexpr char kClassName[] = "DARU'D ORAV ORAZUZ";
constexpr char kDefaultTitle[] = "Unnamed Window.";

// One entry per live framework window; the window procedure finds its root here.
std::mutex g_mapLock;
std::map<HWND, uiRoot*>& RootWindowMap() {
  static std::map<HWND, uiRoot*> map;
  return map;
}

struct StyleBit {
  std::uint32_t bit;
  DWORD style;
};

constexpr StyleBit kStyleBits[] = {
    {UIWS_POPUP, WS_POPUP},
    {UIWS_CHILD, WS_CHILD},
    {UIWS_BORDER, WS_BORDER},
    {UIWS_MINIMIZE, WS_MINIMIZE},
    {UIWS_CAPTION, WS_CAPTION},
    {UIWS_SYSMENU, WS_SYSMENU},
    {UIWS_MINIMIZEBOX, WS_MINIMIZEBOX},
    {UIWS_MAXIMIZEBOX, WS_MAXIMIZEBOX},
};

DWORD WindowStyle(std::uint32_t bits) {
  DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  for (const StyleBit& b : kStyleBits) {
    if ((bits & b.bit) != 0) style |= b.style;
  }
  return style;
}

}  // namespace

uiRoot::Scope::Scope(uiRoot* root) : root_(root) { ++root_->scopes_; }

uiRoot::Scope::~Scope() {
  if (--root_->scopes_ == 0 && root_->destroyPending_) root_->FinishDestroy();
}

uiRoot::uiRoot(BaseApp* app) : app_(app) {}

uiRoot::~uiRoot() {
  // Deleted without Destroy while its loop thread runs: that loop ends first.
  if (thread_.joinable()) running_ = 0;
  WaitForLoopEnd();
  Unregister();
  HWND hwnd = hwnd_;
  hwnd_ = nullptr;
  if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
  DestroyPainter(&painter_);
}

const ClassInfo* uiRoot::GetClassInfo() const { return &kClassInfo; }

uiRoot* uiRoot::FindRoot(HWND hwnd) {
  std::lock_guard<std::mutex> guard(g_mapLock);
  auto at = RootWindowMap().find(hwnd);
  return at != RootWindowMap().end() ? at->second : nullptr;
}

void uiRoot::Unregister() {
  std::lock_guard<std::mutex> guard(g_mapLock);
  auto at = RootWindowMap().find(hwnd_);
  if (at != RootWindowMap().end() && at->second == this) RootWindowMap().erase(at);
}

// ---- creation ----

HWND uiRoot::Create(const char* title, int width, int height, std::uint32_t style, HWND parent) {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) return nullptr;
  // A window that went away leaves no entry behind.
  Unregister();
  hwnd_ = nullptr;
  DestroyPainter(&painter_);
  if (title == nullptr || title[0] == '\0') title = kDefaultTitle;

  HWND hwnd = MakeWindow(title, width, height, style, parent);
  if (hwnd == nullptr) {
    if (const char* problem = platform::DisplayProblem()) EngineLog(LOG_INFO, "%s", problem);
    EngineLog(LOG_INFO, "Can't create window %s!", title);
    return nullptr;
  }
  painter_ = CreatePainter(hwnd, width, height);
  if (painter_ == nullptr) {
    EngineLog(LOG_INFO, "Can't create painter of window %s!", title);
    // Nothing can draw into it, and nobody else knows of it.
    DestroyWindow(hwnd);
    return nullptr;
  }
  hwnd_ = hwnd;
  SetRoot(this);
  SetSize(width, height);
  SetName(title);
  roleHolders_[ROLE_FOCUS] = this;
  defaultCursor_ = GetCursor();
  std::lock_guard<std::mutex> guard(g_mapLock);
  auto [at, added] = RootWindowMap().emplace(hwnd, this);
  if (!added && at->second == nullptr) at->second = this;
  return hwnd;
}

// The hidden window with a client area of width x height, centred on the screen when it is a
// top-level window, after the application had its say; its cursor is set.
HWND uiRoot::MakeWindow(const char* title, int width, int height, std::uint32_t style, HWND parent) {
  WindowCreateInfo info = {0, 0, nullptr, nullptr, nullptr};
  if (parent == nullptr) {
    info.x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    info.y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  if (app_ != nullptr) app_->PreCreateWindow(title, &info);
  // Windows here carry no icons of their own; the desktop shows the program's.
  HCURSOR cursor = info.cursor != nullptr ? info.cursor : LoadCursor(nullptr, IDC_ARROW);

  // Registered once; later windows share the first registration.
  WNDCLASSEX wc = {(style & UIWS_DBLCLKS) != 0 ? CS_DBLCLKS : 0u, &uiRoot::Procedure, GetModuleInstance(), kClassName};
  RegisterClassEx(&wc);

  DWORD windowStyle = WindowStyle(style);
  RECT rect = {info.x, info.y, info.x + width, info.y + height};
  AdjustWindowRectEx(&rect, windowStyle, false, 0);
  HWND hwnd = CreateWindowEx(0, kClassName, title, windowStyle, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, nullptr, GetModuleInstance(), this);
  if (hwnd != nullptr) SetCursor(cursor);
  return hwnd;
}

// ---- size ----

void uiRoot::OnSize(int width, int height) {
  // The loop thread neither draws nor walks the tree while it changes size.
  std::lock_guard<std::recursive_mutex> lock(renderLock_);
  GUI::OnSize(width, height);
  if (painter_ == nullptr || !painter_->Resize(width, height) || drawing_ != 0) return;
  drawing_ = 1;
  painter_->BeginScene(0);
  Render();
  EndFrame();
  drawing_ = 0;
}

BOOL uiRoot::MoveWindow(int x, int y, int width, int height, bool redraw, bool clientSize) {
  if (hwnd_ == nullptr) return 0;
  if (clientSize) {
    RECT rect = {x, y, x + width, y + height};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtr(hwnd_, GWL_STYLE)), false, 0);
    x = rect.left;
    y = rect.top;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
  }
  return SetWindowPos(hwnd_, HWND_TOP, x, y, width, height, redraw ? 0u : SWP_NOREDRAW) ? 1 : 0;
}

bool uiRoot::EnableSound(bool on) {
  muted_ = on ? 0 : 1;
  return on;
}

// ---- the frame loop ----

int uiRoot::Run(int mode, ARGB clearColor, std::uint32_t fps, std::uint32_t sleepMs) {
  if (hwnd_ == nullptr || !IsWindow(hwnd_) || running_ != 0 || destroyPending_) return 0;
  Scope scope(this);
  running_ = 1;
  SetSize(0, 0);
  UpdateWindow(hwnd_);
  clearColor_ = clearColor;
  fps_ = fps == 0 ? 30 : (fps > 1000 ? 1000 : fps);
  sleepMs_ = sleepMs;
  // Made before the loop starts, so that a Destroy right after Run finds it.
  if (loopEndEvent_ == nullptr) loopEndEvent_ = std::make_unique<platform::Event>();
  loopEndEvent_->Reset();
  if (mode != 1) {
    FrameLoop();
    return 1;
  }
  // A loop thread that ended through a quit message is done with.
  if (thread_.joinable()) thread_.join();
  try {
    thread_ = std::thread([this] {
      loopEndEvent_->SetByThisThread();
      FrameLoop();
    });
  } catch (const std::system_error&) {
    running_ = 0;
    return 0;
  }
  return 1;
}

void uiRoot::FrameLoop() {
  const float interval = 1000.0f / static_cast<float>(fps_);
  const std::int64_t ticksPerMs = QueryPerformanceFrequency() / 1000;
  const double msPerTick = 1.0 / static_cast<double>(ticksPerMs);
  std::int64_t last = QueryPerformanceCounter();
  if (painter_ == nullptr) {
    running_ = 0;
    loopEndEvent_->Set();
    return;
  }
  // A child window's messages are pumped by its parent's loop.
  const bool topLevel = platform::GetParent(hwnd_) == nullptr;
  while (running_ != 0 && !destroyPending_) {
    if (topLevel) PumpMessages();
    if (destroyPending_) break;
    std::int64_t now = QueryPerformanceCounter();
    double elapsed = static_cast<double>(now - last) * msPerTick;
    if (elapsed < interval) {
      // Instead of sleeping a millisecond and looking again, wait for a message until the
      // next frame is due: frames keep their schedule and an idle window costs next to nothing.
      WaitUntilFrame(interval - elapsed);
      continue;
    }
    last = now;
    float seconds = static_cast<float>(elapsed * 0.001);
    // A long stall counts as one frame.
    if (seconds > 0.2f) seconds = interval * 0.001f;
    RunFrame(seconds);
  }
  running_ = 0;
  loopEndEvent_->Set();
}

void uiRoot::WaitUntilFrame(double remainingMs) const {
  if (sleepMs_ == 0) return;
  // Rounded up: a wait that ends just before the frame is due costs a second wait.
  const auto wait = static_cast<std::uint32_t>(std::ceil(remainingMs));
  platform::WaitForMessage(wait);
}

void uiRoot::PumpMessages() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      running_ = 0;
      return;
    }
    DispatchMessage(&msg);
  }
}

void uiRoot::RunFrame(float seconds) {
  std::lock_guard<std::recursive_mutex> lock(renderLock_);
  ++frameCount_;
  CheckCursor();
  UpdateTree(seconds);
  if (!destroyPending_ && drawing_ == 0) DrawTree(clearColor_);
}

// Presents the frame; web views are child rectangles over the tree, so where the tree was
// presented they go on top again.
void uiRoot::EndFrame() {
  RECT dirty = {0, 0, 0, 0};
  painter_->GetDirtyRect(&dirty);
  painter_->EndScene(1);
  if (dirty.right > dirty.left && dirty.bottom > dirty.top) platform::PresentHtmlViews(hwnd_, dirty);
}

void uiRoot::DrawTree(ARGB clearColor) {
  drawing_ = 1;
  painter_->BeginScene(0);
  if (clearColor != 0) painter_->Clear(clearColor);
  Render();
  EndFrame();
  drawing_ = 0;
}

// The mouse counts for the tree only over the client area where no other window covers it.
void uiRoot::CheckCursor() {
  POINT cursor = {0, 0};
  RECT client = {0, 0, 0, 0};
  POINT origin = {0, 0};
  bool inside = GetCursorPos(&cursor) && GetClientRect(hwnd_, &client) && ClientToScreen(hwnd_, &origin) &&
                PtInRect(RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom}, cursor) &&
                WindowFromPoint(cursor) == hwnd_;
  if (inside) {
    inputBlocked_ = 0;
    return;
  }
  inputBlocked_ = 1;
  GUI* hover = hoverCtrl_;
  hoverCtrl_ = nullptr;
  if (hover != nullptr) {
    hover->OnMouseLeave();
    SetCursor(defaultCursor_);
  }
}

// ---- destruction ----

int uiRoot::Destroy() {
  if (destroyPending_) return 1;
  // Its WM_DESTROY ends the loop; a window that cannot go now (it is being destroyed) ends it
  // all the same. After a quit message the window stays until the process ends.
  if (running_ != 0 && hwnd_ != nullptr && !DestroyWindow(hwnd_)) running_ = 0;
  if (scopes_ > 0) {
    // The root's own loop or message handling is under way on this thread: it must not be
    // waited for, so the root goes when it returns.
    Unregister();
    destroyPending_ = true;
    return 1;
  }
  FinishDestroy();
  return 1;
}

void uiRoot::FinishDestroy() {
  WaitForLoopEnd();
  Unregister();
  hwnd_ = nullptr;
  DestroyPainter(&painter_);
  delete this;
}

void uiRoot::WaitForLoopEnd() {
  if (loopEndEvent_ != nullptr) {
    switch (loopEndEvent_->Wait(platform::kInfinite)) {
      case platform::WaitResult::kAbandoned:
        EngineLog(LOG_INFO,
                  "The specified object is a mutex object that was not released by the thread that owned the mutex "
                  "object before the owning thread terminated. Ownership of the mutex object is granted to the "
                  "calling thread, and the mutex is set to nonsignaled.");
        break;
      case platform::WaitResult::kTimedOut:
        EngineLog(LOG_INFO, "The time-out interval elapsed, and the object's state is nonsignaled.");
        break;
      case platform::WaitResult::kSignaled:
        break;
    }
  }
  // The thread is done with the event once it ended.
  if (thread_.joinable()) thread_.join();
  loopEndEvent_.reset();
}

int uiRoot::DestroyAll() {
  // Each Destroy takes its own entry out of the map.
  while (true) {
    uiRoot* root = nullptr;
    {
      std::lock_guard<std::mutex> guard(g_mapLock);
      std::erase_if(RootWindowMap(), [](const auto& entry) { return entry.second == nullptr; });
      if (RootWindowMap().empty()) return 1;
      root = RootWindowMap().begin()->second;
    }
    root->Destroy();
  }
}

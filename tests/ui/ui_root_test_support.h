// Helpers of the framework window tests: a control that records the slots the window root
// calls on it, an application that records its hooks, a clock that moves on every reading,
// and a fixture with one shown window.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/handle_pool.h"
#include "platform/clock.h"
#include "platform/window/window.h"
#include "ui/base_app.h"
#include "ui/ui_root.h"

namespace uiroottest {

using namespace platform;
using Log = std::vector<std::string>;

inline std::string Format(const char* fmt, long a = 0, long b = 0, long c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, fmt, a, b, c);
  return text;
}

inline bool Contains(const Log& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// Logs "name:what" for the slots the root calls.
class Probe : public GUI {
 public:
  Probe(Log* log, const char* name, int width = 20, int height = 20) : log_(log), tag_(name) {
    Create(name, width, height, nullptr, 0);
  }
  ~Probe() override {
    if (destroyed != nullptr) ++*destroyed;
  }

  void OnMouseEnter() override { Record("enter"); }
  void OnMouseLeave() override { Record("leave"); }
  void OnLButton(int x, int y, MouseState s) override { Record(Format("L(%ld,%ld,%ld)", s, x, y)); }
  void OnRButton(int x, int y, MouseState s) override { Record(Format("R(%ld,%ld,%ld)", s, x, y)); }
  void OnMButton(int x, int y, MouseState s) override { Record(Format("M(%ld,%ld,%ld)", s, x, y)); }
  void OnDragEnd() override { Record("dragend"); }
  void OnRoleChanged(GUIRole role, bool gained) override {
    Record(Format("role(%ld,%ld)", role, gained));
    if (onRole) onRole(role, gained);
  }
  void OnKey(UINT key, LPARAM, bool down) override { Record(Format("key(%ld,%ld)", key, down)); }
  void OnSysKey(UINT key, LPARAM, bool down) override { Record(Format("syskey(%ld,%ld)", key, down)); }
  void OnChar(UINT c, LPARAM) override { Record(Format("char(%ld)", c)); }
  LRESULT OnImeMessage(UINT message, WPARAM wParam, LPARAM) override {
    Record(Format("ime(%ld,%ld)", message, static_cast<long>(wParam)));
    return 0;
  }
  void OnActiveChanged(GUI* active) override {
    Record(std::string("active(") + (active ? active->GetName() : "null") + ")");
  }
  std::uint32_t OnWindowDestroy() override {
    Record("windowdestroy");
    return 0;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (seeMessages) Record(Format("msg(%ld)", message));
    return GUI::WindowProc(message, wParam, lParam);
  }
  bool OnDraw(int x, int y, int width, int height) override {
    if (onDraw) onDraw();
    return GUI::OnDraw(x, y, width, height);
  }
  bool OnUpdate(float seconds) override {
    steps.push_back(seconds);
    if (onUpdate) onUpdate();
    return true;
  }

  std::vector<float> steps;
  std::function<void()> onUpdate;
  std::function<void()> onDraw;
  std::function<void(GUIRole, bool)> onRole;
  bool seeMessages = false;
  int* destroyed = nullptr;

 private:
  void Record(const std::string& what) {
    if (log_ != nullptr) log_->push_back(tag_ + ":" + what);
  }
  Log* log_;
  std::string tag_;
};

// Records the hooks the window calls and answers the close query as told.
class RecordingApp : public BaseApp {
 public:
  void PreCreateWindow(const char* title, WindowCreateInfo* info) override {
    titles.push_back(title);
    seen = *info;
  }
  int OnCloseQuery(uiRoot*) override {
    ++closeQueries;
    return allowClose;
  }
  std::vector<std::string> titles;
  WindowCreateInfo seen = {};
  int closeQueries = 0;
  int allowClose = 1;
};

// Every reading of the clock is one millisecond later than the one before.
inline std::atomic<std::uint32_t>& Now() {
  static std::atomic<std::uint32_t> now{1000};
  return now;
}

class SteppingClock {
 public:
  SteppingClock() {
    SetFakeClock([] { return Now().fetch_add(1); });
  }
  ~SteppingClock() { SetFakeClock(nullptr); }
  SteppingClock(const SteppingClock&) = delete;
  SteppingClock& operator=(const SteppingClock&) = delete;
  static void Advance(std::uint32_t ms) { Now() += ms; }
};

inline void DrainQueue() {
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_QUIT) DispatchMessage(&msg);
  }
}

// One root with a shown 300 x 200 window, made hidden as the application shell makes it.
class RootFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const int pools = InitHandlePools();
    (void)pools;
  }
  void SetUp() override {
    root = new uiRoot(&app);
    hwnd = root->Create("RootTest", 300, 200, UIWS_POPUP | UIWS_SYSMENU | UIWS_MINIMIZEBOX | UIWS_DBLCLKS, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    DrainQueue();
  }
  void TearDown() override {
    if (root != nullptr && uiRoot::FindRoot(hwnd) == root) root->Destroy();
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    DrainQueue();
  }

  // A probe added to parent (the root when null) at (x, y).
  Probe* Add(const char* name, int x, int y, int w, int h, GUI* parent = nullptr) {
    auto* p = new Probe(&log, name, w, h);
    EXPECT_TRUE((parent != nullptr ? parent : root)->AddChild(p, x, y));
    return p;
  }
  void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    ASSERT_TRUE(PostMessage(hwnd, message, wParam, lParam));
    DrainQueue();
  }
  void Mouse(UINT message, int x, int y, WPARAM keys = 0) {
    Post(message, keys, MAKELPARAM(static_cast<unsigned>(x), static_cast<unsigned>(y)));
  }
  Log Take() { return std::exchange(log, {}); }
  // Runs the frame loop until ticker has been updated frames times, then posts a quit.
  int RunFrames(Probe* ticker, int frames, std::uint32_t fps = 1000) {
    int count = 0;
    ticker->onUpdate = [&count, frames] {
      if (++count == frames) PostQuitMessage(0);
    };
    SteppingClock clock;
    int result = root->Run(0, 0, fps, 0);
    ticker->onUpdate = nullptr;
    return result;
  }

  RecordingApp app;
  uiRoot* root = nullptr;
  HWND hwnd = nullptr;
  Log log;
};

}  // namespace uiroottest

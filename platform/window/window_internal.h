// State shared by the window layer's files: windows, thread queues and timers, all under one
// lock. Window procedures are always called with the lock released.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window.h"

struct SDL_Window;

namespace platform::detail {

struct ThreadQueue;

struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> sender;
};

// Posted messages one queue holds at most, as the desktop's default quota; posts beyond fail.
inline constexpr std::size_t kMaxPostedMessages = 10000;

struct ThreadQueue {
  DWORD threadId = 0;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::condition_variable wake;
  bool quitPosted = false;
  int quitCode = 0;
  bool loopEnded = false;  // took WM_QUIT, or its thread ended: sends to it answer 0
  bool threadEnded = false;
  HWND focus = nullptr;
  HWND capture = nullptr;
  int sdlWindows = 0;
  bool waitingInSdl = false;  // its thread waits in SDL's event wait: a post must wake it there
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  UINT classStyle = 0;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  HWND parent = nullptr;         // the parent of a child, the owner of a top-level window
  std::vector<HWND> children;    // bottom to top
  RECT rect{};                   // screen for top-level windows, parent client for children
  RECT restoreRect{};            // before maximising
  std::intptr_t userData = 0;
  std::shared_ptr<ThreadQueue> queue;
  std::string title;  // GBK
  bool messageOnly = false;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool needsPaint = false;
  bool destroying = false;
  SDL_Window* sdl = nullptr;
  std::uint32_t sdlId = 0;
  unsigned long xWindow = 0;  // its X window, when it is on an X server
  bool presentAll = true;     // what it shows was lost (exposed, resized): presents send all until a whole one

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

struct Timer {
  HWND hwnd;
  std::uintptr_t id;
  UINT interval;
  std::uint32_t due;
};

struct State {
  std::mutex lock;
  std::map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> topLevels;  // our stacking order, bottom to top
  std::vector<Timer> timers;
  std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;
  std::uintptr_t nextHandle = 0x10000;
  DWORD nextThreadId = 1;
};

State& GetState();

// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();

// Under the lock: the live window or null.
Window* FindWindow(State& s, HWND hwnd);
// Under the lock: the top-level window above hwnd (itself when it is one).
Window* TopLevelOf(State& s, HWND hwnd);
// Under the lock: the client origin of hwnd in screen coordinates.
POINT ClientOriginOnScreen(State& s, const Window& w);
bool IsSelfOrDescendant(State& s, HWND hwnd, HWND ancestor);

// Under the lock: appends a message to the window's queue (false when it has none).
bool PostLocked(State& s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Under the lock: the sends waiting for hwnd answer 0; its posted messages and timers go.
void ForgetWindowLocked(State& s, HWND hwnd);

// Calls the window's procedure (lock not held); 0 for a window that is gone.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Sends WM_WINDOWPOSCHANGED for a change already made (lock not held); DefWindowProc turns it
// into WM_MOVE and WM_SIZE.
void NotifyPosChanged(HWND hwnd, UINT flags);

// The cursor position as the layer last saw it, in screen coordinates.
POINT& TrackedCursor();
// Under the lock: the deepest visible window at a screen point, or null.
HWND WindowAtLocked(State& s, POINT screen);

// SDL is called from threads other than the windows' own only under this lock: presents, the
// cursor and its global position. The windows' thread holds it around its calls that could
// meet those (SDL's event pump, size changes, destruction). Taken after the state lock, never
// before it.
std::mutex& SdlLock();
// SDL lock held (window_present.cpp): at creation, the X window of an SDL window and, with
// the first one, the X presenter; before destruction, its image there goes.
void OpenXPresent(Window& w);
void ForgetXPresent(Window& w);

// SDL backing (window_sdl.cpp). Lock held for the Sdl* calls except the pump.
bool EnsureVideo();
bool SdlCreate(Window& w);
void SdlDestroy(Window& w);
void SdlApplyRect(Window& w);
void SdlShow(Window& w, bool show);
void SdlRaise(Window& w);
void SdlSetTitle(Window& w);
void SdlMinimize(Window& w, bool minimize);
// Translates waiting SDL events into messages of the calling thread (lock not held).
void PumpSdlEvents();
// Waits up to milliseconds for an SDL event and handles what came.
void WaitSdlEvent(std::uint32_t milliseconds);
// Ends a WaitSdlEvent of another thread; callable from any thread.
void WakeSdlWait();
// Whether WaitSdlEvent sleeps on the X server's connection rather than in SDL's wait.
bool WaitsOnDisplay();
// Handles the caption drag that DefWindowProc starts for WM_NCLBUTTONDOWN with HTCAPTION.
void BeginCaptionDrag(HWND hwnd);

// The SDL window id of a top-level window, 0 for others (tests push events with it).
std::uint32_t SdlWindowId(HWND hwnd);

// Quit signals (signals.cpp): posts the quit message when a signal arrived (lock not held).
void CheckQuitSignal();

}  // namespace platform::detail

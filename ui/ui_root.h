// The framework window: the top control of a control tree and the owner of one window. It
// registers the window, keeps its painter, routes every window message (mouse input through
// the role holders and the tree, keys and input-method messages to the keyboard-focus
// holder), keeps the holders of the roles, the hover control and the mouse buttons, and runs
// the frame loop that updates and draws the tree at a fixed rate.
//
// The window's messages are always handled on the thread that created it: the display layer
// delivers its events there only. The frame loop runs there too (mode 0) or on a thread of its
// own (window-thread mode 1). In mode 1 the two threads share the tree through renderLock:
// the loop holds it for each frame (cursor check, update, draw and present), the window's
// thread for each message it routes into the tree, so a control never runs on both at once.
// The loop thread takes only its own thread's messages (a quit posted there ends it); the
// window's thread pumps the window. Code that acts on the window itself (timers, showing,
// moving) belongs in message handling, on the window's thread, and so does Destroy.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/event.h"
#include "platform/types.h"
#include "platform/window/window.h"
#include "ui/gui/gui.h"
#include "ui/gui/gui_root_link.h"

class BaseApp;
class Painter;
using ARGB = std::uint32_t;

// Style bits of uiRoot::Create.
inline constexpr std::uint32_t UIWS_POPUP = 0x001;
inline constexpr std::uint32_t UIWS_CHILD = 0x002;
inline constexpr std::uint32_t UIWS_BORDER = 0x004;
inline constexpr std::uint32_t UIWS_MINIMIZE = 0x008;
inline constexpr std::uint32_t UIWS_CAPTION = 0x010;
inline constexpr std::uint32_t UIWS_SYSMENU = 0x020;
inline constexpr std::uint32_t UIWS_MINIMIZEBOX = 0x040;
inline constexpr std::uint32_t UIWS_MAXIMIZEBOX = 0x080;
inline constexpr std::uint32_t UIWS_DBLCLKS = 0x100;

// What BaseApp::PreCreateWindow may change before the window is made; null handles mean the
// defaults.
struct WindowCreateInfo {
  int x, y;
  platform::HICON icon, iconSm;
  platform::HCURSOR cursor;
};

class uiRoot : public GUI, public GUIRootLink {
 public:
  explicit uiRoot(BaseApp* app);

  static const ClassInfo kClassInfo;

  // slot 0
  const ClassInfo* GetClassInfo() const override;
  // slot 1. Whatever Destroy has not released yet (map entry, window, painter) goes here.
  ~uiRoot() override;
  // slot 11: the base behaviour, then the painter is resized and the tree drawn once.
  void OnSize(int width, int height) override;
  // slot 38: the window's own handling of a message.
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // Makes the hidden window, its painter and its map entry. Null when the root already has a
  // live window or when the window or the painter cannot be made (the window then goes).
  platform::HWND Create(const char* title, int width, int height, std::uint32_t style, platform::HWND parent);
  // Mode 1 starts the frame loop on a thread of its own and answers 1 once it started; any
  // other mode runs it on the calling thread until the window is destroyed or a quit message
  // arrives, and answers 1 then. 0 without a live window and while the loop runs.
  int Run(int mode, ARGB clearColor, std::uint32_t fps, std::uint32_t sleepMs);
  // Destroys the window when the loop still runs, waits for the loop to end, unregisters and
  // deletes the root; 1. Called from inside the root's own loop or message handling it never
  // waits for them: the root is deleted when they have returned.
  int Destroy();
  // Destroy on every registered root; 1.
  static int DestroyAll();
  std::uint32_t IsRunning() const { return running_.load(); }
  // The root registered for hwnd, or null.
  static uiRoot* FindRoot(platform::HWND hwnd);

  // Frames the loop has run, and the rate it runs at (30 for 0, at most 1000).
  std::uint32_t GetFrameCount() const { return frameCount_; }
  std::uint32_t GetFps() const { return fps_; }

  // Previous active control; a change tells the ROLE_ACTIVEWATCH holder (slot 34).
  GUI* SetActiveCtrl(GUI* c);
  GUI* GetActiveCtrl() const { return activeCtrl_; }

  // ---- GUIRootLink ----
  GUI* GetRootControl() override { return this; }
  Painter* GetPainter() override { return painter_; }
  platform::HWND GetWindowHandle() override { return hwnd_; }
  bool IsInputBlocked() override { return inputBlocked_ != 0; }
  bool IsMuted() override { return muted_ != 0; }
  bool EnableSound(bool on) override;
  // With clientSize the rectangle is the client area and is widened to the window's.
  platform::BOOL MoveWindow(int x, int y, int width, int height, bool redraw, bool clientSize) override;
  void DetachControl(GUI* c) override;

  GUI* SetFocusCtrl(GUI* c) override;
  GUI* SetMainCtrl(GUI* c) override;
  GUI* SetModalCtrl(GUI* c) override;
  GUI* SetModalPopupCtrl(GUI* c) override;
  GUI* SetPopupCtrl(GUI* c) override;
  GUI* SetActiveWatchCtrl(GUI* c) override;
  GUI* SetMouseWatchCtrl(GUI* c) override;
  GUI* SetKeyFocusCtrl(GUI* c) override;
  GUI* GetRoleHolder(GUIRole role) override;

  GUI* SetHoverCtrl(GUI* c) override;
  GUI* SetLButtonCtrl(GUI* c) override;
  GUI* SetRButtonCtrl(GUI* c) override;
  GUI* SetMButtonCtrl(GUI* c) override;
  GUI* GetHoverCtrl() override { return hoverCtrl_; }
  GUI* GetButtonCtrl(GUIButton button) override;
  GUI* TakeButtonCtrl(GUIButton button) override;

  const GUIMouseMessage& GetMouseMessage() override { return curMsg_; }
  platform::POINT GetLastMousePos() override;
  platform::HCURSOR GetDefaultCursor() override { return defaultCursor_; }

 private:
  // Counts the root's code on the stack (its window procedure, its loop), so that a Destroy
  // from inside it deletes the root only when the outermost one has returned.
  class Scope {
   public:
    explicit Scope(uiRoot* root);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    uiRoot* root_;
  };

  static platform::LRESULT Procedure(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                                     platform::LPARAM lParam);
  platform::LRESULT Dispatch(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

  // Message handlers of slot 38.
  platform::LRESULT HandleSize(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleSetFocus(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleKillFocus(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandlePaint(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleClose(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleWindowPosChanged(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleNcLButtonDown(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleKey(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleSysKeyDown(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleIme(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleImeChar(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleMouse(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleParentNotify(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleAnswer0(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandleAnswer1(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT HandlePassOn(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

  void RouteMouse(platform::UINT message);
  bool RouteThroughHolder(GUIRole role, platform::UINT message, bool hideOnMiss);
  void RouteImeMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  GUI* KeyTarget() const;
  GUI* VisibleHolder(GUIRole role) const;
  void ReleaseButtons();
  void HidePopup();

  GUI* SetFocusingRole(GUIRole role, GUI* c);
  GUI* SetWatchRole(GUIRole role, GUI* c);
  GUI* ExchangeRole(GUIRole role, GUI* c);
  GUI* SetButtonCtrl(GUIButton button, GUI* c);
  void CancelButton(GUIButton button, GUI* holder);
  void ForgetSilently(const GUI* c);

  platform::HWND MakeWindow(const char* title, int width, int height, std::uint32_t style, platform::HWND parent);
  void FrameLoop();
  // Waits for a message at most until the next frame is due.
  void WaitUntilFrame(double remainingMs) const;
  void PumpMessages();
  void RunFrame(float seconds);
  void CheckCursor();
  void EndFrame();
  void DrawTree(ARGB clearColor);
  void Unregister();
  void FinishDestroy();
  // Waits for a loop that ran to end, then lets its event and its thread go.
  void WaitForLoopEnd();

  BaseApp* app_;
  Painter* painter_ = nullptr;
  platform::HWND hwnd_ = nullptr;
  GUI* activeCtrl_ = nullptr;
  GUI* roleHolders_[kRoleCount] = {};
  GUI* hoverCtrl_ = nullptr;
  GUI* buttonCtrls_[3] = {};
  std::atomic<std::uint32_t> frameCount_ = 0;
  // Written by every frame, on the loop's thread in window-thread mode; read from any thread.
  std::atomic<std::uint32_t> inputBlocked_ = 0;
  std::uint32_t muted_ = 0;
  platform::HCURSOR defaultCursor_ = nullptr;
  GUIMouseMessage curMsg_ = {};
  ARGB clearColor_ = 0;
  std::uint32_t fps_ = 0;
  std::uint32_t sleepMs_ = 0;
  // Set by the window's thread (WM_DESTROY), read by the loop.
  std::atomic<std::uint32_t> running_ = 0;
  // A draw of the tree is under way: a resize from inside it does not begin another.
  std::uint32_t drawing_ = 0;
  // Set when a loop ends; made by the first Run.
  std::unique_ptr<platform::Event> loopEndEvent_;
  // The loop's thread in window-thread mode.
  std::thread thread_;
  // Held during every frame of the loop, every resize redraw and every message routed into
  // the tree; recursive, as a message handled inside a frame routes again.
  std::recursive_mutex renderLock_;
  int scopes_ = 0;
  std::atomic<bool> destroyPending_ = false;
};

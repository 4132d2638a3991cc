// The framework window: the top control of a control tree and the owner of one window, its
// painter, the role, hover and button holders, message routing and the frame loop. Controls
// reach it through the GUIRootLink operations.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/surface.h"
#include "platform/types.h"
#include "platform/window.h"
#include "ui/gui.h"
#include "ui/gui_root_link.h"

class BaseApp;

class uiRoot : public GUI, public GUIRootLink {
 public:
  // The record {"uiRoot", size, GUI's record}.
  static const ClassInfo kClassInfo;

  explicit uiRoot(BaseApp* app);

  // GUI slots it overrides.
  const ClassInfo* GetClassInfo() const override;                 // slot 0
  ~uiRoot() override;                                             // slot 1
  void OnSize(int width, int height) override;                    // slot 11
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;  // slot 38

  platform::HWND Create(const char* title, int width, int height, std::uint32_t style, platform::HWND parent);
  int Run(int mode, ARGB clearColor, std::uint32_t fps, std::uint32_t sleepMs);
  int Destroy();
  static int DestroyAll();
  std::uint32_t IsRunning() const;
  // The root registered for a window, or null.
  static uiRoot* FindRoot(platform::HWND hwnd);
  GUI* SetActiveCtrl(GUI* c);

  // What the controls of the tree call (GUIRootLink).
  GUI* GetRootControl() override;
  Painter* GetPainter() override;
  platform::HWND GetWindowHandle() override;
  bool IsInputBlocked() override;
  bool IsMuted() override;
  bool EnableSound(bool on) override;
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
  GUI* GetHoverCtrl() override;
  GUI* GetButtonCtrl(GUIButton button) override;
  GUI* TakeButtonCtrl(GUIButton button) override;
  const GUIMouseMessage& GetMouseMessage() override;
  platform::POINT GetLastMousePos() override;
  platform::HCURSOR GetDefaultCursor() override;

 private:
  BaseApp* app_ = nullptr;
  Painter* painter_ = nullptr;
  platform::HWND hwnd_ = nullptr;
  GUI* activeCtrl_ = nullptr;
  GUI* roleHolders_[kRoleCount] = {};
  GUI* hoverCtrl_ = nullptr;
  GUI* buttonCtrls_[3] = {};
  std::uint32_t frameCount_ = 0;
  std::uint32_t inputBlocked_ = 0;
  std::uint32_t muted_ = 0;
  platform::HCURSOR defaultCursor_ = nullptr;
  GUIMouseMessage curMsg_ = {};
  ARGB clearColor_ = 0;
  std::uint32_t fps_ = 0;
  std::uint32_t sleepMs_ = 0;
  std::atomic<std::uint32_t> loopEnded_{0};  // set when the frame loop ends
  std::atomic<std::uint32_t> running_{0};
  std::uint32_t suspended_ = 0;
  std::mutex renderLock_;
};

// What a control asks of the window root of its tree. The framework window implements it; a
// control reaches it through GUI::GetRoot, and tests stand in for the window with their own.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "platform/window/window.h"
#include "ui/gui/gui_input.h"

class GUI;
class Painter;

// The mouse message the root is routing, with its position in client coordinates.
struct GUIMouseMessage {
  platform::UINT message;
  platform::WPARAM wParam;
  platform::LPARAM lParam;
  std::uint32_t time;  // ms
  int x;
  int y;
};

// Index of the root's mouse-button holders.
enum GUIButton : int {
  GUIBTN_LEFT = 0,
  GUIBTN_RIGHT = 1,
  GUIBTN_MIDDLE = 2,
};

class GUIRootLink {
 public:
  // The root as a control: the top of the tree.
  virtual GUI* GetRootControl() = 0;
  virtual Painter* GetPainter() = 0;
  virtual platform::HWND GetWindowHandle() = 0;
  virtual bool IsInputBlocked() = 0;
  virtual bool IsMuted() = 0;
  // Answers on.
  virtual bool EnableSound(bool on) = 0;
  virtual platform::BOOL MoveWindow(int x, int y, int width, int height, bool redraw, bool clientSize) = 0;
  // c leaves the tree: every role, hover, button and active pointer that is c or lies inside
  // it is released.
  virtual void DetachControl(GUI* c) = 0;

  // Role setters, one per GUIRole in role order; each answers the previous holder.
  virtual GUI* SetFocusCtrl(GUI* c) = 0;
  virtual GUI* SetMainCtrl(GUI* c) = 0;
  virtual GUI* SetModalCtrl(GUI* c) = 0;
  virtual GUI* SetModalPopupCtrl(GUI* c) = 0;
  virtual GUI* SetPopupCtrl(GUI* c) = 0;
  virtual GUI* SetActiveWatchCtrl(GUI* c) = 0;
  virtual GUI* SetMouseWatchCtrl(GUI* c) = 0;
  virtual GUI* SetKeyFocusCtrl(GUI* c) = 0;
  virtual GUI* GetRoleHolder(GUIRole role) = 0;

  // Hover and button holders; the setters answer the previous one.
  virtual GUI* SetHoverCtrl(GUI* c) = 0;
  virtual GUI* SetLButtonCtrl(GUI* c) = 0;
  virtual GUI* SetRButtonCtrl(GUI* c) = 0;
  virtual GUI* SetMButtonCtrl(GUI* c) = 0;
  virtual GUI* GetHoverCtrl() = 0;
  virtual GUI* GetButtonCtrl(GUIButton button) = 0;
  // Answers the holder of that button and clears the field, without the setter's calls.
  virtual GUI* TakeButtonCtrl(GUIButton button) = 0;

  virtual const GUIMouseMessage& GetMouseMessage() = 0;
  // The client position of the last mouse message of any root.
  virtual platform::POINT GetLastMousePos() = 0;
  virtual platform::HCURSOR GetDefaultCursor() = 0;

 protected:
  ~GUIRootLink() = default;
};

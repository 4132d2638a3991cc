// The room window draws its own caption. uiTitleBar is the invisible band over the title
// images: a press drags the window while it has the game's registered size, a double click
// switches between that size (centred) and the screen's work area. CaptionButton is a frame
// button with a text caption (the quick-phrase button).
#pragma once
#include <cstdint>

#include "engine/surface.h"
#include "platform/types.h"
#include "ui/button.h"
#include "ui/gui/gui.h"

class uiTextCtrl;

class uiTitleBar : public GUI {
 public:
  uiTitleBar() = default;

  // 1: the window has the registered size, centred; 0: it fills the work area.
  std::uint32_t IsRestored() const { return restored_; }
  // The flag only; the window is not touched.
  void SetRestoredFlag(std::uint32_t restored);
  // Fits the window to the state and answers the window call's result; a failed call keeps
  // the old flag.
  platform::BOOL SetWindowState(std::uint32_t restored);
  void EnableDoubleClick(std::uint32_t on);
  std::uint32_t IsDoubleClickEnabled() const { return doubleClick_; }

  // ---- slots (slot 0 stays GUI's; the bar draws nothing) ----
  // slot 17: a press starts a window drag while restored; a double click asks the frame to
  // toggle the window. The owner is not notified.
  void OnLButton(int x, int y, MouseState state) override;

 private:
  std::uint32_t restored_ = 0;
  std::uint32_t doubleClick_ = 1;
};

class CaptionButton : public uiButton {
 public:
  CaptionButton() = default;

  // Both do nothing until the caption exists (slot 4).
  void SetCaption(const char* text);
  void SetCaptionColor(ARGB colour);
  // Null until slot 4 made it.
  uiTextCtrl* GetCaption() const { return caption_; }

  // ---- slots (slot 0 stays uiButton's) ----
  // slot 4: the caption, width x 12, centred on the button and not hit-tested.
  bool OnCreate(int width, int height) override;

 private:
  uiTextCtrl* caption_ = nullptr;
};

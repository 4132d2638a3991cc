// A two-state check button: frame 0 unchecked, frame 1 checked. A click toggles it and tells
// the owner GUIN_CHECK with the new state.
#pragma once
#include "ui/gui/gui.h"

class uiPushButton : public GUI {
 public:
  uiPushButton() = default;

  // {"uiPushButton", size, GUI's record}
  static const ClassInfo kClassInfo;

  // Frames 0 and 1 of the animation; the button takes one frame's size.
  bool Create(const char* name, const char* animation, GUI* owner);
  // Stores the state and shows its frame (slot 40); no notification.
  void SetCheck(bool checked);
  bool IsChecked() const { return checked_; }

  // ---- slots ----
  // slot 0
  const ClassInfo* GetClassInfo() const override;
  // slot 17: a click toggles and notifies GUIN_CHECK, then the base.
  void OnLButton(int x, int y, MouseState state) override;

  // slot 40: frame 1 when checked, else frame 0, with the frame's sound.
  virtual void UpdateFrame();

 private:
  bool checked_ = false;
};

// A four-state image button: its image holds one frame per state, and a click of an enabled
// button tells the owner GUIN_CLICK. Held down with auto-repeat on, it clicks every frame once
// the press is older than half a second.
#pragma once
#include <cstdint>

#include "ui/gui/gui.h"

// Button states, also the frame indices of the button's image.
enum UIButtonState : std::uint8_t {
  UIBTN_NORMAL = 0,
  UIBTN_HOVER = 1,
  UIBTN_PRESSED = 2,
  UIBTN_DISABLED = 3,
};
inline constexpr int kButtonStateCount = 4;

class uiButton : public GUI {
 public:
  uiButton() = default;

  // {"uiButton", size, GUI's record}
  static const ClassInfo kClassInfo;

  // Four frames from frame 0 of the animation; the button takes one frame's size.
  bool Create(const char* name, const char* animation, GUI* owner);
  // Four frames from first.
  bool CreateFrames(const char* name, const char* animation, int first, GUI* owner);
  // Shows, silently, the state that fits: disabled, pressed, normal or hover.
  void Enable(bool enable);
  bool IsEnabled() const { return enabled_; }
  void SetAutoRepeat(bool on);
  bool IsAutoRepeat() const { return autoRepeat_; }

  // ---- slots ----
  // slot 0
  const ClassInfo* GetClassInfo() const override;
  // slot 6: the auto-repeat click, then the base update.
  bool OnUpdate(float seconds) override;
  // slot 14: hover (or pressed while held), then the base.
  void OnMouseEnter() override;
  // slot 15: the base, then normal (or pressed while held).
  void OnMouseLeave() override;
  // slot 17: the state frames and the click, then the base.
  void OnLButton(int x, int y, MouseState state) override;

  // slot 40: notifies GUIN_CLICK (wParam 1).
  virtual void OnClick();
  // slot 41: shows frame state for states 0 to 3; other values are ignored.
  virtual void SetState(std::uint8_t state, bool silent);

 private:
  bool HoldsLeftButton() const;
  bool IsHover() const;

  std::uint32_t pressTick_ = 0;
  bool enabled_ = true;
  bool autoRepeat_ = false;
};

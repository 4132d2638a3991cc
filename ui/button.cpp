// uiButton: state frames from the mouse, the click notification and auto-repeat.
#include "ui/button.h"

#include "platform/clock.h"
#include "ui/gui/gui_root_link.h"

namespace {

// A held button clicks on every frame once its press is older than this.
constexpr std::int32_t kAutoRepeatDelayMs = 500;

}  // namespace

const ClassInfo uiButton::kClassInfo = {"uiButton", sizeof(uiButton), &GUI::kClassInfo};

const ClassInfo* uiButton::GetClassInfo() const { return &kClassInfo; }

bool uiButton::Create(const char* name, const char* animation, GUI* owner) {
  return CreateFrames(name, animation, 0, owner);
}

// first is the animation frame at which this button's run of state frames starts, so one animation
// can hold several buttons.
bool uiButton::CreateFrames(const char* name, const char* animation, int first, GUI* owner) {
  return CreateWithAnimation(name, animation, first, kButtonStateCount, 0, 0, owner, 0);
}

bool uiButton::HoldsLeftButton() const { return GetPressed() == this; }

bool uiButton::IsHover() const { return GetHover() == this; }

// Works out the frame afresh from the mouse, since it may have moved or been pressed while the
// button was disabled. Pressed is tested before hover because a held button can be both.
void uiButton::Enable(bool enable) {
  enabled_ = enable;
  if (!enabled_) {
    SetState(UIBTN_DISABLED, true);
  } else if (HoldsLeftButton()) {
    SetState(UIBTN_PRESSED, true);
  } else if (!IsHover()) {
    SetState(UIBTN_NORMAL, true);
  } else {
    SetState(UIBTN_HOVER, true);
  }
}

void uiButton::SetAutoRepeat(bool on) { autoRepeat_ = on; }

bool uiButton::OnUpdate(float seconds) {
  // The owner may destroy the button in its click notification.
  GUIWatch self(this);
  // pressTick_ is not moved on after a click, so a press at tick 10000 clicks on each update from
  // 10501. Leaving the button pauses this, and coming back while still holding resumes it at once.
  if (enabled_ && autoRepeat_ && HoldsLeftButton() && IsHover() &&
      platform::TickDiff(platform::GetTickCount(), pressTick_ + kAutoRepeatDelayMs) > 0) {
    OnClick();
  }
  // If the click destroyed the button, the watch tests false and no member is touched again.
  return self && GUI::OnUpdate(seconds);
}

void uiButton::OnMouseEnter() {
  if (enabled_) {
    // Coming back with the button still held restores the pressed frame silently; only a plain
    // hover may sound.
    if (HoldsLeftButton()) {
      SetState(UIBTN_PRESSED, true);
    } else {
      SetState(UIBTN_HOVER, IsSoundOff());
    }
  }
  GUI::OnMouseEnter();
}

void uiButton::OnMouseLeave() {
  GUIWatch self(this);
  GUI::OnMouseLeave();
  // The base call comes first and may end the button's life, hence the test of self. A held button
  // keeps its pressed frame while the mouse is elsewhere.
  if (self && enabled_) SetState(HoldsLeftButton() ? UIBTN_PRESSED : UIBTN_NORMAL, true);
}

// A disabled button changes no frame and sends no click from here, but the base class still gets
// the event.
void uiButton::OnLButton(int x, int y, MouseState state) {
  GUIWatch self(this);
  if (enabled_) {
    switch (state) {
      case MSTATE_CLICK:
        OnClick();
        break;
      case MSTATE_DOWN:
        SetState(UIBTN_PRESSED, IsSoundOff());
        pressTick_ = platform::GetTickCount();
        break;
      case MSTATE_UP:
        SetState(UIBTN_HOVER, true);
        break;
      case MSTATE_CANCEL:
        SetState(UIBTN_NORMAL, true);
        break;
      case MSTATE_DBLCLK:
        // A double click only sets the frame again and sends no click of its own.
        SetState(IsHover() ? UIBTN_HOVER : UIBTN_NORMAL, true);
        break;
    }
  }
  if (self) GUI::OnLButton(x, y, state);
}

// The first value tells the receiver whether the button was enabled, as OnClick does not check
// that itself.
void uiButton::OnClick() { Notify(GUIN_CLICK, enabled_ ? 1 : 0, 0); }

// A state past the last frame is ignored and the current frame stays.
void uiButton::SetState(std::uint8_t state, bool silent) {
  if (state < kButtonStateCount) SetFrame(state, silent, false);
}

// uiPushButton: the check state, its frame and the toggle on a click.
#include "ui/push_button.h"

namespace {

constexpr int kPushButtonFrames = 2;

}  // namespace

const ClassInfo uiPushButton::kClassInfo = {"uiPushButton", sizeof(uiPushButton), &GUI::kClassInfo};

const ClassInfo* uiPushButton::GetClassInfo() const { return &kClassInfo; }

bool uiPushButton::Create(const char* name, const char* animation, GUI* owner) {
  return CreateWithAnimation(name, animation, 0, kPushButtonFrames, 0, 0, owner, 0);
}

void uiPushButton::SetCheck(bool checked) {
  checked_ = checked;
  UpdateFrame();
}

void uiPushButton::UpdateFrame() { SetFrame(checked_ ? 1 : 0, false, false); }

void uiPushButton::OnLButton(int x, int y, MouseState state) {
  // The owner may destroy the button in its notification.
  GUIWatch self(this);
  if (state == MSTATE_CLICK) {
    SetCheck(!checked_);
    Notify(GUIN_CHECK, checked_ ? 1 : 0, 0);
  }
  if (self) GUI::OnLButton(x, y, state);
}

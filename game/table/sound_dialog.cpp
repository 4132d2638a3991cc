/*
 * Lets the user switch sound on or off and tells the owner only on OK. ShowWithCheck loads the
 * current setting into the check button, the user toggles it freely, and OnNotify reads it back
 * when OK is clicked. A toggle that was cancelled is overwritten the next time ShowWithCheck runs.
 */
#include "game/table/sound_dialog.h"

#include <new>

#include "game/table/new_child.h"
#include "game/table/prompt_dialog.h"
#include "ui/button.h"
#include "ui/push_button.h"
#include "ui/text_ctrl.h"

bool SoundDialog::OnCreate(int, int) {
  soundCheck_ = AddNewChild<uiPushButton>(this, 30, 52,
                                          [](uiPushButton* b) { return b->Create("声音", "dlgpushbutton", nullptr); });
  if (soundCheck_ == nullptr) return false;
  okButton_ = AddNewChild<uiButton>(this, 40, 100, [](uiButton* b) { return b->Create("确认", "buttonok", nullptr); });
  if (okButton_ == nullptr) return false;
  cancelButton_ =
      AddNewChild<uiButton>(this, 150, 100, [](uiButton* b) { return b->Create("取消", "buttoncancel", nullptr); });
  if (cancelButton_ == nullptr) return false;
  label_ = AddNewChild<uiTextCtrl>(this, 60, 53, [](uiTextCtrl* l) { return l->Create("文本", 80, 12, nullptr, 0); });
  if (label_ == nullptr) return false;
  label_->EnableInput(false);
  label_->SetText("是否打开声音");
  label_->SetColor(0xFF000000u);
  EnableDrag(true);
  return true;
}

std::uint32_t SoundDialog::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM, platform::LPARAM) {
  if (code != GUIN_CLICK || sender == nullptr) return 0;
  // Clicks on the check button match neither branch, so toggling it reports nothing and leaves the
  // dialog open.
  if (sender == okButton_) {
    // The owner may delete the dialog in its answer.
    GUIWatch self(this);
    // The check state is read before the owner is told, while the dialog and its children surely
    // still exist.
    Notify(GUIN_DIALOGRESULT, soundCheck_->IsChecked() ? 1 : 0, 0);
    if (self) Show(false);
  } else if (sender == cancelButton_) {
    Show(false);
  }
  return 0;
}

void SoundDialog::ShowWithCheck(bool soundOn) {
  if (soundCheck_ != nullptr) soundCheck_->SetCheck(soundOn);
  Show(true);
}

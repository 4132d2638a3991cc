// The sound setting: a check button "声音" with OK and cancel. OK reports the check state to
// the owner; cancel closes without a word.
#pragma once
#include <cstdint>

#include "ui/gui/gui.h"

class uiButton;
class uiPushButton;
class uiTextCtrl;

class SoundDialog : public GUI {
 public:
  SoundDialog() = default;
  // slot 1
  ~SoundDialog() override = default;

  // slot 4: the check button, OK, cancel and the label; the dialog becomes draggable.
  bool OnCreate(int width, int height) override;
  // slot 35: OK reports GUIN_DIALOGRESULT (1 when the check button is on), then hides the
  // dialog; cancel only hides it.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // Sets the check button without a notification and shows the dialog.
  void ShowWithCheck(bool soundOn);

  uiPushButton* GetSoundCheck() const { return soundCheck_; }
  uiButton* GetOkButton() const { return okButton_; }
  uiButton* GetCancelButton() const { return cancelButton_; }
  uiTextCtrl* GetLabel() const { return label_; }

 private:
  uiPushButton* soundCheck_ = nullptr;
  uiButton* okButton_ = nullptr;
  uiButton* cancelButton_ = nullptr;
  uiTextCtrl* label_ = nullptr;
};

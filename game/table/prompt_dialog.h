// The table's two small prompts on the "game_frame" dialog picture: a notice (OK and cancel
// both just close it) and a confirmation (OK or cancel, reported to the owner).
#pragma once
#include <cstdint>

#include "ui/gui/gui.h"

class uiButton;
class uiTextCtrl;

// The layout both prompts share: title and message labels, OK "确认" and cancel "取消".
// Subclasses say what each button answers.
class PromptDialog : public GUI {
 public:
  PromptDialog() = default;
  // slot 1
  ~PromptDialog() override = default;

  // slot 4: the labels and buttons, each owned by the dialog; the dialog becomes draggable.
  bool OnCreate(int width, int height) override;
  // slot 35: a click of OK or cancel reports GUIN_DIALOGRESULT, then hides the dialog.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // Raises the dialog above its siblings, shows it and sets the message (null: empty).
  void ShowText(const char* text);

  uiTextCtrl* GetTitleLabel() const { return title_; }
  uiTextCtrl* GetMessageLabel() const { return message_; }
  uiButton* GetOkButton() const { return okButton_; }
  uiButton* GetCancelButton() const { return cancelButton_; }

 protected:
  // The answer each button reports.
  virtual platform::WPARAM OkResult() const = 0;
  virtual platform::WPARAM CancelResult() const = 0;

 private:
  uiTextCtrl* title_ = nullptr;
  uiTextCtrl* message_ = nullptr;
  uiButton* okButton_ = nullptr;
  uiButton* cancelButton_ = nullptr;
};

// Shows a notice; either button answers 0.
class NoticeDialog : public PromptDialog {
 protected:
  platform::WPARAM OkResult() const override { return 0; }
  platform::WPARAM CancelResult() const override { return 0; }
};

// Asks a yes-or-no question: OK answers 1, cancel 0.
class ConfirmDialog : public PromptDialog {
 protected:
  platform::WPARAM OkResult() const override { return 1; }
  platform::WPARAM CancelResult() const override { return 0; }
};

/*
 * Builds a prompt from two labels and two buttons and turns a click on either button into one
 * result for the owner. OnCreate fills the pointers that OnNotify compares senders with and
 * ShowText writes through. ShowText returns at once; the answer comes later through OnNotify, with
 * its value supplied by the subclass.
 */
#include "game/table/prompt_dialog.h"

#include "game/table/new_child.h"
#include "ui/button.h"
#include "ui/text_ctrl.h"

namespace {

constexpr ARGB kTextColour = 0xFF000000u;

uiTextCtrl* AddLabel(GUI* dialog, int x, int y, int width, int height) {
  auto* label =
      AddNewChild<uiTextCtrl>(dialog, x, y, [&](uiTextCtrl* l) { return l->Create("提示", width, height, dialog, 0); });
  if (label == nullptr) return nullptr;
  label->EnableInput(false);
  label->SetText("");
  label->SetColor(kTextColour);
  return label;
}

uiButton* AddButton(GUI* dialog, const char* name, const char* frames, int x, int y) {
  return AddNewChild<uiButton>(dialog, x, y, [&](uiButton* b) { return b->Create(name, frames, dialog); });
}

}  // namespace

bool PromptDialog::OnCreate(int, int) {
  title_ = AddLabel(this, 95, 5, 180, 12);
  // Creation stops at the first failure. Children added earlier stay attached to the dialog, which
  // owns them.
  if (title_ == nullptr) return false;
  message_ = AddLabel(this, 25, 50, 210, 30);
  if (message_ == nullptr) return false;
  okButton_ = AddButton(this, "确认", "buttonok", 40, 90);
  if (okButton_ == nullptr) return false;
  cancelButton_ = AddButton(this, "取消", "buttoncancel", 150, 90);
  if (cancelButton_ == nullptr) return false;
  EnableDrag(true);
  return true;
}

std::uint32_t PromptDialog::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM, platform::LPARAM) {
  if (code != GUIN_CLICK || sender == nullptr) return 0;
  if (sender != okButton_ && sender != cancelButton_) return 0;
  // The owner may delete the dialog in its answer.
  GUIWatch self(this);
  Notify(GUIN_DIALOGRESULT, sender == okButton_ ? OkResult() : CancelResult(), 0);
  // The watch turns false if the dialog was deleted during Notify, in which case no member may be
  // touched.
  if (self) Show(false);
  return 0;
}

void PromptDialog::ShowText(const char* text) {
  BringToFront();
  Show(true);
  if (message_ != nullptr) message_->SetText(text);
}

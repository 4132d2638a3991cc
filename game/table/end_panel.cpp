/*
 * Builds a result panel once and then refills its text rows for each result. A row is a text label
 * between two picture caps; the panel holds a winner row, a name row and a score row per seat, and
 * a button. EndPanel::OnCreate makes these and sets built_ last, and Fill does nothing until that
 * flag is set, so it can use the row pointers unchecked. Fill shows the panel, and OnNotify hides
 * it when the button reports a mouse release.
 */
#include "game/table/end_panel.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/xfont_handle.h"
#include "game/table/new_child.h"
#include "platform/gbk.h"
#include "ui/button.h"
#include "ui/text_ctrl.h"

namespace {

constexpr const char* kPicture = "endimage";
constexpr int kCapWidth = 7;
constexpr int kCapHeight = 19;
constexpr int kLeftCapX = 70;
constexpr int kRightCapX = 163;
constexpr int kCapY = 261;

constexpr int kRowWidth = 160;
constexpr int kRowHeight = 12;
constexpr int kNameColumn = 10;
constexpr int kScoreColumn = 160;
constexpr int kFirstRowY = 95;
constexpr int kRowPitch = 22;
constexpr int kWinnerMargin = 8;
constexpr int kButtonBottomGap = 5;

constexpr ARGB kWinnerColour = 0xFFFFCC00u;
constexpr ARGB kRowColour = 0xFFFFFFFFu;

// Centres the cap on the row's height. In a row 12 high, y is (12 - 19) / 2 = -3, so the cap
// reaches 3 pixels above the row and 4 below it.
GUI* AddCap(GUI* row, int pictureX, int x, int height) {
  GUI* cap = AddNewChild<GUI>(row, x, (height - kCapHeight) / 2, [&](GUI* c) {
    return c->CreateFromTexture("文本左", kPicture, pictureX, kCapY, kCapWidth, kCapHeight, nullptr, 0);
  });
  if (cap == nullptr) return nullptr;
  cap->EnableInput(false);
  cap->Show(false);
  return cap;
}

}  // namespace

bool EndPanelRow::OnCreate(int width, int height) {
  label_ =
      AddNewChild<uiTextCtrl>(this, 0, 0, [&](uiTextCtrl* l) { return l->Create("文本层", width, height, this, 0); });
  if (label_ == nullptr) return false;
  label_->SetText("");
  label_->EnableInput(false);
  CentreLabel();
  leftCap_ = AddCap(this, kLeftCapX, 0, height);
  if (leftCap_ == nullptr) return false;
  rightCap_ = AddCap(this, kRightCapX, width - kCapWidth, height);
  return rightCap_ != nullptr;
}

void EndPanelRow::OnSize(int width, int height) {
  if (leftCap_ != nullptr) leftCap_->MoveTo(0, (height - leftCap_->GetHeight()) / 2);
  if (rightCap_ != nullptr) rightCap_->MoveTo(width - rightCap_->GetWidth(), (height - rightCap_->GetHeight()) / 2);
  CentreLabel();
}

void EndPanelRow::SetText(const char* text, int margin, bool showCaps) {
  if (label_ == nullptr) return;
  label_->SetText(text);
  if (showCaps && leftCap_ != nullptr && rightCap_ != nullptr) {
    leftCap_->Show(true);
    rightCap_->Show(true);
    // Half the margin ends up on either side of the label: a label 60 wide, two caps of 7 and a
    // margin of 8 give a row of 82, and centring puts the label at 11, 4 pixels past the left cap.
    SetSize(label_->GetWidth() + leftCap_->GetWidth() + rightCap_->GetWidth() + margin, GetHeight());
  }
  CentreLabel();
}

void EndPanelRow::CentreLabel() {
  if (label_ != nullptr) label_->CenterOn(this, 0, 0);
}

EndPanel::~EndPanel() {
  if (font_ != 0) DestroyXFont(font_);
}

bool EndPanel::CreateOkButton(int width, int height) {
  // The button's size is known only once it has its frames, so it is added by hand.
  auto* button = new (std::nothrow) uiButton;
  if (button == nullptr) return false;
  // Either failure reaches the delete below, because the panel does not own the button until
  // AddChild succeeds. okButton_ is set after that, so it never points to a deleted button.
  if (!button->Create("确定按钮", "dlgendbuttonok", nullptr) ||
      !AddChild(button, (width - button->GetWidth()) / 2, height - button->GetHeight() - kButtonBottomGap)) {
    delete button;
    return false;
  }
  okButton_ = button;
  return true;
}

EndPanelRow* EndPanel::CreateRow(const char* name, int x, int y, ARGB colour) {
  EndPanelRow* row = AddNewChild<EndPanelRow>(
      this, x, y, [&](EndPanelRow* r) { return r->Create(name, kRowWidth, kRowHeight, this, 0); });
  if (row == nullptr) return nullptr;
  row->GetLabel()->SetColor(colour);
  row->GetLabel()->SetFont(font_);
  row->CentreLabel();
  return row;
}

bool EndPanel::OnCreate(int width, int height) {
  if (!CreateOkButton(width, height)) return false;
  // The font must exist before the first CreateRow, which hands font_ to the row's label.
  font_ = CreateXFont("宋体", kRowHeight, XFONT_BOLD, 0);
  winnerRow_ = CreateRow("文本层", 60, 27, kWinnerColour);
  if (winnerRow_ == nullptr) return false;
  winnerRow_->EnableInput(false);
  for (int k = 0; k < kSeats; ++k) {
    nameRows_[k] = CreateRow("名字", 0, 0, kRowColour);
    // A failed name row forces a null score row, so the one check below covers both.
    scoreRows_[k] = nameRows_[k] != nullptr ? CreateRow("积分", 0, 0, kRowColour) : nullptr;
    if (scoreRows_[k] == nullptr) return false;
  }
  built_ = true;
  // The name and score rows were made at 0, 0; this call moves them to their columns, at y 95,
  // 117, 139 and 161.
  OnSize(width, height);
  return true;
}

void EndPanel::OnSize(int width, int height) {
  for (int k = 0; k < kSeats; ++k) {
    const int y = kFirstRowY + kRowPitch * k;
    if (nameRows_[k] != nullptr) nameRows_[k]->MoveTo(kNameColumn, y);
    if (scoreRows_[k] != nullptr) scoreRows_[k]->MoveTo(kScoreColumn, y);
  }
}

void EndPanel::OnLButton(int, int, MouseState) {}

std::uint32_t EndPanel::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM) {
  // okButton_ is null until the button is made, so without the null check a null sender would
  // match it.
  if (code == GUIN_LBUTTON && wParam == MSTATE_UP && sender != nullptr && sender == okButton_) Show(false);
  return 0;
}

void EndPanel::Fill(const char* winner, const char names[kSeats][kNameSize], const std::int32_t scores[kSeats]) {
  // A panel whose build failed half-way has only some of its rows.
  if (!built_) return;
  Show(true);
  CenterOn(GetParent(), 0, 0);
  winnerRow_->SetText(winner, kWinnerMargin, true);
  for (int k = 0; k < kSeats; ++k) {
    nameRows_[k]->SetText("", 0, false);
    scoreRows_[k]->SetText("", 0, false);
  }
  // k counts filled rows while seat counts input entries, so gaps close up: names at seats 0 and 2
  // go to rows 0 and 1.
  int k = 0;
  for (int seat = 0; seat < kSeats; ++seat) {
    if (names == nullptr || names[seat][0] == '\0') continue;
    // A field may lack its terminator: read within it and cut on a whole character.
    const std::string_view field(names[seat], strnlen(names[seat], kNameSize));
    const std::string name(field.substr(0, platform::gbk::CutAtBoundary(field, kNameSize - 1)));
    char score[16] = {};
    const std::int32_t value = scores != nullptr ? scores[seat] : 0;
    if (value != 0) std::snprintf(score, sizeof score, "%d", static_cast<int>(value));
    nameRows_[k]->SetText(name.c_str(), 0, false);
    scoreRows_[k]->SetText(score, 0, false);
    ++k;
  }
}

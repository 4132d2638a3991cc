/*
 * Keeps one text control positioned inside its parent box. A successful creation, a resize and the
 * setters end in Layout, which moves the label using the stored alignment and the label's current
 * size. OnCreate must succeed first: without a label the text and colour setters and Layout do
 * nothing.
 */
#include "game/aligned_label.h"

#include <new>

#include "ui/text_ctrl.h"

namespace {

constexpr std::uint32_t kCentre = 5;

// Where a span of size inner starts in one of size outer: 0 at the start, 1 in the middle,
// 2 at the end. Halves truncate toward zero.
int Place(int placement, int outer, int inner) {
  // Negative when the inner span is the larger: outer 10 and inner 15 give 0, -2 or -5.
  const int room = outer - inner;
  switch (placement) {
    case 0:
      return 0;
    case 1:
      return room / 2;
    default:
      return room;
  }
}

}  // namespace

bool AlignedLabel::OnCreate(int, int) {
  auto* label = new (std::nothrow) uiTextCtrl;
  if (label == nullptr) return false;
  if (!label->Create("文本层", 1, 1, nullptr, 0) || !AddChild(label, 0, 0)) {
    // No parent owns the label at this point, so it is freed here.
    delete label;
    return false;
  }
  label_ = label;
  label_->EnableInput(false);
  alignment_ = kCentre;
  offsetX_ = 0;
  offsetY_ = 0;
  Layout();
  label_->SetColor(0xFFFFFFFFu);
  Layout();
  return true;
}

void AlignedLabel::OnSize(int, int) { Layout(); }

void AlignedLabel::SetText(const char* text) {
  if (label_ == nullptr) return;
  label_->SetText(text);
  Layout();
}

void AlignedLabel::SetColor(ARGB colour) {
  if (label_ == nullptr) return;
  label_->SetColor(colour);
  Layout();
}

void AlignedLabel::SetAlignment(std::uint32_t alignment, std::int32_t offsetX, std::int32_t offsetY) {
  alignment_ = alignment;
  offsetX_ = offsetX;
  offsetY_ = offsetY;
  Layout();
}

void AlignedLabel::Layout() {
  if (label_ == nullptr) return;
  if (alignment_ < 1 || alignment_ > 9) {
    label_->MoveTo(offsetX_, offsetY_);
    return;
  }
  // Alignment 6 gives column 2 and row 1, the right end of the middle row.
  const int column = static_cast<int>((alignment_ - 1) % 3);
  const int row = static_cast<int>((alignment_ - 1) / 3);
  label_->MoveTo(Place(column, GetWidth(), label_->GetWidth()), Place(row, GetHeight(), label_->GetHeight()));
}

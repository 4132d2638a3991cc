// uiListHeadItem: the caption, the state and the three-part bar of each state.
#include "ui/list_head_item.h"

#include <array>
#include <memory>

#include "ui/style_ctrl.h"
#include "ui/text_ctrl.h"

namespace {

constexpr std::uint32_t kSkinFrames = 9;
constexpr std::uint32_t kPartsPerState = 3;
constexpr std::uint8_t kHeaderStates = 3;

}  // namespace

// The pointer is checked against the current children before it is handed out, so a caption that
// was removed reads as null and OnSize skips it.
uiTextCtrl* uiListHeadItem::GetCaption() const { return HasChild(caption_, false) ? caption_ : nullptr; }

bool uiListHeadItem::OnCreate(int width, int height) {
  auto caption = std::make_unique<uiTextCtrl>();
  // AddChild gets the bare pointer while the unique_ptr still owns it, so a failed step deletes
  // the caption and leaves caption_ untouched; ownership is let go once the header holds it as a
  // child.
  if (!caption->Create("标题栏内容", width, height, nullptr, 0) || !AddChild(caption.get(), 0, 0)) return false;
  caption_ = caption.release();
  caption_->EnableInput(false);
  caption_->SetColor(0xFF000000u);
  caption_->SetText(GetName());
  caption_->MoveTo((width - caption_->GetWidth()) / 2, (height - caption_->GetHeight()) / 2);
  return true;
}

bool uiListHeadItem::OnDraw(int x, int y, int width, int height) {
  if (GetFrameCount() < kSkinFrames) return true;
  const platform::RECT area = {x, y, x + width, y + height};
  platform::RECT clipped;
  if (!ClipDrawRect(&area, &clipped, false)) return true;
  std::array<const AnimFrameItem*, kPartsPerState> parts{};
  // State 1 takes frames 3, 4 and 5; the highest, state 2, ends at frame 8, which the frame count
  // check above covers.
  for (std::uint32_t i = 0; i < kPartsPerState; ++i) parts[i] = GetFrameInfo(state_ * kPartsPerState + i);
  DrawSkinParts(GetPainter(), x, y, width, height, parts.data(), kPartsPerState);
  return true;
}

void uiListHeadItem::OnSize(int width, int height) {
  if (uiTextCtrl* caption = GetCaption()) caption->SetSize(width, height);
}

void uiListHeadItem::OnClick() {}

void uiListHeadItem::SetState(std::uint8_t state, bool) {
  // State 3 is stored as 0, which keeps the frame index in OnDraw below 9.
  state_ = state < kHeaderStates ? state : 0;
  platform::RECT drawn;
  Invalidate(&drawn, nullptr, false);
}

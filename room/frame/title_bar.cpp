// uiTitleBar: the window's state, drag and double click; CaptionButton: its caption.
#include "room/frame/title_bar.h"

#include "room/frame/game_frame.h"
#include "room/frame/screen_metrics.h"
#include "ui/text_ctrl.h"

namespace {

constexpr int kCaptionHeight = 12;

}  // namespace

// ---- uiTitleBar ----

void uiTitleBar::SetRestoredFlag(std::uint32_t restored) { restored_ = restored; }

void uiTitleBar::EnableDoubleClick(std::uint32_t on) { doubleClick_ = on; }

// The flag is changed before the window call, so code running during that call already sees the
// new state. The result stays 0 without a game frame or a readable work area, so those cases bring
// the old flag back as well.
platform::BOOL uiTitleBar::SetWindowState(std::uint32_t restored) {
  const std::uint32_t old = restored_;
  restored_ = restored;
  platform::BOOL result = 0;
  if (restored != 0) {
    if (g_pGameFrame != nullptr) {
      const int width = g_pGameFrame->GetRegisteredWidth();
      const int height = g_pGameFrame->GetRegisteredHeight();
      const platform::SIZE screen = GetScreenSize();
      // A 1000 x 700 window on a 1920 x 1080 screen goes to (460, 190); a window larger than the
      // screen gets a negative corner.
      result = SetWindowRect((screen.cx - width) / 2, (screen.cy - height) / 2, width, height, false);
    }
  } else {
    // The work area's own corner: a desktop panel above or left of it stays uncovered.
    platform::RECT work{};
    if (GetScreenWorkArea(&work)) {
      result = SetWindowRect(work.left, work.top, work.right - work.left, work.bottom - work.top, false);
    }
  }
  if (result == 0) restored_ = old;
  return result;
}

void uiTitleBar::OnLButton(int, int, MouseState state) {
  if (state == MSTATE_DOWN && restored_ != 0) {
    BeginWindowDrag();
  } else if (state == MSTATE_DBLCLK && doubleClick_ != 0 && g_pGameFrame != nullptr) {
    g_pGameFrame->ToggleMaximize();
  }
}

// ---- CaptionButton ----

bool CaptionButton::OnCreate(int width, int height) {
  auto* caption = new uiTextCtrl;
  // Until AddChild succeeds the caption belongs to this method, which deletes it on failure.
  // caption_ is set only afterwards, so the setters never meet a half-made caption.
  if (!caption->Create("caption", width, kCaptionHeight, this, 0) || !AddChild(caption, 0, 0)) {
    delete caption;
    return false;
  }
  caption_ = caption;
  caption->CenterOn(this, 0, 0);
  // Without input of its own the caption leaves presses on the text to the button.
  caption->EnableInput(false);
  return true;
}

void CaptionButton::SetCaption(const char* text) {
  if (caption_ != nullptr) caption_->SetText(text);
}

void CaptionButton::SetCaptionColor(ARGB colour) {
  if (caption_ != nullptr) caption_->SetColor(colour);
}

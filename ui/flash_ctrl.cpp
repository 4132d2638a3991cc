/*
 * Plays a movie in an engine show until a deadline, with endTick_ as the state that ties the
 * methods together. Play opens the movie, sets the deadline and shows the control. Expiry, a movie
 * command or Stop only set endTick_ to 0; the next OnDraw sees the 0, stops the show and hides the
 * control. The show is created at the first Play, reused by later ones and released with the
 * control.
 */
#include "ui/flash_ctrl.h"

#include "engine/painter.h"
#include "engine/show.h"
#include "engine/show_handle.h"
#include "platform/clock.h"

const ClassInfo uiFlashCtrl::kClassInfo = {"uiFlashCtrl", sizeof(uiFlashCtrl), &GUI::kClassInfo};

uiFlashCtrl::uiFlashCtrl() = default;

uiFlashCtrl::~uiFlashCtrl() {
  if (show_ != 0) DestroyShow(show_);
}

const ClassInfo* uiFlashCtrl::GetClassInfo() const { return &kClassInfo; }

bool uiFlashCtrl::OnCreate(int, int) {
  endTick_ = 0;
  SetActive(false);
  Show(false);
  return true;
}

bool uiFlashCtrl::OnUpdate(float) {
  ::Show* show = GetShow(show_);
  if (show == nullptr) return false;
  show->GetState();
  platform::RECT dirty;
  show->GetDirtyRect(&dirty);
  std::string command, arguments;
  if (show->PopCommand(&command, &arguments)) {
    // An overridden command handler may destroy this control. The watch notices that, and the
    // update then returns without touching a member.
    GUIWatch self(this);
    OnFlashCommand(&command, &arguments);
    if (!self) return false;
  }
  if (endTick_ != 0 && platform::TickDiff(platform::GetTickCount(), endTick_) >= 0) endTick_ = 0;
  return true;
}

bool uiFlashCtrl::OnDraw(int x, int y, int width, int height) {
  ::Show* show = GetShow(show_);
  if (show == nullptr) return false;
  Painter* painter = GetPainter();
  if (painter == nullptr) return true;
  platform::RECT rect = {x, y, x + width, y + height};
  painter->Invalidate(&rect);
  platform::RECT visible;
  ClipDrawRect(&rect, &visible, false);
  if (endTick_ == 0) {
    show->Stop();
    SetActive(false);
    Show(false);
    return true;
  }
  painter->DrawShow(nullptr, x, y, 0, 0, 0, show_);
  return true;
}

void uiFlashCtrl::OnFlashCommand(std::string*, std::string*) { endTick_ = 0; }

bool uiFlashCtrl::Play(const char* movie, std::uint8_t quality, bool rewind, bool loop) {
  if (show_ == 0) show_ = CreateShow();
  ::Show* show = GetShow(show_);
  if (show == nullptr) return false;
  show->Open(movie != nullptr ? movie : "", GetWidth(), GetHeight(), nullptr, 0, 0);
  show->SetQuality(quality <= 1 ? quality : 2);
  show->SetLoop(loop);
  if (rewind) show->Rewind();
  // Ticks are milliseconds: a duration of 10 puts the end 10000 ahead. The sum may wrap, which is
  // why OnUpdate compares through TickDiff.
  endTick_ = platform::GetTickCount() + duration_ * 1000;
  if (endTick_ == 0) endTick_ = 1;  // 0 means not playing
  SetActive(true);
  Show(true);
  return true;
}

bool uiFlashCtrl::Stop() {
  endTick_ = 0;
  return true;
}

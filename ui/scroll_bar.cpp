// uiScrollBar: the parts built from the skin, their layout, and the position moved by the
// buttons, the track and the thumb.
#include "ui/scroll_bar.h"

#include <algorithm>
#include <memory>

#include "engine/animation.h"
#include "engine/resource_manager.h"
#include "ui/button.h"

namespace {

// Frames of the skin animation: three four-state buttons, then the optional background.
constexpr std::uint32_t kButtonFrames = 12;
constexpr int kBackFirstFrame = 0;
constexpr int kThumbFirstFrame = 4;
constexpr int kNextFirstFrame = 8;
constexpr int kBackgroundFrame = 12;

// Working in 64 bits lets callers add or negate int values without overflow. If hi is below lo the
// answer is lo, a case std::clamp does not allow.
std::int64_t Clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

const ClassInfo uiScrollBar::kClassInfo = {"uiScrollBar", sizeof(uiScrollBar), &GUI::kClassInfo};

const ClassInfo* uiScrollBar::GetClassInfo() const { return &kClassInfo; }

bool uiScrollBar::Create(const char* name, const uiScrollBarSkin* skin, int length, GUI* owner) {
  if (skin == nullptr || skin->animation == nullptr) return false;
  Animation* animation = GetAnimation(skin->animation);
  if (animation == nullptr) return false;
  int width = animation->GetWidth();
  int height = animation->GetHeight();
  // Only the length along the bar can grow: a vertical skin of 16 x 48 with length 200 gives 16 x
  // 200, while length 30 keeps 48.
  if (skin->vertical != 0) {
    height = std::max(length, height);
  } else {
    width = std::max(length, width);
  }
  if (!GUI::Create(name, width, height, owner, 0)) return false;
  skinVertical_ = skin->vertical;
  animation_ = skin->animation;
  return true;
}

int uiScrollBar::SetPos(int position) {
  position_ = static_cast<std::int32_t>(range_ < 1 ? 0 : Clamp64(position, 0, range_));
  Layout();
  return 1;
}

int uiScrollBar::SetRange(int range, int page, int step) {
  if (range >= 1) {
    range_ = range;
    // std::clamp needs its upper bound to be no less than 1, which the branch guarantees. Going
    // from the defaults to a range of 5 with page 10 stores a page of 5.
    page_ = std::clamp(page, 1, range);
    step_ = std::clamp(step, 1, range);
  } else {
    range_ = 0;
    page_ = 0;
    step_ = 0;
  }
  if (HasParts()) EnableParts(range_ > 0);
  // The old position is clamped against the new range, so it must come after range_ is set:
  // position 80 becomes 50 when the range shrinks to 50.
  position_ = static_cast<std::int32_t>(range_ < 1 ? 0 : Clamp64(position_, 0, range_));
  Layout();
  return 1;
}

void uiScrollBar::NotifyPos() {
  Notify(vertical_ != 0 ? GUIN_VSCROLL : GUIN_HSCROLL, static_cast<platform::WPARAM>(position_), 0);
}

// Callers check HasParts first, since the three buttons are used without a test. They also call
// Layout afterwards, which hides the thumb again if the track has no room for it.
void uiScrollBar::EnableParts(bool on) {
  last_->Enable(on);
  move_->Enable(on);
  next_->Enable(on);
  move_->EnableDrag(on);
  move_->Show(on);
}

// At position 95 with range 100, a delta of 10 stops at 100. The owner is notified even when
// clamping leaves the position where it was.
void uiScrollBar::MoveBy(std::int64_t delta) {
  SetPos(static_cast<int>(Clamp64(position_ + delta, 0, range_)));
  NotifyPos();
}

// ---- parts ----

bool uiScrollBar::OnInitialize(int, int, const GUICreateParams* params) {
  // Without parts the later calls do nothing: Layout returns at once and the input handlers test
  // HasParts or compare senders with null members.
  if ((params == nullptr || params->imageKind == GUIIMG_NONE) && !BuildParts()) return false;
  // A range set before the bar was attached found no parts to apply to.
  if (HasParts()) EnableParts(range_ > 0);
  Layout();
  return true;
}

bool uiScrollBar::BuildParts() {
  Animation* animation = GetAnimation(animation_.c_str());
  if (animation == nullptr || animation->GetFrameCount() < kButtonFrames) return false;
  vertical_ = skinVertical_;
  // The chain stops at the first part that fails, and DropParts then removes those already added.
  // The background is tried only when there are more than 12 frames.
  bool built = AddButton(&last_, "SBTN_LAST", kBackFirstFrame) && AddButton(&move_, "SBTN_MOVE", kThumbFirstFrame) &&
               AddButton(&next_, "SBTN_NEXT", kNextFirstFrame) &&
               (animation->GetFrameCount() <= kButtonFrames || AddBackground());
  if (!built) {
    DropParts();
    return false;
  }
  last_->SetAutoRepeat(true);
  move_->EnableDrag(true);
  next_->SetAutoRepeat(true);
  return true;
}

bool uiScrollBar::AddButton(uiButton** slot, const char* name, int firstFrame) {
  auto button = std::make_unique<uiButton>();
  // The slot is written only after the bar has taken the button as a child, so a failure leaves it
  // null and the unique_ptr deletes the button.
  if (!button->CreateFrames(name, animation_.c_str(), firstFrame, nullptr) || !AddChild(button.get(), 0, 0)) {
    return false;
  }
  *slot = button.release();
  return true;
}

bool uiScrollBar::AddBackground() {
  auto back = std::make_unique<GUI>();
  if (!back->CreateWithAnimation("SBACK", animation_.c_str(), kBackgroundFrame, 1, 0, 0, nullptr, 0) ||
      !AddChild(back.get(), 0, 0)) {
    return false;
  }
  back_ = back.release();
  // The background covers the track, so it takes no input and presses there are left to the bar's
  // own paging. It is added last and therefore has to be sent behind the buttons.
  back_->EnableInput(false);
  back_->SendToBack();
  return true;
}

// A part that failed leaves the bar as it was before, so that a later attachment can try again.
void uiScrollBar::DropParts() {
  // The members are cleared before any part is removed, so code that runs during the removal finds
  // HasParts false instead of a half-deleted set.
  GUI* parts[] = {back_, last_, move_, next_};
  back_ = nullptr;
  last_ = move_ = next_ = nullptr;
  for (GUI* part : parts) {
    if (part == nullptr) continue;
    RemoveChild(part, false);
    delete part;
  }
}

// ---- layout ----

int uiScrollBar::TrackLength() const {
  // A bar 200 high with buttons of 16 and a thumb of 20 leaves 148. The result can be negative for
  // a short bar, which callers must handle.
  std::int64_t length = vertical_ != 0 ? std::int64_t{GetHeight()} - next_->GetHeight() - move_->GetHeight() -
                                             last_->GetHeight()
                                       : std::int64_t{GetWidth()} - next_->GetWidth() - move_->GetWidth() -
                                             last_->GetWidth();
  return static_cast<int>(Clamp64(length, INT32_MIN, INT32_MAX));
}

void uiScrollBar::Layout() {
  if (!HasParts()) return;
  const int track = TrackLength();
  const double ratio = range_ < 1 ? 0.0 : static_cast<double>(position_) / range_;
  // With a track of 148, position 25 of 100 gives offset 37, so after a 16-pixel back button the
  // thumb sits at 53. Fractions are dropped.
  const int offset = static_cast<int>(track * ratio);
  const bool vertical = vertical_ != 0;
  last_->MoveTo(0, 0);
  if (vertical) {
    move_->MoveTo(0, last_->GetHeight() + offset);
    next_->MoveTo(0, GetHeight() - next_->GetHeight());
  } else {
    move_->MoveTo(last_->GetWidth() + offset, 0);
    next_->MoveTo(GetWidth() - next_->GetWidth(), 0);
  }
  move_->Show(range_ > 0 && track > 0);
  if (back_ == nullptr) return;
  // Between the two buttons; a bar too short for any track shows no background, since a
  // size of 0 or less would keep its stale one.
  const int length = vertical ? GetHeight() - next_->GetHeight() - last_->GetHeight()
                              : GetWidth() - next_->GetWidth() - last_->GetWidth();
  back_->Show(length > 0);
  if (length <= 0) return;
  if (vertical) {
    back_->MoveTo(0, last_->GetHeight());
    back_->SetSize(back_->GetWidth(), length);
  } else {
    back_->MoveTo(last_->GetWidth(), 0);
    back_->SetSize(length, back_->GetHeight());
  }
  back_->SetFixedSize(true);
}

bool uiScrollBar::OnSizing(int* width, int* height) {
  // Until the parts exist there is no button to take the thickness from, so the requested size is
  // accepted as it is. Afterwards only the cross axis is overridden.
  if (!HasParts()) return true;
  if (vertical_ != 0) {
    if (width != nullptr) *width = last_->GetWidth();
  } else if (height != nullptr) {
    *height = last_->GetHeight();
  }
  return true;
}

void uiScrollBar::OnSize(int, int) { Layout(); }

// ---- input ----

void uiScrollBar::OnLButton(int x, int y, MouseState state) {
  if (state != MSTATE_DOWN || range_ < 1 || !HasParts()) return;
  const int at = vertical_ != 0 ? y : x;
  const int thumb = vertical_ != 0 ? move_->GetY() : move_->GetX();
  // The press is compared with the thumb's leading edge: with the thumb at 53 and page 10, a press
  // at 120 moves the position from 25 to 35.
  MoveBy(at < thumb ? -std::int64_t{page_} : at > thumb ? page_ : 0);
}

std::uint32_t uiScrollBar::OnChildDragging(GUI* child, platform::POINT* position) {
  if (child == nullptr || child != move_ || position == nullptr) return 0;
  const bool vertical = vertical_ != 0;
  const std::int64_t start = vertical ? GetAbsY() : GetAbsX();
  const std::int64_t back = vertical ? last_->GetHeight() : last_->GetWidth();
  const std::int64_t thumb = vertical ? move_->GetHeight() : move_->GetWidth();
  const std::int64_t next = vertical ? next_->GetHeight() : next_->GetWidth();
  const std::int64_t length = vertical ? GetHeight() : GetWidth();
  const std::int64_t lo = start + back;
  // In a bar too short for its parts the upper limit would fall below the lower one; raising it to
  // lo pins the thumb behind the back button.
  const std::int64_t hi = std::max(lo, start + length - next - thumb);
  int& along = vertical ? position->y : position->x;
  along = static_cast<int>(Clamp64(along, lo, hi));
  (vertical ? position->x : position->y) = vertical ? thumbX_ : thumbY_;
  const std::int64_t track = length - next - thumb - back;
  // A track without room leaves nothing to map the thumb onto.
  if (track < 1) return 0;
  const double fraction = static_cast<double>(along - back - start) / static_cast<double>(track);
  // For a bar at 300, 200 long, with buttons of 16 and a thumb of 20, the limits are 316 and 464.
  // A thumb at 390 is 74 of 148 along, so range 100 gives position 50.
  const auto moved = static_cast<std::int32_t>(Clamp64(static_cast<std::int64_t>(fraction * range_), 0, range_));
  // Small drags that map to the same position send nothing. Layout is not called, since it would
  // snap the thumb to the rounded position in the middle of a drag.
  if (moved != position_) {
    position_ = moved;
    NotifyPos();
  }
  return 0;
}

std::uint32_t uiScrollBar::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM, platform::LPARAM) {
  if (sender == nullptr) return 0;
  if (sender == move_ && code == GUIN_LBUTTON) {
    // Taken in absolute coordinates, as OnChildDragging works in them; it restores the cross-axis
    // value from here on each drag step.
    thumbX_ = move_->GetAbsX();
    thumbY_ = move_->GetAbsY();
  } else if (code == GUIN_CLICK && range_ > 0 && (sender == last_ || sender == next_)) {
    // The back button subtracts a step and the forward button adds one; MoveBy clamps the result
    // and notifies the owner.
    MoveBy(sender == last_ ? -std::int64_t{step_} : step_);
  }
  return 0;
}

/*
 * Shows a number of seconds as two child controls whose animation frame is the digit, with a tick
 * sound near the end. OnCreate has to make the digits before SetSeconds can show anything; until
 * then SetSeconds skips the missing ones.
 */
#include "game/countdown_clock.h"

#include <new>

#include "engine/animation.h"
#include "engine/resource_manager.h"

namespace {

constexpr char kDigitImage[] = "clocknumber";
// Seconds left at which every shown value ticks.
constexpr std::uint32_t kTickBelow = 5;

// A digit of the clock added at (x, 0); null when it cannot be made.
GUI* AddDigit(GUI* clock, const char* name, int x) {
  auto* digit = new (std::nothrow) GUI;
  if (digit == nullptr) return nullptr;
  // Until AddChild succeeds the digit has no parent to own it, so either failure deletes it here.
  if (!digit->CreateFromAnimation(name, kDigitImage, 0, 0, nullptr, 0) || !clock->AddChild(digit, x, 0)) {
    delete digit;
    return nullptr;
  }
  return digit;
}

}  // namespace

bool CountdownClock::OnCreate(int, int) {
  const Animation* image = GetAnimation(kDigitImage);
  if (image == nullptr) return false;
  const int width = image->GetWidth();
  tens_ = AddDigit(this, "数字左", 0);
  if (tens_ == nullptr) return false;
  ones_ = AddDigit(this, "数字右", width);
  if (ones_ == nullptr) return false;
  SetSize(width, image->GetHeight());
  return true;
}

void CountdownClock::SetSeconds(std::uint32_t seconds) {
  // For example, 107 is shown as 07: frame 0 on the left, frame 7 on the right.
  const std::uint32_t shown = seconds % 100;
  if (tens_ != nullptr) tens_->SetFrame(static_cast<int>(shown / 10), false, false);
  if (ones_ != nullptr) ones_->SetFrame(static_cast<int>(shown % 10), false, false);
  // This tests the shown value and plays on each call, even when the value has not changed.
  if (shown < kTickBelow) PlaySound("snd_clock", 100, 0, 1.0f, false);
}

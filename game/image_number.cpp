/*
 * Builds a number as a row or column of digit controls, recycled through one pool per style.
 * SetNumber first returns the digits on show to the pool, then formats the value and takes one
 * digit per character, while DigitCursor tracks where the next one goes and how large the control
 * must become. The template bodies live in this source file, so a style used elsewhere needs its
 * explicit instantiation at the end.
 */
#include "game/image_number.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

namespace {

// The running position along the row or column and the extent across it.
class DigitCursor {
 public:
  explicit DigitCursor(const DigitStyle& style) : style_(style) {}

  // Adds digit to number at the running position; false when number refuses it.
  bool Place(GUI* number, GUI* digit) {
    const int at = Clamp(position_);
    const bool added = style_.vertical ? number->AddChild(digit, 0, at) : number->AddChild(digit, at, 0);
    // A refused digit leaves the position and extent untouched, so the next one takes its place.
    if (!added) return false;
    const int along = style_.vertical ? digit->GetHeight() : digit->GetWidth();
    const int across = style_.vertical ? digit->GetWidth() : digit->GetHeight();
    // The gap follows the last digit too: three digits 10 wide with a gap of 1 end at 33, which
    // becomes the width.
    position_ += static_cast<std::int64_t>(along) + style_.gap;
    extent_ = std::max(extent_, across);
    return true;
  }
  int Width() const { return style_.vertical ? extent_ : Clamp(position_); }
  int Height() const { return style_.vertical ? Clamp(position_) : extent_; }

 private:
  static int Clamp(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
  }

  // Only a reference is kept, so the style must outlive the cursor.
  const DigitStyle& style_;
  std::int64_t position_ = 0;
  int extent_ = 0;
};

}  // namespace

// The image matters only when a new digit is made. Pooled digits keep the image they were created
// with, so one pool must serve a single image.
GUI* DigitPool::Acquire(const char* image) {
  if (!digits_.empty()) {
    GUI* digit = digits_.front();
    digits_.pop_front();
    return digit;
  }
  auto* digit = new (std::nothrow) GUI;
  if (digit == nullptr) return nullptr;
  if (!digit->CreateFromAnimation("游戏数字", image, 0, 0, nullptr, 0)) {
    delete digit;
    return nullptr;
  }
  return digit;
}

void DigitPool::TakeChildren(GUI* number) {
  // The digits are recorded before the detaching, after which number no longer leads to them.
  for (std::uint32_t i = 0; i < number->GetChildCount(); ++i) digits_.push_back(number->GetChild(i));
  number->RemoveAllChildren(false);
}

void DigitPool::Release(GUI* digit) { digits_.push_back(digit); }

void DigitPool::Free() {
  // The swap leaves the member empty before the first digit is deleted.
  std::deque<GUI*> digits;
  digits.swap(digits_);
  for (GUI* digit : digits) delete digit;
}

// Never destroyed: the pooled digits live as long as the process unless freed.
template <const DigitStyle& Style>
DigitPool& ImageNumber<Style>::Pool() {
  static DigitPool* pool = new DigitPool;
  return *pool;
}

template <const DigitStyle& Style>
GUI* ImageNumber<Style>::AcquireDigit() {
  return Pool().Acquire(Style.image);
}

template <const DigitStyle& Style>
void ImageNumber<Style>::FreeDigitPool() {
  Pool().Free();
}

template <const DigitStyle& Style>
std::size_t ImageNumber<Style>::GetPoolSize() {
  return Pool().Size();
}

template <const DigitStyle& Style>
std::uint32_t ImageNumber<Style>::SetNumber(std::uint32_t value) {
  Show(value != 0);
  const std::uint32_t previous = value_;
  value_ = value;
  platform::RECT area;
  Invalidate(&area, nullptr, true);
  Pool().TakeChildren(this);

  // The largest value, 4294967295, needs ten characters and the terminator.
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%u", value);
  DigitCursor cursor(Style);
  for (int i = 0; i < length; ++i) {
    // With leastFirst, 305 is placed as 5, 0, 3.
    const char c = text[Style.leastFirst ? length - 1 - i : i];
    GUI* digit = AcquireDigit();
    if (digit == nullptr) continue;
    digit->SetFrame(c - '0', false, false);
    if (!cursor.Place(this, digit)) Pool().Release(digit);
  }
  SetSize(cursor.Width(), cursor.Height());
  // The first call covered the old size; this one covers the new.
  Invalidate(&area, nullptr, true);
  return previous;
}

template class ImageNumber<kButtonNumberStyle>;
template class ImageNumber<kGameNumberStyle>;
template class ImageNumber<kNumber3Style>;
template class ImageNumber<kNumber2Style>;
template class ImageNumber<kBetNumberStyle>;

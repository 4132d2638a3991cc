// Numbers shown with digit pictures instead of font text: one child control per decimal
// digit, showing frame d of the class's digit image for the digit d. The five classes differ
// only in image, direction, order and gap. Digits a number stops showing wait in a pool of
// their class, so a number set again reuses them instead of loading its image again.
#pragma once
#include <cstdint>
#include <deque>

#include "ui/gui/gui.h"

// How one class of number lays out its digits.
struct DigitStyle {
  const char* image;  // the digit animation; frame d is the digit d
  bool vertical;      // a column from the top; else a row from the left
  bool leastFirst;    // the least significant digit is placed first
  int gap;            // pixels after every digit, the last one included
};

// Detached digit controls of one class, first in first out.
class DigitPool {
 public:
  // The front digit, else a new one made from the image; null when none can be made.
  GUI* Acquire(const char* image);
  // Appends every child of number, in child order, then detaches them all without deleting.
  void TakeChildren(GUI* number);
  void Release(GUI* digit);
  // Deletes every pooled digit.
  void Free();
  std::size_t Size() const { return digits_.size(); }

 private:
  std::deque<GUI*> digits_;
};

template <const DigitStyle& Style>
class ImageNumber : public GUI {
 public:
  ImageNumber() = default;
  // slot 1: the digits shown go with the control as any children.
  ~ImageNumber() override = default;

  // Shows the value (hidden when 0, yet laid out) and sizes the control to its digits.
  // Answers the value shown before.
  std::uint32_t SetNumber(std::uint32_t value);
  std::uint32_t GetNumber() const { return value_; }

  // Deletes the class's pooled digits.
  static void FreeDigitPool();
  static std::size_t GetPoolSize();

 private:
  static DigitPool& Pool();
  static GUI* AcquireDigit();

  std::uint32_t value_ = 0;
};

inline constexpr DigitStyle kButtonNumberStyle = {"buttonnumber", false, false, 0};
inline constexpr DigitStyle kGameNumberStyle = {"gamenumber", false, false, 1};
inline constexpr DigitStyle kNumber3Style = {"number3", true, false, 1};
inline constexpr DigitStyle kNumber2Style = {"number2", true, true, 1};
// The same image as GameNumber, but a pool of its own.
inline constexpr DigitStyle kBetNumberStyle = {"gamenumber", false, false, 0};

extern template class ImageNumber<kButtonNumberStyle>;
extern template class ImageNumber<kGameNumberStyle>;
extern template class ImageNumber<kNumber3Style>;
extern template class ImageNumber<kNumber2Style>;
extern template class ImageNumber<kBetNumberStyle>;

// The amount printed on a raise button.
class ButtonNumber final : public ImageNumber<kButtonNumberStyle> {};
// The chip totals of view seats 0 and 2.
class GameNumber final : public ImageNumber<kGameNumberStyle> {};
// The chip total of view seat 1, most significant digit on top.
class Number3 final : public ImageNumber<kNumber3Style> {};
// The chip total of view seat 3, least significant digit on top.
class Number2 final : public ImageNumber<kNumber2Style> {};
// A table bet.
class BetNumber final : public ImageNumber<kBetNumberStyle> {};

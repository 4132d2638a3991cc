// One rolling digit of the pot counter. A strip of 13-pixel digit cells (0 at the bottom, up
// to 9, then one more 0) slides behind a one-cell window; a new digit rolls the strip down
// only, so digits pass upward like a mechanical counter, and a roll past 9 goes on through
// the upper 0 and continues from the lower one.
#pragma once
#include <cstdint>
#include <deque>

#include "ui/gui/gui.h"

// A later leg of a roll: the strip is put at the jump point, then moves to the target.
struct RollMove {
  std::int32_t jumpX;
  std::int32_t jumpY;
  std::int32_t targetX;
  std::int32_t targetY;
  std::int32_t steps;
};

class ScrollNumber : public GUI {
 public:
  static constexpr int kCellHeight = 13;

  ScrollNumber() = default;
  // slot 1
  ~ScrollNumber() override = default;

  // slot 4: the strip from the whole texture "ScrollNumber", at digit 0, without input.
  bool OnCreate(int width, int height) override;
  // slot 7: redrawn every frame, itself and its strip cut to its own rectangle; answers false
  // so that the strip is not drawn twice.
  bool OnDraw(int x, int y, int width, int height) override;
  // slot 35: the strip's path end starts the queued leg of a roll. Answers 0.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // Shows value mod 10 at once, ending any roll; answers the digit shown before.
  std::uint32_t SetDigit(std::uint32_t value);
  // Rolls to value mod 10 (a full turn for the same digit); answers the digit the roll
  // starts from, 0 when a roll under way was cut short.
  std::uint32_t RollTo(std::uint32_t value);

  std::uint32_t GetDigit() const { return digit_; }
  GUI* GetStrip() const { return strip_; }
  std::size_t GetQueuedMoves() const { return queue_.size(); }

 private:
  // The strip's y that shows cell (0 the lower 0, 10 the upper one).
  int CellY(std::uint32_t cell) const;

  GUI* strip_ = nullptr;
  std::uint32_t digit_ = 0;
  std::deque<RollMove> queue_;
};

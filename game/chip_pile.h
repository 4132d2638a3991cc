// The chips one view seat bet in the running betting round, beside its hand.
#pragma once
#include <cstdint>

#include "ui/gui/gui.h"

class ChipPot;

class ChipPile : public GUI {
 public:
  ChipPile();

  // Each rebuilds the chips for the new amount; AddAmount wraps at 32 bits.
  void SetAmount(std::uint32_t amount);
  void AddAmount(std::uint32_t amount);
  std::uint32_t GetAmount() const { return amount_; }
  // Amount 0; the chips are deleted after the current update, none is recycled.
  void Clear();
  // Every chip glides into the part of the pot that faces the pile's seat and stays there;
  // amount 0 and the pile goes beneath the other controls of its parent.
  void MoveAllToPot(ChipPot* pot);

  // View seats 0 to 3; other values are ignored.
  void SetSeat(std::uint8_t seat);
  std::uint8_t GetSeat() const { return seat_; }

  // A chip from the pile's pool, else a new one; null when none can be had.
  static GUI* AcquireChip();

  // Chips lie at least this far below the pile's top.
  static constexpr int kTopMargin = 20;

  // ---- slots ----
  // slot 1
  ~ChipPile() override;
  // slot 35: a chip of this pile whose path ended is hidden and leaves the pile; answers 0.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  std::uint32_t amount_ = 0;
  std::uint8_t seat_ = 0;
};

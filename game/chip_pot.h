// The pot in the middle of the table: its chips, and how much of it each view seat put in.
#pragma once
#include <cstdint>

#include "ui/gui/gui.h"

class ChipPile;

inline constexpr int kChipSeatCount = 4;

class ChipPot : public GUI {
 public:
  ChipPot();

  // Seats of 4 or more are ignored; GetShare answers 0 for them.
  void SetShare(std::uint32_t amount, std::uint8_t seat);
  // Wraps at 32 bits.
  void AddShare(std::uint32_t amount, std::uint8_t seat);
  std::uint32_t GetShare(std::uint8_t seat) const;

  // Rebuilds the pot's chips for amount, scattered over the whole pot.
  void SetChips(std::uint32_t amount);
  // Draws the chips by denomination, the largest on top; each denomination keeps its order.
  void Restack();
  // Every chip glides to a random place in the pile, which hides it on arrival.
  void MoveChipsToPile(ChipPile* pile);

  // A chip from the pot's pool, else a new one; null when none can be had.
  static GUI* AcquireChip();

  // ---- slots ----
  // slot 1
  ~ChipPot() override;
  // slot 11: the chips keep their place relative to the pot's centre; the base is not called.
  void OnSize(int width, int height) override;

 private:
  std::uint32_t shares_[kChipSeatCount] = {};
  std::int32_t lastWidth_ = 0;
  std::int32_t lastHeight_ = 0;
};

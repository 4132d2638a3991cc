/*
 * Keeps the seats' shares and the pot's chip sprites, which are independent of each other.
 * SetChips draws the amount it is given without reading a share, and MoveChipsToPile leaves the
 * shares as they are, so the two agree only if the caller updates both. Creating, placing and
 * recycling the sprites is left to the chip pool code.
 */
#include "game/chip_pot.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "game/chip_breakdown.h"
#include "game/chip_pile.h"
#include "game/chip_pool.h"

namespace {

int ClampToInt(std::int64_t v) {
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

}  // namespace

// The pool is a program-wide list that starts empty; it is left alone here, since chips that
// an earlier table pooled are only ever released by FreeChipPools.
ChipPot::ChipPot() = default;

ChipPot::~ChipPot() = default;

void ChipPot::SetShare(std::uint32_t amount, std::uint8_t seat) {
  if (seat < kChipSeatCount) shares_[seat] = amount;
}

void ChipPot::AddShare(std::uint32_t amount, std::uint8_t seat) {
  if (seat < kChipSeatCount) shares_[seat] += amount;
}

std::uint32_t ChipPot::GetShare(std::uint8_t seat) const { return seat < kChipSeatCount ? shares_[seat] : 0; }

void ChipPot::SetChips(std::uint32_t amount) { PotChipPool().Rebuild(this, amount, 0); }

void ChipPot::Restack() {
  // BringToFront reorders the children, so the passes below walk a copy in the old order.
  std::vector<GUI*> chips;
  chips.reserve(GetChildCount());
  for (std::uint32_t i = 0; i < GetChildCount(); ++i) chips.push_back(GetChild(i));
  // Each pass lifts one denomination above those before it: frames 2, 0, 2, 1 become 0, 1, 2, 2,
  // the two 2s in their old order.
  for (int denom = 0; denom < kChipDenomCount; ++denom) {
    for (GUI* chip : chips) {
      if (chip->GetFrame() == denom) chip->BringToFront();
    }
  }
}

void ChipPot::MoveChipsToPile(ChipPile* pile) {
  if (pile == nullptr) return;
  SendChips(this, pile, {0, pile->GetWidth(), 0, pile->GetHeight()}, PileChipPool());
  platform::RECT area;
  Invalidate(&area, nullptr, true);
  SendToBack();
}

GUI* ChipPot::AcquireChip() { return PotChipPool().Acquire(); }

void ChipPot::OnSize(int width, int height) {
  if (width != lastWidth_ || height != lastHeight_) {
    // Half the change in size keeps the centre fixed: growing from 200 to 300 wide shifts the
    // chips 50 to the right. The subtraction is done in 64 bits so that it cannot overflow.
    std::int64_t dx = (static_cast<std::int64_t>(width) - lastWidth_) / 2;
    std::int64_t dy = (static_cast<std::int64_t>(height) - lastHeight_) / 2;
    for (std::uint32_t i = 0; i < GetChildCount(); ++i) {
      GUI* chip = GetChild(i);
      chip->MoveTo(ClampToInt(chip->GetX() + dx), ClampToInt(chip->GetY() + dy));
    }
  }
  lastWidth_ = width;
  lastHeight_ = height;
}

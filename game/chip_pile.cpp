#include "game/chip_pile.h"

#include <cstdint>

#include "game/chip_pool.h"
#include "game/chip_pot.h"
#include "ui/gui/gui_input.h"

namespace {

// Where a pile's chips land in a pot of width w and height h, by the pile's view seat: the
// part of the pot that faces the seat.
ChipRegion PotRegionFacing(std::uint8_t seat, int w, int h) {
  auto part = [](int size, int sixths) { return static_cast<int>(static_cast<std::int64_t>(size) * sixths / 6); };
  switch (seat) {
    case 1:  // left
      return {0, w / 2, part(h, 1), part(h, 5)};
    case 2:  // top
      return {part(w, 1), part(w, 5), 0, h / 2};
    case 3:  // right
      return {w / 2, w, part(h, 1), part(h, 5)};
    default:  // bottom
      return {part(w, 1), part(w, 5), h / 2, h};
  }
}

}  // namespace

// The pool is a program-wide list that starts empty; it is left alone here, since chips that
// an earlier table pooled are only ever released by FreeChipPools.
ChipPile::ChipPile() = default;

ChipPile::~ChipPile() = default;

void ChipPile::SetAmount(std::uint32_t amount) {
  amount_ = amount;
  PileChipPool().Rebuild(this, amount_, kTopMargin);
}

void ChipPile::AddAmount(std::uint32_t amount) { SetAmount(amount_ + amount); }

void ChipPile::Clear() {
  amount_ = 0;
  RemoveAllChildren(true);
}

void ChipPile::MoveAllToPot(ChipPot* pot) {
  if (pot == nullptr) return;
  SendChips(this, pot, PotRegionFacing(seat_, pot->GetWidth(), pot->GetHeight()), PotChipPool());
  amount_ = 0;
  platform::RECT area;
  Invalidate(&area, nullptr, true);
  SendToBack();
}

void ChipPile::SetSeat(std::uint8_t seat) {
  if (seat < kChipSeatCount) seat_ = seat;
}

GUI* ChipPile::AcquireChip() { return PileChipPool().Acquire(); }

// A chip that flew here from the pot has done its work: it is hidden and recycled through the
// pile's pool rather than left detached.
std::uint32_t ChipPile::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM, platform::LPARAM) {
  if (code != GUIN_PATHEND || !HasChild(sender, false)) return 0;
  sender->Show(false);
  RemoveChild(sender, false);
  PileChipPool().Put(sender);
  return 0;
}

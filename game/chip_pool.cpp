/*
 * Lays amounts out as chip sprites and sends the sprites between controls, recycling them through
 * two free lists. Rebuild empties a control into its pool before drawing chips back out, so old
 * sprites serve the new amount. SendChips bypasses the lists: the sprites change parent, and only
 * a refused one is pooled. A chip must be detached from its control before Put, since the list
 * then owns it and Free deletes it.
 */
#include "game/chip_pool.h"

#include <new>
#include <vector>

#include "engine/runtime.h"
#include "game/chip_breakdown.h"
#include "ui/gui/gui.h"

namespace {

// The chips of control in drawing order, taken out of it without deletion.
std::vector<GUI*> TakeChips(GUI* control) {
  // The children are copied out first because detaching them empties the list that GetChild reads.
  std::vector<GUI*> chips;
  chips.reserve(control->GetChildCount());
  for (std::uint32_t i = 0; i < control->GetChildCount(); ++i) chips.push_back(control->GetChild(i));
  control->RemoveAllChildren(false);
  return chips;
}

// A place from lo to hi; a range narrower than the chip (hi below lo) gives lo, so that the
// chip stays at the region's near edge rather than before it.
int PlaceWithin(int lo, int hi) { return RandomInt(lo, hi < lo ? lo : hi); }

void InvalidateArea(GUI* control) {
  platform::RECT area;
  control->Invalidate(&area, nullptr, true);
}

}  // namespace

GUI* CreateChipSprite() {
  GUI* chip = new (std::nothrow) GUI;
  if (chip == nullptr) return nullptr;
  if (!chip->CreateFromAnimation(kChipSpriteName, kChipAnimation, 0, 0, nullptr, 0)) {
    delete chip;
    return nullptr;
  }
  return chip;
}

void ChipPool::Put(GUI* chip) {
  if (chip == nullptr) return;
  chip->ClearPath();
  chips_.push_back(chip);
}

GUI* ChipPool::Take() {
  if (chips_.empty()) return nullptr;
  GUI* chip = chips_.front();
  chips_.pop_front();
  return chip;
}

GUI* ChipPool::Acquire() {
  GUI* chip = Take();
  return chip != nullptr ? chip : CreateChipSprite();
}

void ChipPool::Free() {
  for (GUI* chip : chips_) delete chip;
  chips_.clear();
}

void ChipPool::Rebuild(GUI* control, std::uint32_t amount, int top) {
  InvalidateArea(control);
  for (GUI* chip : TakeChips(control)) Put(chip);
  std::uint32_t counts[kChipDenomCount];
  ChipBreakdown(amount, counts);
  for (int i = 0; i < kChipDenomCount; ++i) {
    // An amount of 160 gives one chip each of frames 2, 3 and 4 (10, 50 and 100), added in that
    // order.
    for (std::uint32_t n = 0; n < counts[i]; ++n) {
      GUI* chip = Acquire();
      // A chip that cannot be made is left out of the picture; the remaining ones are still tried.
      if (chip == nullptr) continue;
      chip->Show(true);
      chip->SetFrame(i, true, false);
      int y = PlaceWithin(top, control->GetHeight() - chip->GetHeight());
      int x = PlaceWithin(0, control->GetWidth() - chip->GetWidth());
      if (!control->AddChild(chip, x, y)) Put(chip);
    }
  }
  InvalidateArea(control);
}

ChipPool& PotChipPool() {
  // The list holds plain pointers, so its chips are deleted by Free and not by the pool's own
  // destruction.
  static ChipPool pool;
  return pool;
}

ChipPool& PileChipPool() {
  static ChipPool pool;
  return pool;
}

void FreeChipPools() {
  PotChipPool().Free();
  PileChipPool().Free();
}

void SendChips(GUI* from, GUI* to, const ChipRegion& region, ChipPool& pool) {
  std::vector<platform::POINT> places;
  places.reserve(from->GetChildCount());
  // Screen places are read while the chips still lie in from. TakeChips walks the children in the
  // same order, so places[i] belongs to chips[i].
  for (std::uint32_t i = 0; i < from->GetChildCount(); ++i) places.push_back(from->GetChild(i)->GetAbsPos());
  std::vector<GUI*> chips = TakeChips(from);
  for (std::size_t i = 0; i < chips.size(); ++i) {
    GUI* chip = chips[i];
    int x = PlaceWithin(region.x0, region.x1 - chip->GetWidth());
    int y = PlaceWithin(region.y0, region.y1 - chip->GetHeight());
    // The position 0, 0 is only provisional: MoveToAbs puts the chip back where it was on the
    // screen, and the glide starts from there.
    if (!to->AddChild(chip, 0, 0)) {
      pool.Put(chip);
      continue;
    }
    chip->MoveToAbs(places[i].x, places[i].y);
    chip->MoveDecelerate(x, y, kChipFlightSteps, false);
  }
}

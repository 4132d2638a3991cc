// Chip sprites and the two free lists that recycle them, with the two things piles and the pot
// do alike: laying an amount out as chips and sending chips to another control.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>

class GUI;

// The sprite name and the animation whose frames are the denominations.
inline constexpr const char* kChipSpriteName = "筹码";
inline constexpr const char* kChipAnimation = "game_ante";
// Chips that fly take this many updates to arrive.
inline constexpr int kChipFlightSteps = 30;

// A new chip sprite showing all frames of the chip animation at their own size; null when it
// cannot be made.
GUI* CreateChipSprite();

// A free list of detached chip sprites.
class ChipPool {
 public:
  ChipPool() = default;
  ChipPool(const ChipPool&) = delete;
  ChipPool& operator=(const ChipPool&) = delete;

  // Appends a chip that lies in no control; a path it was still following is dropped.
  void Put(GUI* chip);
  // The front chip, taken out of the list; null when the list is empty.
  GUI* Take();
  // Take, else a new chip sprite.
  GUI* Acquire();
  // Deletes every chip held.
  void Free();
  std::size_t Size() const { return chips_.size(); }

  // Rebuilds control's chips for amount: its old chips come back here first, then each chip
  // is shown with its denomination's frame at a random place, smaller denominations first so
  // that they lie underneath, no higher than top.
  void Rebuild(GUI* control, std::uint32_t amount, int top);

 private:
  std::list<GUI*> chips_;
};

ChipPool& PotChipPool();
ChipPool& PileChipPool();
// Deletes every chip sprite held by either pool.
void FreeChipPools();

// A target range in the receiving control: x from x0 to x1 less the chip width, y likewise.
struct ChipRegion {
  int x0, x1, y0, y1;
};

// Moves every chip of from into to: each keeps its place on the screen and glides from there
// to a random point of region (x drawn before y). A chip that to refuses goes into pool.
void SendChips(GUI* from, GUI* to, const ChipRegion& region, ChipPool& pool);

// The two-digit turn clock beside the seat whose turn it is. Its own rectangle is one digit
// cell: the ones digit lies to the right of it, and the table positions it by that width.
#pragma once
#include <cstdint>

#include "ui/gui/gui.h"

class CountdownClock : public GUI {
 public:
  CountdownClock() = default;
  // slot 1
  ~CountdownClock() override = default;

  // slot 4: both digits from "clocknumber"; false when it is missing or a digit cannot be made.
  bool OnCreate(int width, int height) override;

  // Shows the seconds modulo 100 and ticks "snd_clock" for 4 down to 0.
  void SetSeconds(std::uint32_t seconds);
  // The view seat it stands by; 4 or more is none.
  void SetSeat(std::uint8_t seat) { seat_ = seat; }
  std::uint8_t GetSeat() const { return seat_; }

 private:
  GUI* tens_ = nullptr;
  GUI* ones_ = nullptr;
  std::uint8_t seat_ = 4;
};

// How a computer player at the local table bets: by the worth of its own cards (hole card
// included), with a little chance from the table's random source.
#pragma once
#include <random>

#include "tools/room_server/show_hand_game.h"

namespace show_hand {

struct Choice {
  Action action = kGiveUp;
  int level = 0;
};

// An action the game allows the seat now.
Choice ChooseAction(const Game& game, int seat, std::mt19937_64& random);

}  // namespace show_hand

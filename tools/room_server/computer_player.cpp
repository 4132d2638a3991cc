#include "tools/room_server/computer_player.h"

namespace show_hand {

namespace {

// 0 for a weak hand up to 3 for a strong one.
int Strength(const std::vector<Card>& cards) {
  HandValue value = RankHand(cards);
  if (value.category >= Category::kTwoPairs) return 3;
  if (value.category == Category::kOnePair) return value.values[0] >= 10 ? 2 : 1;
  return value.values[0] >= 13 ? 1 : 0;
}

}  // namespace

Choice ChooseAction(const Game& game, int seat, std::mt19937_64& random) {
  std::uint32_t allowed = game.AllowedActions(seat);
  int strength = Strength(game.CardsOf(seat));
  int roll = static_cast<int>(random() % 100);
  if ((allowed & kCanFollow) == 0) {  // facing an all-in: all in or give up
    bool call = (allowed & kCanAllIn) != 0 && (strength >= 2 || roll < 15);
    return {call ? kAllIn : kGiveUp, 0};
  }
  bool free = game.ToFollow(seat) == 0;
  if (strength == 0 && !free && roll < 35) return {kGiveUp, 0};
  if ((allowed & kCanRaise) != 0 && roll < 15 + 20 * strength) return {kRaise, static_cast<int>(random() % 3)};
  if (strength == 3 && roll >= 90 && (allowed & kCanAllIn) != 0) return {kAllIn, 0};
  return {kFollow, 0};
}

}  // namespace show_hand

// The local room server's show-hand game driven by any sequence of actions, in turn or not:
// it never deals a card twice, every game ends within its bound of actions, and a finished
// game's scores add up to nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>

#include "tools/room_server/show_hand_game.h"

using namespace show_hand;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::array<std::optional<std::int64_t>, kSeats> chips;
  for (int s = 0; s < kSeats; ++s) {
    if (data[0] & (1 << s)) chips[s] = 100 + 50 * ((data[1] >> (2 * s)) & 3);
  }
  Game game(GameRules{});
  if (!game.Start(chips, data[0] * 256u + data[1])) return 0;
  int accepted = 0;
  for (std::size_t i = 2; i < size && game.running(); ++i) {
    int seat = data[i] & 3;
    auto action = static_cast<Action>((data[i] >> 2) % 5);
    int level = (data[i] >> 5) % 4;
    if (data[i] == 0xFF) {
      game.ActOnTimeOut();
    } else if (data[i] == 0xFE) {
      game.Leave(seat);
    } else if (game.Act(seat, action, level)) {
      ++accepted;
    }
    game.TakeOutbox();
    // Each round allows at most four raises and a reply from each seat per raise.
    if (accepted > 4 * 4 * 5 * 2) std::abort();
  }
  std::set<Card> seen;
  std::size_t dealt = 0;
  for (int s = 0; s < kSeats; ++s) {
    seen.insert(game.CardsOf(s).begin(), game.CardsOf(s).end());
    dealt += game.CardsOf(s).size();
  }
  if (seen.size() != dealt || seen.count(0) != 0) std::abort();
  if (!game.running()) {
    std::int64_t sum = 0;
    for (std::int64_t score : game.settlement()->scores) sum += score;
    if (sum != 0) std::abort();
  }
  return 0;
}

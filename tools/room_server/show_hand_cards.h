// Cards of the show-hand table as the wire carries them (1 to 52: suit = (c - 1) / 13,
// rank = c - 13 * suit, A = 1 .. K = 13; suits diamond, club, heart, spade from 0), a deck
// shuffled from a seed, and the ranking of hands of one to five cards.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace show_hand {

using Card = std::uint8_t;

inline int SuitOf(Card c) { return (c - 1) / 13; }
// 2 .. 14, the ace highest.
inline int ValueOf(Card c) {
  int rank = c - 13 * SuitOf(c);
  return rank == 1 ? 14 : rank;
}

class Deck {
 public:
  // The 52 cards in an order that only the seed decides (the same on every machine).
  explicit Deck(std::uint64_t seed);
  // The next card; 0 once the deck is used up.
  Card Draw();
  std::size_t left() const { return cards_.size() - next_; }

 private:
  std::vector<Card> cards_;
  std::size_t next_ = 0;
};

enum class Category { kHighCard, kOnePair, kTwoPairs, kThreeOfAKind, kStraight, kFlush, kFullHouse, kFourOfAKind,
                      kStraightFlush };

// A hand's worth: category, then the values that decide within it (most significant group
// first), then the suit of the highest card of the leading group, so two hands of distinct
// cards never tie. Straights and flushes need five cards.
struct HandValue {
  Category category = Category::kHighCard;
  std::array<int, 5> values{};
  int suit = 0;
  auto operator<=>(const HandValue&) const = default;
};

HandValue RankHand(const std::vector<Card>& cards);

}  // namespace show_hand

/*
 * Deals cards in an order fixed by the seed and turns a hand into a HandValue that compares by
 * worth. RankHand first groups cards of equal value and takes a category from the groups, then
 * lets a straight or flush replace a lower one. The game ranks both full hands and the cards
 * showing this way, so hands of fewer than five cards must work too.
 */
#include "tools/room_server/show_hand_cards.h"

#include <algorithm>
#include <map>
#include <random>

namespace show_hand {

Deck::Deck(std::uint64_t seed) {
  for (Card c = 1; c <= 52; ++c) cards_.push_back(c);
  // Fisher-Yates with our own draw, since the standard distributions differ between libraries.
  std::mt19937_64 random(seed);
  for (std::size_t i = cards_.size() - 1; i > 0; --i) {
    std::size_t j = static_cast<std::size_t>(random() % (i + 1));
    std::swap(cards_[i], cards_[j]);
  }
}

Card Deck::Draw() { return next_ < cards_.size() ? cards_[next_++] : 0; }

namespace {

struct Group {
  int count;
  int value;
  int suit;  // the highest suit among the group's cards
};

// Groups of equal value, largest group first, then highest value.
std::vector<Group> GroupsOf(const std::vector<Card>& cards) {
  std::map<int, Group> byValue;
  for (Card c : cards) {
    Group& g = byValue.try_emplace(ValueOf(c), Group{0, ValueOf(c), 0}).first->second;
    ++g.count;
    g.suit = std::max(g.suit, SuitOf(c));
  }
  std::vector<Group> groups;
  for (const auto& [value, group] : byValue) groups.push_back(group);
  // K 9 9 5 5 becomes 9, 5, K, so the pairs are compared before the odd card.
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    return a.count != b.count ? a.count > b.count : a.value > b.value;
  });
  return groups;
}

// The top value of a five-card straight, 0 when there is none (A-2-3-4-5 counts, as 5).
int StraightTop(const std::vector<Group>& groups) {
  if (groups.size() != 5) return 0;
  std::vector<int> values;
  for (const Group& g : groups) values.push_back(g.value);  // descending
  if (values == std::vector<int>{14, 5, 4, 3, 2}) return 5;
  // Five different values that span 4 must be consecutive: 14 - 10 is 4, so 10-J-Q-K-A returns 14.
  return values.front() - values.back() == 4 ? values.front() : 0;
}

// Needs at least one group. The sizes of the two largest groups settle the category.
Category GroupCategory(const std::vector<Group>& groups) {
  int first = groups[0].count;
  int second = groups.size() > 1 ? groups[1].count : 0;
  if (first == 4) return Category::kFourOfAKind;
  if (first == 3) return second == 2 ? Category::kFullHouse : Category::kThreeOfAKind;
  if (first == 2) return second == 2 ? Category::kTwoPairs : Category::kOnePair;
  return Category::kHighCard;
}

}  // namespace

HandValue RankHand(const std::vector<Card>& cards) {
  HandValue value;
  if (cards.empty()) return value;
  std::vector<Group> groups = GroupsOf(cards);
  for (std::size_t i = 0; i < groups.size() && i < 5; ++i) value.values[i] = groups[i].value;
  value.suit = groups[0].suit;
  value.category = GroupCategory(groups);
  bool flush = cards.size() == 5 && std::all_of(cards.begin(), cards.end(),
                                                [&](Card c) { return SuitOf(c) == SuitOf(cards[0]); });
  int top = StraightTop(groups);
  if (top != 0) {
    // A-2-3-4-5 arrives as 14, 5, 4, 3, 2 and becomes 5, 4, 3, 2, 1, so it ranks below 2-3-4-5-6.
    // The suit is then taken from the five instead of the ace.
    value.values = {top, top - 1, top - 2, top - 3, top - 4};
    for (Card c : cards) {
      if (ValueOf(c) == top) value.suit = SuitOf(c);
    }
  }
  if (flush && top != 0) {
    value.category = Category::kStraightFlush;
  } else if (flush && value.category < Category::kFlush) {
    value.category = Category::kFlush;
  } else if (top != 0 && value.category < Category::kStraight) {
    value.category = Category::kStraight;
  }
  return value;
}

}  // namespace show_hand

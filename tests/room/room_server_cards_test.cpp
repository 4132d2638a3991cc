// The local room server's deck and the ranking of show-hand hands.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/room_server/show_hand_cards.h"

namespace {

using show_hand::Card;
using show_hand::Category;
using show_hand::RankHand;

// "AS KH 10D 2C": rank then suit letter (D, C, H, S).
std::vector<Card> Cards(const std::string& text) {
  // Splits the text at single spaces. The last character of a word is the suit and what stands
  // before it is the rank, so "10D" gives rank "10" and suit 'D'.
  std::vector<Card> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    // The last word has no space after it, so it ends at the text's end; pos then becomes size + 1
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    std::string rank = word.substr(0, word.size() - 1);
    // The position in "DCHS" is the suit number, 0 to 3. With the ace as 1, "10D" becomes 0 * 13 +
    // 10 = 10, "AS" becomes 3 * 13 + 1 = 40 and "KS" becomes 52.
    int suit = std::string("DCHS").find(word.back());
    int value = rank == "A" ? 1 : rank == "J" ? 11 : rank == "Q" ? 12 : rank == "K" ? 13 : std::stoi(rank);
    out.push_back(static_cast<Card>(suit * 13 + value));
  }
  return out;
}

// Decks a and b share a seed and must deal the same order; c has another seed and must differ.
TEST(RoomServerDeck, HoldsEveryCardOnceInAnOrderTheSeedDecides) {
  show_hand::Deck a(42), b(42), c(43);
  std::vector<Card> first, second, third;
  for (int i = 0; i < 52; ++i) {
    first.push_back(a.Draw());
    second.push_back(b.Draw());
    third.push_back(c.Draw());
  }
  // 52 different values with lowest 1 and highest 52 can only be the numbers 1 to 52, each once.
  EXPECT_EQ(std::set<Card>(first.begin(), first.end()).size(), 52u);
  EXPECT_EQ(*std::min_element(first.begin(), first.end()), 1);
  EXPECT_EQ(*std::max_element(first.begin(), first.end()), 52);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);
  // Cards start at 1, so 0 is free to mean that nothing was drawn.
  EXPECT_EQ(a.Draw(), 0) << "an empty deck gives no card";
}

// A card's number is suit * 13 + value with the ace stored as 1, yet ValueOf returns 14 for it. So
// 14 is suit 1 with value 14, and 41 is 3 * 13 + 2.
TEST(RoomServerDeck, WireCardsNameSuitAndValue) {
  struct Case {
    Card card;
    int suit, value;
  } cases[] = {{1, 0, 14}, {13, 0, 13}, {14, 1, 14}, {26, 1, 13}, {27, 2, 14}, {40, 3, 14}, {52, 3, 13}, {41, 3, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(show_hand::SuitOf(c.card), c.suit) << int(c.card);
    EXPECT_EQ(show_hand::ValueOf(c.card), c.value) << int(c.card);
  }
}

// The ace may stand below the 2 or above the king, but Q K A 2 3 does not wrap round. Four suited
// cards in sequence stay a high card, because a straight or flush takes five; pairs and triples
// count in shorter hands too.
TEST(RoomServerRanking, NamesEachCategory) {
  struct Case {
    const char* hand;
    Category category;
  } cases[] = {
      {"9S 10S JS QS KS", Category::kStraightFlush},
      {"AH 2H 3H 4H 5H", Category::kStraightFlush},
      {"7D 7C 7H 7S 2C", Category::kFourOfAKind},
      {"7D 7C 7H 2S 2C", Category::kFullHouse},
      {"2D 9D JD QD KD", Category::kFlush},
      {"10D JC QH KS AC", Category::kStraight},
      {"AD 2C 3H 4S 5C", Category::kStraight},
      {"QD KC AH 2S 3C", Category::kHighCard},
      {"7D 7C 7H 2S 3C", Category::kThreeOfAKind},
      {"7D 7C 2H 2S 3C", Category::kTwoPairs},
      {"7D 7C 2H 4S 3C", Category::kOnePair},
      {"7D 9C 2H 4S 3C", Category::kHighCard},
      {"7D 7C", Category::kOnePair},
      {"7D 8D 9D 10D", Category::kHighCard},
      {"KD KC KH", Category::kThreeOfAKind},
  };
  for (const Case& c : cases) EXPECT_EQ(RankHand(Cards(c.hand)).category, c.category) << c.hand;
}

// The category decides first, so four 2s beat a full house of aces. Within a category the values
// decide, and last the suit, rising D, C, H, S: that is why 8S 8D beats 8H 8C. One-card and
// two-card hands must compare as well, since the game ranks hands before five cards are dealt.
TEST(RoomServerRanking, OrdersHandsWithinAndAcrossCategories) {
  struct Case {
    const char* better;
    const char* worse;
  } cases[] = {
      {"9S 10S JS QS KS", "7D 7C 7H 7S AC"},
      {"2D 2C 2H 2S 3C", "AD AC AH KS KC"},
      {"3D 3C 3H 2S 2C", "2D 9D JD QD KD"},
      {"2D 9D JD QD KD", "10D JC QH KS AC"},
      {"2C 3D 4H 5S 6C", "AD 2C 3H 4S 5C"},   // the wheel is the lowest straight
      {"10D JC QH KS AC", "9D 10C JH QS KC"},
      {"2D 2C 2H 4S 3C", "AD AC KH KS QC"},
      {"AD AC 2H 2S 3C", "KD KC QH QS JC"},
      {"KD KC 3H 3S 2C", "KH KS 2H 2S AC"},   // the second pair decides
      {"AD AC 4H 3S 2C", "KD KC QH JS 9C"},
      {"AD 9C 7H 4S 2C", "KD QC JH 9S 7C"},
      {"AS KD QC JH 9C", "AH KC QH JS 9D"},   // equal values: the suit of the top card
      {"8S 8D", "8H 8C"},                     // the pair's best suit
      {"AS", "KS"},
      {"2C 2D", "AS KS"},
  };
  for (const Case& c : cases) {
    EXPECT_GT(RankHand(Cards(c.better)), RankHand(Cards(c.worse))) << c.better << " over " << c.worse;
  }
}

}  // namespace

// The card byte forms: wire cards converted to table cards, deal card slots, "cardface"
// frames and card names.
#include "game/card.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A table card is suit * 32 + rank, with 13 wire numbers to a suit: wire 40 is suit 3, rank 1, so
// 0x61. 53 and 54 become ranks 14 and 15 of suit 0, and 0 or a number above 54 becomes 0x00.
TEST(WireCard, ConvertsToSuitAndRankAndEverythingElseToABack) {
  struct Case {
    int wire;
    CardByte want;
  } cases[] = {{1, 0x01},  {13, 0x0D}, {14, 0x21}, {26, 0x2D}, {27, 0x41}, {39, 0x4D},  {40, 0x61},
               {52, 0x6D}, {53, 0x0E}, {54, 0x0F}, {0, 0x00},  {55, 0x00}, {128, 0x00}, {255, 0x00}};
  for (const Case& c : cases) {
    std::uint8_t card = static_cast<std::uint8_t>(c.wire);
    WireCardToCardByte(&card);
    EXPECT_EQ(card, c.want) << "wire " << c.wire;
  }
  // Null must simply return; there is nothing to compare, so only a crash can fail this line.
  WireCardToCardByte(nullptr);
}

TEST(WireCard, EveryCardOfTheDeckFindsTheFaceFrameOfItsWireNumber) {
  for (int wire = 1; wire <= 54; ++wire) {
    std::uint8_t card = static_cast<std::uint8_t>(wire);
    WireCardToCardByte(&card);
    EXPECT_FALSE(IsCardRaised(card)) << wire;
    EXPECT_EQ(CardFrameIndex(&card), wire) << wire;
  }
}

// The frame is suit * 13 + rank: 0x6D gives 3 * 13 + 13 = 52. The top bit does not count (0x8D is
// 13), ranks 0, 14 and 15 ignore the suit, and ranks 16 and 31 give -1.
TEST(CardFrame, BacksJokersAndRanksWithoutAPicture) {
  struct Case {
    CardByte card;
    std::int32_t want;
  } cases[] = {{0x00, 0}, {0x6D, 52}, {0x0E, 53}, {0x0F, 54}, {0x8D, 13}, {0x01, 1},  {0x21, 14},
               {0x80, 0}, {0x60, 0},  {0x6E, 53}, {0xEF, 54}, {0x10, -1}, {0x1F, -1}, {0xFF, -1}};
  for (const Case& c : cases) EXPECT_EQ(CardFrameIndex(&c.card), c.want) << std::hex << int{c.card};
  EXPECT_EQ(CardFrameIndex(nullptr), -1);
}

TEST(CardName, SuitAndRankNamesInOneSharedBuffer) {
  struct Case {
    CardByte card;
    const char* want;
  } cases[] = {{0x41, "纸牌 红桃 A"},  {0x0F, "纸牌 方块 B"},   {0x0E, "纸牌 方块 S"},  {0x00, "纸牌 方块 NN"},
               {0x6A, "纸牌 黑桃 10"}, {0x22, "纸牌 梅花 2"},   {0xCB, "纸牌 红桃 J"},  {0x2C, "纸牌 梅花 Q"},
               {0x6D, "纸牌 黑桃 K"},  {0x11, "纸牌 方块 err"}, {0x7F, "纸牌 黑桃 err"}};
  for (const Case& c : cases) EXPECT_STREQ(CardName(&c.card), c.want) << std::hex << int{c.card};

  const CardByte ace = 0x01;
  const CardByte king = 0x0D;
  const char* first = CardName(&ace);
  const char* second = CardName(&king);
  // Both calls return the same buffer, so the king has overwritten the ace; a caller that needs
  // two names at once must copy the first.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "纸牌 方块 K");
  EXPECT_STREQ(CardName(nullptr), "");
}

// The card part of a deal as it lies in the message, with the bytes that follow it.
struct DealCards {
  std::uint8_t counts[kDealSeats];
  std::uint8_t cards[kDealSeats][kDealSlots];
  std::uint8_t after[4];
};

TEST(DealCards, ConvertsTheFirstCountSlotsOfEachSeat) {
  DealCards deal = {{2, 0, 3, 1}, {{1, 14, 27}, {40, 52, 53}, {54, 0, 13}, {26, 39, 52}}, {7, 7, 7, 7}};
  ConvertDealCards(deal.counts, deal.cards);
  const std::uint8_t want[kDealSeats][kDealSlots] = {
      {0x01, 0x21, 27}, {40, 52, 53}, {0x0F, 0x00, 0x0D}, {0x2D, 39, 52}};
  EXPECT_EQ(std::memcmp(deal.cards, want, sizeof want), 0);
}

TEST(DealCards, ACountBeyondTheSlotsConvertsNoMoreThanThem) {
  // Converting too much would show in the values: running past seat 0 would turn 14 into 0x21 and
  // then, on seat 1's turn, 0x21 (33) into 0x47. The trailing 14, 27 and 40 would change as well.
  DealCards deal = {{255, 4, 3, 200}, {{1, 2, 3}, {14, 15, 16}, {27, 28, 29}, {40, 41, 42}}, {1, 14, 27, 40}};
  ConvertDealCards(deal.counts, deal.cards);
  const std::uint8_t want[kDealSeats][kDealSlots] = {
      {0x01, 0x02, 0x03}, {0x21, 0x22, 0x23}, {0x41, 0x42, 0x43}, {0x61, 0x62, 0x63}};
  EXPECT_EQ(std::memcmp(deal.cards, want, sizeof want), 0);
  const std::uint8_t after[4] = {1, 14, 27, 40};
  EXPECT_EQ(std::memcmp(deal.after, after, sizeof after), 0);
  const std::uint8_t counts[4] = {255, 4, 3, 200};
  EXPECT_EQ(std::memcmp(deal.counts, counts, sizeof counts), 0);
}

}  // namespace

// The card byte forms, their "cardface" frames and names.
#include "game/card.h"

#include <cstdio>

namespace {

constexpr const char* kSuitNames[4] = {"方块", "梅花", "红桃", "黑桃"};

constexpr const char* kRankNames[16] = {"NN", "A", "2",  "3", "4", "5", "6", "7",
                                        "8",  "9", "10", "J", "Q", "K", "S", "B"};

constexpr std::size_t kCardNameSize = 32;

}  // namespace

void WireCardToCardByte(std::uint8_t* card) {
  if (card == nullptr) return;
  const WireCard wire = *card;
  if (wire >= 1 && wire <= kCardsPerSuit * 4) {
    // The - 1 keeps a king in its own suit: 13 gives suit 0, rank 13, while 14 gives suit 1, rank
    // 1, stored as 33.
    const std::uint8_t suit = static_cast<std::uint8_t>((wire - 1) / kCardsPerSuit);
    const std::uint8_t rank = static_cast<std::uint8_t>(wire - kCardsPerSuit * suit);
    *card = static_cast<CardByte>(suit << kCardSuitShift | rank);
  } else if (wire == kWireSmallJoker) {
    *card = CARD_SMALL_JOKER;
  } else if (wire == kWireBigJoker) {
    *card = CARD_BIG_JOKER;
  } else {
    *card = CARD_BACK;
  }
}

// Run this once per deal, since a converted byte is itself read as a wire value: 14 becomes 33,
// and a second pass would turn that into suit 2, rank 7.
void ConvertDealCards(const std::uint8_t (&counts)[kDealSeats], std::uint8_t (&cards)[kDealSeats][kDealSlots]) {
  for (int seat = 0; seat < kDealSeats; ++seat) {
    const int count = counts[seat] < kDealSlots ? counts[seat] : kDealSlots;
    for (int slot = 0; slot < count; ++slot) WireCardToCardByte(&cards[seat][slot]);
  }
}

std::int32_t CardFrameIndex(const CardByte* card) {
  if (card == nullptr) return -1;
  const std::uint8_t rank = CardRank(*card);
  // Only the rank decides here, so a back with suit bits set still gets frame 0.
  if (rank == CARD_BACK) return 0;
  if (rank == CARD_SMALL_JOKER) return kCardFaceSmallJoker;
  if (rank == CARD_BIG_JOKER) return kCardFaceBigJoker;
  // The rank is 1 to 13 at this point; the queen of hearts gives 12 + 13 * 2 = 38.
  if (rank <= kCardsPerSuit) return rank + kCardsPerSuit * CardSuitOf(*card);
  return -1;
}

const char* CardName(const CardByte* card) {
  static char name[kCardNameSize];
  if (card == nullptr) {
    name[0] = '\0';
    return name;
  }
  const std::uint8_t rank = CardRank(*card);
  // The rank mask lets values up to 31 through, beyond the table's 16 names.
  const char* rankName = rank < 16 ? kRankNames[rank] : "err";
  std::snprintf(name, sizeof name, "纸牌 %s %s", kSuitNames[CardSuitOf(*card)], rankName);
  return name;
}

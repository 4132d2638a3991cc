// Cards in their two byte forms: WireCard as game messages carry them and CardByte as the
// table holds them, with the "cardface" frame and the name of a card.
#pragma once
#include <cstdint>

// Bits 0-4 rank (0 back, 1 A, 2-10, 11 J, 12 Q, 13 K, 14 and 15 the jokers), bits 5-6 suit
// (0 for jokers and backs), bit 7 raised.
using CardByte = std::uint8_t;
// 0 none, 1-52 a card (suit = (w - 1) / 13, rank = w - 13 * suit), 53 small joker, 54 big joker.
using WireCard = std::uint8_t;

enum CardSuit : std::uint8_t {
  SUIT_DIAMOND = 0,
  SUIT_CLUB = 1,
  SUIT_HEART = 2,
  SUIT_SPADE = 3,
};

inline constexpr std::uint8_t CARD_BACK = 0;
inline constexpr std::uint8_t CARD_SMALL_JOKER = 14;
inline constexpr std::uint8_t CARD_BIG_JOKER = 15;

inline constexpr CardByte kCardRankMask = 0x1F;
inline constexpr int kCardSuitShift = 5;
inline constexpr CardByte kCardRaised = 0x80;

inline constexpr std::uint8_t kCardsPerSuit = 13;
inline constexpr WireCard kWireSmallJoker = 53;
inline constexpr WireCard kWireBigJoker = 54;

// The animation resource of the card faces: frame 0 the back, rank + 13 x suit for the 52
// cards, 53 and 54 the jokers; every frame has the card's size.
inline constexpr const char* kCardFaceAnimation = "cardface";
inline constexpr std::int32_t kCardFaceSmallJoker = 53;
inline constexpr std::int32_t kCardFaceBigJoker = 54;

// A deal carries three card slots for each of the four seats.
inline constexpr int kDealSeats = 4;
inline constexpr int kDealSlots = 3;

constexpr std::uint8_t CardRank(CardByte card) { return card & kCardRankMask; }
constexpr std::uint8_t CardSuitOf(CardByte card) { return (card >> kCardSuitShift) & 0x03; }
constexpr bool IsCardRaised(CardByte card) { return (card & kCardRaised) != 0; }

// Converts one byte in place; anything but 1 to 54 becomes 0 (a back).
void WireCardToCardByte(std::uint8_t* card);
// Converts the first count cards of each seat's slots in place. A count above the three
// slots converts the three and no byte beyond them.
void ConvertDealCards(const std::uint8_t (&counts)[kDealSeats], std::uint8_t (&cards)[kDealSeats][kDealSlots]);
// The "cardface" frame of the card, raised bit ignored; -1 for a rank without a picture
// (16 to 31) and for null.
std::int32_t CardFrameIndex(const CardByte* card);
// "纸牌 <suit> <rank>" in one static buffer that the next call overwrites; "" for null.
const char* CardName(const CardByte* card);

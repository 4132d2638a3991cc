// One seat's row of cards: the card bytes in deal order, one sprite per card laid out in
// overlapping rows, the hole card (index 1) hidden and, for a moment, shown to the local
// player who presses it.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "game/card.h"
#include "ui/gui/gui.h"

class CardSprite;

// Sent by a hand to its owner when the local player peeks at the hole card.
inline constexpr std::uint32_t GUIN_PEEKCARD = 1124;

enum CardHandMode : std::uint32_t {
  HAND_MODE_RAISE = 0,  // left presses raise and lower cards
  HAND_MODE_HOLE = 1,   // the card at index 1 is the hole card, hidden and peekable
};

class CardHand : public GUI {
 public:
  // Cards overlap by all but kCardStep px, rows lie kRowStep px apart, a raised card stands
  // kRaiseStep px higher; a peek shows the hole card for kPeekMs ms.
  static constexpr int kCardStep = 20;
  static constexpr int kRowStep = 40;
  static constexpr int kRaiseStep = 20;
  static constexpr std::uint32_t kPeekMs = 2000;
  // No hand holds more than a deck with its jokers; more cards are refused.
  static constexpr std::uint32_t kMaxCards = 54;
  static constexpr std::uint32_t kHoleIndex = 1;

  CardHand() = default;

  // ---- slots ----
  // slot 1: the card queue goes, then the control with the sprites of its row.
  ~CardHand() override;
  // slot 4: the card size from the "cardface" animation; the hand becomes one card big.
  bool OnCreate(int width, int height) override;
  // slot 6: turns the hole card back once a peek has run for more than kPeekMs.
  bool OnUpdate(float seconds) override;
  // slot 35: the mouse notifications of the hand's sprites.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) override;

  void SetMode(std::uint32_t mode) { mode_ = mode; }
  std::uint32_t GetMode() const { return mode_; }
  std::uint32_t GetCount() const { return static_cast<std::uint32_t>(cards_.size()); }
  // The card at index, or 0 beyond the cards held.
  CardByte GetCard(std::uint32_t index) const;
  std::uint32_t GetCardWidth() const { return cardWidth_; }
  std::uint32_t GetCardHeight() const { return cardHeight_; }
  // 0 counts as 1.
  void SetCardsPerRow(std::uint32_t n);
  std::uint32_t GetCardsPerRow() const { return cardsPerRow_; }

  // These change the cards and lay the row out again. Append answers 0 when the hand is
  // full; SetCards and FaceDown keep at most kMaxCards.
  std::uint32_t Append(const CardByte* card);
  std::uint32_t SetCards(const CardByte* cards, std::uint32_t count);
  std::uint32_t FaceDown(std::uint32_t count);
  // Removes every held card whose whole byte equals one of the given; answers 0.
  std::uint32_t RemoveCards(const CardByte* cards, std::uint32_t count);
  // All cards and sprites go (the sprites to the pool); no layout. Answers the sprite count.
  std::uint32_t Clear();
  void ShowHole(std::uint32_t show);
  // Clears every raised bit; answers how many were raised.
  std::uint32_t LowerAll();
  // Raise mode only, for a sprite of this hand's row: how 1 toggles its card's raised bit,
  // any other how sets it to value; a change moves the sprite kRaiseStep px up or down.
  void SetRaised(CardSprite* sprite, std::uint32_t how, std::uint32_t value);
  // Rebuilds the sprites of the row and the hand's size.
  void Layout();

  bool IsHoleHidden() const { return holeHidden_ != 0; }
  // The tick count of the running peek; 0 when none runs.
  std::uint32_t GetPeekTime() const { return peekTime_; }
  // Hides the hole card and ends a running peek without a layout (a hand sent anew).
  void ForgetPeek();

 private:
  friend class CardSprite;

  enum class Placement { kShown, kSkipped, kRefused };

  void ReturnSprites();
  Placement PlaceCard(std::uint32_t index, int x, int y);
  CardSprite* FindSprite(const GUI* control) const;
  void OnLeftPress(CardSprite* sprite);
  void ForgetSprite(const CardSprite* sprite);

  std::uint32_t mode_ = HAND_MODE_RAISE;
  std::deque<CardByte> cards_;
  std::uint32_t cardWidth_ = 0;
  std::uint32_t cardHeight_ = 0;
  std::uint32_t cardsPerRow_ = 3;
  std::uint32_t holeHidden_ = 1;
  std::uint32_t peekTime_ = 0;
  // The sprites of the row, so that notifications from them are told apart from others.
  std::vector<CardSprite*> sprites_;
};

// One drawn card: a control showing a frame of the "cardface" animation, with its place in
// its hand and the card byte it shows. Sprites move between the hands and one program-wide
// free list, the card pool, so a hand rebuilds its row without creating controls.
#pragma once
#include <cstdint>

#include "game/card.h"
#include "ui/gui/gui.h"

class CardHand;

// Sent by a card sprite to its owner when its movement path ends (in place of GUIN_PATHEND).
inline constexpr std::uint32_t GUIN_CARDMOVED = 1125;

class CardSprite : public GUI {
 public:
  CardSprite() = default;

  // ---- slots ----
  // slot 1: a pooled sprite leaves the pool, a sprite of a hand leaves the hand's row.
  ~CardSprite() override;
  // slot 12: notifies GUIN_CARDMOVED (0, 0).
  void OnPathEnd() override;
  // slot 40: sets this card's raised bit to value in the hand it belongs to.
  virtual void OnRaise(int x, int y, std::uint32_t value);

  // The card's position in its hand and the card byte it shows.
  std::uint32_t GetIndex() const { return index_; }
  CardByte GetCard() const { return card_; }
  // The hand whose row holds the sprite; null while pooled or handed out.
  CardHand* GetHand() const { return hand_; }

 private:
  friend class CardHand;
  friend bool PutCardInPool(CardSprite* sprite);
  friend CardSprite* GetOneCard(CardHand* owner);
  friend void FreeCardPool();

  std::uint32_t index_ = 0;
  CardByte card_ = 0;
  CardHand* hand_ = nullptr;
  // The pool's links: a singly linked list from its first sprite.
  CardSprite* poolNext_ = nullptr;
  bool pooled_ = false;
};

// The first sprite of the pool, taken out of it; when the pool is empty a new sprite "扑克牌"
// with all frames of "cardface" at their own size; null when that fails. The sprite shows
// frame 0 and has owner as its owner.
CardSprite* GetOneCard(CardHand* owner);
// Appends a sprite to the pool; refused for null, a pooled sprite and one with a parent.
bool PutCardInPool(CardSprite* sprite);
std::uint32_t CardPoolSize();
// Deletes every pooled sprite (sprites hold frames of the resources they were made from).
void FreeCardPool();

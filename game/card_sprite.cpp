// Card sprites and the card pool.
#include "game/card_sprite.h"

#include <new>

#include "game/card_hand.h"

namespace {

constexpr const char* kCardSpriteName = "扑克牌";

// A linked queue: sprites are taken at the front and returned at the back. When it is empty, both
// ends are null.
struct CardPool {
  CardSprite* first = nullptr;
  CardSprite* last = nullptr;
  std::uint32_t size = 0;
};

// Plain pointers without a destructor: the pool lives as long as the program.
CardPool g_pool;

}  // namespace

CardSprite::~CardSprite() {
  // A sprite deleted while pooled must leave the queue; the links run one way, so its predecessor
  // is found by walking from the front.
  if (pooled_) {
    CardSprite* previous = nullptr;
    for (CardSprite* s = g_pool.first; s != nullptr; previous = s, s = s->poolNext_) {
      if (s != this) continue;
      (previous != nullptr ? previous->poolNext_ : g_pool.first) = poolNext_;
      if (g_pool.last == this) g_pool.last = previous;
      --g_pool.size;
      break;
    }
  }
  if (hand_ != nullptr) hand_->ForgetSprite(this);
}

void CardSprite::OnPathEnd() { Notify(GUIN_CARDMOVED, 0, 0); }

void CardSprite::OnRaise(int, int, std::uint32_t value) {
  // A how of 0 sets the state to value instead of toggling it.
  if (hand_ != nullptr) hand_->SetRaised(this, 0, value);
}

bool PutCardInPool(CardSprite* sprite) {
  // Pooling a sprite twice would link the queue into a loop, and one with a parent is still in use
  // by the control tree.
  if (sprite == nullptr || sprite->pooled_ || sprite->GetParent() != nullptr) return false;
  sprite->poolNext_ = nullptr;
  sprite->pooled_ = true;
  (g_pool.last != nullptr ? g_pool.last->poolNext_ : g_pool.first) = sprite;
  g_pool.last = sprite;
  ++g_pool.size;
  return true;
}

CardSprite* GetOneCard(CardHand* owner) {
  CardSprite* sprite = g_pool.first;
  if (sprite != nullptr) {
    g_pool.first = sprite->poolNext_;
    if (g_pool.first == nullptr) g_pool.last = nullptr;
    --g_pool.size;
    sprite->poolNext_ = nullptr;
    sprite->pooled_ = false;
  } else {
    sprite = new (std::nothrow) CardSprite;
    if (sprite == nullptr) return nullptr;
    // Sprites are created only when the pool is empty.
    if (!sprite->CreateFromAnimation(kCardSpriteName, kCardFaceAnimation, 0, 0, nullptr, 0)) {
      delete sprite;
      return nullptr;
    }
  }
  // A reused sprite still shows its last card, so it is put back to frame 0; PlaceCard fills in
  // the hand, index and card.
  sprite->SetFrame(0, true, false);
  sprite->SetOwner(owner);
  return sprite;
}

std::uint32_t CardPoolSize() { return g_pool.size; }

void FreeCardPool() {
  while (g_pool.first != nullptr) {
    CardSprite* sprite = g_pool.first;
    g_pool.first = sprite->poolNext_;
    // The sprite is already unlinked, so clearing the flag keeps its destructor from searching the
    // queue.
    sprite->pooled_ = false;
    delete sprite;
  }
  g_pool.last = nullptr;
  g_pool.size = 0;
}

// CardHand: the cards of one seat, their row of sprites, raising cards and peeking at the
// hole card.
#include "game/card_hand.h"

#include <algorithm>
#include <climits>

#include "engine/animation.h"
#include "engine/resource_manager.h"
#include "engine/runtime.h"
#include "game/card_sprite.h"
#include "platform/clock.h"

namespace {

// Layout computes sizes in 64 bits; this brings them back into the range of int, with negatives
// becoming 0.
int ClampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX)); }

}  // namespace

CardHand::~CardHand() {
  cards_.clear();
  // The sprites of the row go with the control tree; they must not call back into this part.
  for (CardSprite* sprite : sprites_) sprite->hand_ = nullptr;
}

bool CardHand::OnCreate(int, int) {
  const Animation* face = GetAnimation(kCardFaceAnimation);
  // Without the animation the card size stays 0 and creation still succeeds.
  if (face != nullptr) {
    cardWidth_ = static_cast<std::uint32_t>(std::max(face->GetWidth(), 0));
    cardHeight_ = static_cast<std::uint32_t>(std::max(face->GetHeight(), 0));
  }
  SetSize(ClampToInt(cardWidth_), ClampToInt(cardHeight_));
  return true;
}

bool CardHand::OnUpdate(float seconds) {
  // The unsigned difference stays right when the tick count wraps during a peek.
  if (mode_ == HAND_MODE_HOLE && peekTime_ != 0 && platform::GetTickCount() - peekTime_ > kPeekMs) {
    peekTime_ = 0;
    holeHidden_ = 1;
    Layout();
  }
  return GUI::OnUpdate(seconds);
}

std::uint32_t CardHand::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM) {
  if (code == GUIN_LBUTTON && wParam == MSTATE_DBLCLK) {
    CardSprite* sprite = FindSprite(sender);
    if (mode_ == HAND_MODE_RAISE && sprite != nullptr && sprite->index_ < GetCount()) SetRaised(sprite, 1, 0);
  } else if (code == GUIN_LBUTTON && wParam == MSTATE_DOWN) {
    OnLeftPress(FindSprite(sender));
  } else if (code == GUIN_RBUTTON && wParam == MSTATE_DOWN) {
    // The rebuild may pool the very sprite that sent this notification; it is not deleted, so the
    // sender outlives the call.
    Layout();
  }
  return 0;
}

void CardHand::OnLeftPress(CardSprite* sprite) {
  if (sprite == nullptr) return;
  if (mode_ == HAND_MODE_RAISE) {
    SetRaised(sprite, 1, 0);
    return;
  }
  // The child position and the card index can differ, because a card without a picture gets no
  // sprite; both must be 1. A press during a running peek is ignored, so it does not extend the
  // time.
  if (mode_ != HAND_MODE_HOLE || GetChild(kHoleIndex) != sprite || sprite->index_ != kHoleIndex || peekTime_ != 0) {
    return;
  }
  if (cards_.size() <= kHoleIndex || CardRank(cards_[kHoleIndex]) == CARD_BACK) return;
  // Cleared as well as changing the frame, so that a Layout during the peek keeps the card face
  // up.
  holeHidden_ = 0;
  const CardByte hole = cards_[kHoleIndex];
  sprite->SetFrame(CardFrameIndex(&hole), false, false);
  // 0 means no peek, so a peek that starts as the tick count wraps counts from 1.
  const std::uint32_t now = platform::GetTickCount();
  peekTime_ = now != 0 ? now : 1;
  Notify(GUIN_PEEKCARD, 0, 0);
}

CardByte CardHand::GetCard(std::uint32_t index) const { return index < cards_.size() ? cards_[index] : 0; }

void CardHand::SetCardsPerRow(std::uint32_t n) {
  // Layout divides by this value, so it must not be 0.
  cardsPerRow_ = n == 0 ? 1 : n;
  Layout();
}

std::uint32_t CardHand::Append(const CardByte* card) {
  if (card == nullptr || cards_.size() >= kMaxCards) return 0;
  cards_.push_back(*card);
  Layout();
  return 1;
}

std::uint32_t CardHand::SetCards(const CardByte* cards, std::uint32_t count) {
  // A null list empties the hand, whatever count says.
  if (cards == nullptr) count = 0;
  cards_.assign(cards, cards + std::min(count, kMaxCards));
  Layout();
  return 1;
}

std::uint32_t CardHand::FaceDown(std::uint32_t count) {
  cards_.assign(std::min(count, kMaxCards), CARD_BACK);
  Layout();
  return 1;
}

std::uint32_t CardHand::RemoveCards(const CardByte* cards, std::uint32_t count) {
  if (cards != nullptr) {
    // The raised bit takes part in the comparison: a held 0x85 stays when 0x05 is given.
    std::erase_if(cards_, [&](CardByte held) { return std::find(cards, cards + count, held) != cards + count; });
  }
  Layout();
  return 0;
}

std::uint32_t CardHand::Clear() {
  const std::uint32_t count = static_cast<std::uint32_t>(sprites_.size());
  // The peek state and the hand's size are left as they were.
  ReturnSprites();
  cards_.clear();
  return count;
}

void CardHand::ShowHole(std::uint32_t show) {
  // A running peek is not stopped: when its time is up, OnUpdate hides the card again.
  holeHidden_ = show != 0 ? 0 : 1;
  Layout();
}

std::uint32_t CardHand::LowerAll() {
  std::uint32_t raised = 0;
  for (CardByte& card : cards_) {
    if (IsCardRaised(card)) ++raised;
    card &= static_cast<CardByte>(~kCardRaised);
  }
  Layout();
  return raised;
}

void CardHand::SetRaised(CardSprite* sprite, std::uint32_t how, std::uint32_t value) {
  if (mode_ != HAND_MODE_RAISE || sprite == nullptr || sprite->hand_ != this || sprite->index_ >= cards_.size()) {
    return;
  }
  CardByte& card = cards_[sprite->index_];
  const bool raised = how == 1 ? !IsCardRaised(card) : value != 0;
  // The move below is relative, so setting the same state twice would shift the sprite twice.
  if (raised == IsCardRaised(card)) return;
  card = raised ? static_cast<CardByte>(card | kCardRaised) : static_cast<CardByte>(card & ~kCardRaised);
  // The sprite carries its own copy of the byte, which must match the one in cards_.
  sprite->card_ = card;
  sprite->MoveTo(sprite->GetX(), sprite->GetY() + (raised ? -kRaiseStep : kRaiseStep));
}

void CardHand::ForgetPeek() {
  holeHidden_ = 1;
  peekTime_ = 0;
}

void CardHand::Layout() {
  // The old sprites go back first, so the new row can draw the same ones from the pool again.
  ReturnSprites();
  const std::int64_t count = static_cast<std::int64_t>(cards_.size());
  if (count == 0) {
    SetSize(ClampToInt(cardWidth_), ClampToInt(cardHeight_));
    return;
  }
  const std::int64_t perRow = cardsPerRow_;
  const std::int64_t columns = std::min(count, perRow);
  // Rounds up: 7 cards at 3 per row give 3 columns and 3 rows, so the hand is 40 px wider and 80 +
  // 20 px higher than a card.
  const std::int64_t rows = (count + perRow - 1) / perRow;
  SetSize(ClampToInt(cardWidth_ + kCardStep * (columns - 1)),
          ClampToInt(cardHeight_ + kRowStep * (rows - 1) + kRaiseStep));
  int x = 0;
  // The first row starts one raise step down, which leaves room for its raised cards inside the
  // hand.
  int y = kRaiseStep;
  for (std::uint32_t i = 0; i < cards_.size(); ++i) {
    const Placement placement = PlaceCard(i, x, y);
    // The remaining cards stay in cards_ but have no sprites until the next Layout.
    if (placement == Placement::kRefused) return;
    // A skipped card leaves no gap, as x has not moved.
    if (placement == Placement::kSkipped) continue;
    x += kCardStep;
    if ((i + 1) % cardsPerRow_ == 0) {
      x = 0;
      y += kRowStep;
    }
  }
}

CardHand::Placement CardHand::PlaceCard(std::uint32_t index, int x, int y) {
  const CardByte card = cards_[index];
  const std::int32_t frame = CardFrameIndex(&card);
  if (frame < 0) return Placement::kSkipped;
  CardSprite* sprite = GetOneCard(this);
  if (sprite == nullptr) return Placement::kSkipped;
  if (!AddChild(sprite, 0, 0)) {
    EngineLog(LOG_WARNING, "GetOneCard() == ERR");
    // GetOneCard has already set this hand as owner; a pooled sprite should not keep pointing to
    // it.
    sprite->SetOwner(nullptr);
    PutCardInPool(sprite);
    return Placement::kRefused;
  }
  sprites_.push_back(sprite);
  sprite->hand_ = this;
  // Only the picture is hidden; the sprite still gets the real card byte and name below.
  const bool hidden = index == kHoleIndex && mode_ == HAND_MODE_HOLE && holeHidden_ != 0;
  sprite->SetFrame(hidden ? 0 : frame, false, false);
  // Presses find their card through this index, not through the sprite's position in the row.
  sprite->index_ = index;
  sprite->card_ = card;
  sprite->MoveTo(x, IsCardRaised(card) ? y - kRaiseStep : y);
  sprite->SetName(CardName(&card));
  return Placement::kShown;
}

// Every sprite of the row goes back to the pool, out of the hand but not deleted.
void CardHand::ReturnSprites() {
  std::vector<CardSprite*> sprites;
  // The list is emptied before any sprite is touched, so a notification raised during removal
  // finds no sprite of this hand, and the loop runs over a list nothing else changes.
  sprites.swap(sprites_);
  for (CardSprite* sprite : sprites) {
    sprite->hand_ = nullptr;
    // Must come before pooling, since PutCardInPool refuses a sprite that still has a parent.
    RemoveChild(sprite, false);
    PutCardInPool(sprite);
  }
}

// Compares addresses only, so any sender may be passed; a control outside the row gives null.
CardSprite* CardHand::FindSprite(const GUI* control) const {
  auto at = std::find(sprites_.begin(), sprites_.end(), control);
  return at != sprites_.end() ? *at : nullptr;
}

// Called from the sprite's destructor, so that the row keeps no pointer to a deleted sprite.
void CardHand::ForgetSprite(const CardSprite* sprite) { std::erase(sprites_, sprite); }

// Card sprites and their pool, and hands: the row layout, raising cards, the hole card and
// its peek, and what the hand does with cards it cannot draw.
#include "game/card_hand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/card_sprite.h"
#include "platform/clock.h"
#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"

namespace {

// Must agree with the size="30,40" of the animation that SetUp() writes, as the hand takes its
// card size from there.
constexpr int kCardW = 30;
constexpr int kCardH = 40;

std::uint32_t g_now = 1000;
std::uint32_t FakeNow() { return g_now; }

// One notification as received, reduced to the two parts the tests compare.
struct Notice {
  GUI* sender;
  std::uint32_t code;
};

// The table as far as a hand sees it: the parent and owner that records notifications.
class Table : public GUI {
 public:
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM, platform::LPARAM) override {
    notices.push_back({sender, code});
    return 0;
  }
  int Count(std::uint32_t code) const {
    int n = 0;
    for (const Notice& notice : notices) n += notice.code == code ? 1 : 0;
    return n;
  }
  std::vector<Notice> notices;
};

// A "cardface" animation of 55 frames of 30 x 40 (frame i cut at x = i), a table and a hand
// on it; the clock is fake and the card pool is emptied afterwards.
class CardHandTest : public resource_test::ResourceTest {
 protected:
  // A fatal failure in the base only leaves the base's own SetUp(), so it is checked for here
  // before going on with resources that may not exist.
  void SetUp() override {
    ResourceTest::SetUp();
    if (HasFatalFailure()) return;
    g_now = 1000;
    platform::SetFakeClock(FakeNow);
    work_.Write("sheet.bmp", test_support::SolidBmp(64, 4, 0x80, 0x80, 0x80));
    std::string frames;
    // Each frame is a cut of one pixel, and 55 of them fit in the sheet's width of 64. The size of
    // a card comes from the animation and not from these bounds.
    for (int i = 0; i < 55; ++i) frames += "<aniframe texture=\"sheet\" bounds=\"" + std::to_string(i) + ",0,1,1\"/>";
    work_.Write("cardface.xml", "<animation size=\"30,40\">" + frames + "</animation>");
    ASSERT_EQ(LoadXml("<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>"
                      "<animation filename=\"cardface.xml\" resname=\"cardface\"/></resources>"),
              1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    ASSERT_TRUE(table_.Create("table", 800, 600, nullptr, 0));
    hand_ = NewHand();
    ASSERT_NE(hand_, nullptr);
  }
  // The hands are detached without being deleted, so that the loop over hands_ deletes each one
  // exactly once. The pool is emptied before the base takes the resources down.
  void TearDown() override {
    table_.RemoveAllChildren(false);
    for (CardHand* hand : hands_) delete hand;
    FreeCardPool();
    platform::SetFakeClock(nullptr);
    ResourceTest::TearDown();
  }

  CardHand* NewHand(std::uint32_t mode = HAND_MODE_RAISE) {
    auto* hand = new CardHand;
    // Recorded before anything can fail, so that a hand whose Create() or AddChild() fails is
    // still deleted in TearDown().
    hands_.push_back(hand);
    if (!hand->Create("hand", 1, 1, &table_, 0) || !table_.AddChild(hand, 100, 100)) return nullptr;
    hand->SetMode(mode);
    return hand;
  }
  // The cast is unchecked: it relies on the hand's children being card sprites.
  static CardSprite* Sprite(const CardHand* hand, std::uint32_t child) {
    return static_cast<CardSprite*>(hand->GetChild(child));
  }
  // Calls the handler directly, without hit testing, so overlapping cards do not matter.
  static void Press(GUI* sprite, MouseState state = MSTATE_DOWN) { sprite->OnLButton(1, 1, state); }
  void SetCards(std::initializer_list<CardByte> cards) {
    std::vector<CardByte> v(cards);
    hand_->SetCards(v.data(), static_cast<std::uint32_t>(v.size()));
  }

  Table table_;
  CardHand* hand_ = nullptr;
  std::vector<CardHand*> hands_;
};

TEST_F(CardHandTest, ANewHandIsOneCardBigWithThreeCardsPerRowAndTheHoleHidden) {
  EXPECT_EQ(hand_->GetCardWidth(), static_cast<std::uint32_t>(kCardW));
  EXPECT_EQ(hand_->GetCardHeight(), static_cast<std::uint32_t>(kCardH));
  EXPECT_EQ(hand_->GetWidth(), kCardW);
  EXPECT_EQ(hand_->GetHeight(), kCardH);
  EXPECT_EQ(hand_->GetCardsPerRow(), 3u);
  EXPECT_EQ(hand_->GetCount(), 0u);
  EXPECT_TRUE(hand_->IsHoleHidden());
  EXPECT_EQ(hand_->GetPeekTime(), 0u);
  EXPECT_EQ(hand_->GetClassInfo(), &GUI::kClassInfo);
}

// A card moves 20 to the right of the one before it, a row lies 40 below the last, and the first
// row starts at 20 to leave headroom for raised cards. Five cards at three per row are 30 + 2 * 20
// = 70 wide and 40 + 20 + 40 = 100 high. An empty hand keeps the size of one card, without
// headroom.
TEST_F(CardHandTest, RowsOverlapByTwentyPixelsAndLieFortyApart) {
  struct Case {
    std::uint32_t count, perRow;
    int width, height;
    std::vector<std::pair<int, int>> positions;
  } cases[] = {
      {5, 3, kCardW + 40, kCardH + 60, {{0, 20}, {20, 20}, {40, 20}, {0, 60}, {20, 60}}},
      {3, 3, kCardW + 40, kCardH + 20, {{0, 20}, {20, 20}, {40, 20}}},
      {4, 9, kCardW + 60, kCardH + 20, {{0, 20}, {20, 20}, {40, 20}, {60, 20}}},
      {3, 0, kCardW, kCardH + 100, {{0, 20}, {0, 60}, {0, 100}}},
      {3, 1, kCardW, kCardH + 100, {{0, 20}, {0, 60}, {0, 100}}},
      {0, 3, kCardW, kCardH, {}},
  };
  // The cases use at most these five cards, so no count may go beyond 5.
  const CardByte deck[5] = {0x01, 0x22, 0x43, 0x64, 0x0E};
  for (const Case& c : cases) {
    // The row length is set first, because the layout that SetCards() does uses it.
    hand_->SetCardsPerRow(c.perRow);
    hand_->SetCards(deck, c.count);
    EXPECT_EQ(hand_->GetWidth(), c.width) << c.count << "/" << c.perRow;
    EXPECT_EQ(hand_->GetHeight(), c.height) << c.count << "/" << c.perRow;
    ASSERT_EQ(hand_->GetChildCount(), c.positions.size());
    for (std::uint32_t i = 0; i < c.positions.size(); ++i) {
      CardSprite* sprite = Sprite(hand_, i);
      EXPECT_EQ(sprite->GetX(), c.positions[i].first) << c.count << "/" << c.perRow << " card " << i;
      EXPECT_EQ(sprite->GetY(), c.positions[i].second) << c.count << "/" << c.perRow << " card " << i;
      EXPECT_EQ(sprite->GetIndex(), i);
      EXPECT_EQ(sprite->GetCard(), deck[i]);
      EXPECT_EQ(sprite->GetFrame(), CardFrameIndex(&deck[i]));
      EXPECT_STREQ(sprite->GetName(), CardName(&deck[i]));
      EXPECT_EQ(sprite->GetParent(), hand_);
      EXPECT_EQ(sprite->GetHand(), hand_);
    }
  }
  // Zero is stored as 1, which is why the cases for 0 and 1 per row above give the same layout.
  hand_->SetCardsPerRow(0);
  EXPECT_EQ(hand_->GetCardsPerRow(), 1u);
}

TEST_F(CardHandTest, ARaisedCardUsesTheHeadroomAndCardsWithoutAPictureTakeNoPlace) {
  hand_->SetCardsPerRow(2);
  // 0x81 is card 0x01 with the raised bit 0x80. 0x10 and 0x1F are the cards without a picture.
  SetCards({0x81, 0x10, 0x02, 0x1F, 0x03});
  EXPECT_EQ(hand_->GetCount(), 5u);
  ASSERT_EQ(hand_->GetChildCount(), 3u);
  struct Want {
    std::uint32_t index;
    // The cards at index 1 and 3 cause neither a step to the right nor a new row. So the three
    // drawn cards stand at x 0, 20 and 40 in the first row, although a row holds two.
    int x, y;
  } wants[] = {{0, 0, 0}, {2, 20, 20}, {4, 40, 20}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Sprite(hand_, i)->GetIndex(), wants[i].index);
    EXPECT_EQ(Sprite(hand_, i)->GetX(), wants[i].x) << i;
    EXPECT_EQ(Sprite(hand_, i)->GetY(), wants[i].y) << i;
  }
  // The size counts every card, drawn or not.
  EXPECT_EQ(hand_->GetWidth(), kCardW + 20);
  EXPECT_EQ(hand_->GetHeight(), kCardH + 100);
}

TEST_F(CardHandTest, SpritesAreReusedFromThePoolOnEveryLayoutAndClear) {
  SetCards({0x01, 0x02, 0x03});
  // Kept to compare by address: the tests below ask for the same sprites and not just for equal
  // ones.
  std::vector<GUI*> first = {hand_->GetChild(0), hand_->GetChild(1), hand_->GetChild(2)};
  EXPECT_EQ(CardPoolSize(), 0u);
  // After a new layout the pool is empty and the hand holds the same three sprites, so none was
  // made beside them.
  hand_->Layout();
  EXPECT_EQ(CardPoolSize(), 0u);
  for (GUI* sprite : first) EXPECT_TRUE(hand_->HasChild(sprite, false));

  EXPECT_EQ(hand_->Clear(), 3u);
  EXPECT_EQ(hand_->GetCount(), 0u);
  EXPECT_EQ(hand_->GetChildCount(), 0u);
  EXPECT_EQ(CardPoolSize(), 3u);
  EXPECT_EQ(hand_->GetWidth(), kCardW + 40);  // no layout
  for (GUI* sprite : first) {
    EXPECT_EQ(sprite->GetParent(), nullptr);
    EXPECT_EQ(static_cast<CardSprite*>(sprite)->GetHand(), nullptr);
  }

  // Another hand takes them, first in first out.
  CardHand* other = NewHand();
  const CardByte two[2] = {0x0D, 0x6D};
  other->SetCards(two, 2);
  // The pool gives out its oldest sprite first, so the order of the cleared row comes back and the
  // third sprite stays behind.
  EXPECT_EQ(other->GetChild(0), first[0]);
  EXPECT_EQ(other->GetChild(1), first[1]);
  EXPECT_EQ(CardPoolSize(), 1u);
  EXPECT_EQ(Sprite(other, 0)->GetFrame(), 13);
  EXPECT_STREQ(other->GetChild(1)->GetName(), "纸牌 黑桃 K");
  EXPECT_EQ(hand_->Clear(), 0u);
}

TEST_F(CardHandTest, AHoleCardShowsItsBackInHoleModeOnly) {
  SetCards({0x41, 0x0D, 0x22});
  EXPECT_EQ(Sprite(hand_, 1)->GetFrame(), 13);
  hand_->SetMode(HAND_MODE_HOLE);
  // Changing the mode does not redraw the row by itself, so the new mode shows only after a
  // layout.
  hand_->Layout();
  // Above the low five bits 0x41 has a 2, which gives frame 2 * 13 + 1 = 27. 0x22 gives 13 + 2 =
  // 15 in the same way.
  EXPECT_EQ(Sprite(hand_, 0)->GetFrame(), 27);
  // Frame 0 is the back. Only the picture changes: the sprite still holds the card 0x0D.
  EXPECT_EQ(Sprite(hand_, 1)->GetFrame(), 0);
  EXPECT_EQ(Sprite(hand_, 1)->GetCard(), 0x0D);
  EXPECT_EQ(Sprite(hand_, 2)->GetFrame(), 15);
  // Unlike a change of mode, this redraws the hole card at once.
  hand_->ShowHole(1);
  EXPECT_FALSE(hand_->IsHoleHidden());
  EXPECT_EQ(Sprite(hand_, 1)->GetFrame(), 13);
  hand_->ShowHole(0);
  EXPECT_EQ(Sprite(hand_, 1)->GetFrame(), 0);
}

TEST_F(CardHandTest, APeekShowsTheHoleCardForTwoSecondsAndTellsTheOwnerOnce) {
  // The mode comes before the cards, so that their first layout already shows the back.
  hand_->SetMode(HAND_MODE_HOLE);
  SetCards({0x41, 0x0D});
  Press(Sprite(hand_, 1));
  EXPECT_EQ(Sprite(hand_, 1)->GetFrame(), 13);
  EXPECT_FALSE(hand_->IsHoleHidden());
  EXPECT_EQ(hand_->GetPeekTime(), 1000u);
  ASSERT_EQ(table_.Count(GUIN_PEEKCARD), 1);
  EXPECT_EQ(table_.notices.back().sender, hand_);

  // A press during a peek neither tells the owner again nor starts the time over. The card still
  // goes back at 3001, counted from the press at 1000.
  g_now = 2500;
  Press(Sprite(hand_, 1));
  EXPECT_EQ(table_.Count(GUIN_PEEKCARD), 1);
  // Exactly 2000 ms after the press the card is still shown. It takes one more millisecond to hide
  // it.
  g_now = 3000;
  table_.UpdateTree(0.03f);
  EXPECT_EQ(Sprite(hand_, 1)->GetFrame(), 13);
  g_now = 3001;
  table_.UpdateTree(0.03f);
  EXPECT_EQ(Sprite(hand_, 1)->GetFrame(), 0);
  EXPECT_TRUE(hand_->IsHoleHidden());
  EXPECT_EQ(hand_->GetPeekTime(), 0u);

  // Once a peek has run out, the next press counts as a new one. ForgetPeek() then ends it without
  // waiting for the time.
  Press(Sprite(hand_, 1));
  EXPECT_EQ(table_.Count(GUIN_PEEKCARD), 2);
  hand_->ForgetPeek();
  EXPECT_TRUE(hand_->IsHoleHidden());
  EXPECT_EQ(hand_->GetPeekTime(), 0u);
}

TEST_F(CardHandTest, OnlyAPressOnTheSecondChildHoldingAFaceCardAtIndexOnePeeks) {
  hand_->SetMode(HAND_MODE_HOLE);
  // Each case breaks one condition for a peek: the place in the row, the index, a card with a
  // face, or the state of the button.
  struct Case {
    const char* what;
    std::vector<CardByte> cards;
    std::uint32_t child;
    MouseState state;
  } cases[] = {
      {"first card", {0x41, 0x0D}, 0, MSTATE_DOWN},
      {"hole card sent face down", {0x41, 0x00}, 1, MSTATE_DOWN},
      {"raised hole back", {0x41, 0x80}, 1, MSTATE_DOWN},
      {"release", {0x41, 0x0D}, 1, MSTATE_UP},
      {"click", {0x41, 0x0D}, 1, MSTATE_CLICK},
      {"double click", {0x41, 0x0D}, 1, MSTATE_DBLCLK},
      // The first card has no picture: index 1 is the first child, the second child index 2.
      {"index 1 not second child", {0x10, 0x0D, 0x22}, 0, MSTATE_DOWN},
      {"second child not index 1", {0x10, 0x0D, 0x22}, 1, MSTATE_DOWN},
  };
  for (const Case& c : cases) {
    // Setting the cards anew gives each case a fresh row, so the child has to be looked up after
    // it.
    hand_->SetCards(c.cards.data(), static_cast<std::uint32_t>(c.cards.size()));
    Press(hand_->GetChild(c.child), c.state);
    EXPECT_EQ(table_.Count(GUIN_PEEKCARD), 0) << c.what;
    EXPECT_TRUE(hand_->IsHoleHidden()) << c.what;
    EXPECT_EQ(hand_->GetPeekTime(), 0u) << c.what;
  }
  // A face-down hand of backs has nothing to peek at either.
  hand_->FaceDown(2);
  Press(hand_->GetChild(1));
  EXPECT_EQ(table_.Count(GUIN_PEEKCARD), 0);
  // A press that reaches the hand from a control outside its row is not a card.
  GUI stranger;
  ASSERT_TRUE(stranger.Create("stranger", 1, 1, hand_, 0));
  SetCards({0x41, 0x0D});
  Press(&stranger);
  EXPECT_EQ(table_.Count(GUIN_PEEKCARD), 0);
}

// The elapsed time has to come from an unsigned difference: from 0xFFFFFF00 to 0x500 it is 256 +
// 1280 = 1536 ms. Comparing the ticks directly would go wrong at the wrap.
TEST_F(CardHandTest, APeekRunsOnAcrossTheTickCountWrapAndFromTickZero) {
  hand_->SetMode(HAND_MODE_HOLE);
  SetCards({0x41, 0x0D});
  g_now = 0xFFFFFF00u;
  Press(Sprite(hand_, 1));
  g_now = 0x500;  // 1536 ms later
  table_.UpdateTree(0.03f);
  EXPECT_FALSE(hand_->IsHoleHidden());
  g_now = 0x7E0;  // 2272 ms later
  table_.UpdateTree(0.03f);
  EXPECT_TRUE(hand_->IsHoleHidden());

  // A peek time of 0 means that there is no peek, so a press at tick 0 has to be recorded as
  // another value. The check at 2002 leaves room for a start kept as 1, which is then 2001 ms ago.
  g_now = 0;
  Press(Sprite(hand_, 1));
  EXPECT_NE(hand_->GetPeekTime(), 0u);
  g_now = 2002;
  table_.UpdateTree(0.03f);
  EXPECT_TRUE(hand_->IsHoleHidden());
  EXPECT_EQ(table_.Count(GUIN_PEEKCARD), 2);
}

TEST_F(CardHandTest, PressesRaiseAndLowerCardsInRaiseMode) {
  SetCards({0x01, 0x02, 0x03});
  CardSprite* second = Sprite(hand_, 1);
  Press(second);
  // The raised state is a bit in the card itself, so 0x02 becomes 0x82 in the hand and in the
  // sprite, and the sprite moves up from 20 to 0.
  EXPECT_EQ(hand_->GetCard(1), 0x82);
  EXPECT_EQ(second->GetCard(), 0x82);
  EXPECT_EQ(second->GetY(), 0);
  EXPECT_EQ(second->GetX(), 20);
  // A double click toggles just as a press does, while the plain click below changes nothing.
  Press(second, MSTATE_DBLCLK);
  EXPECT_EQ(hand_->GetCard(1), 0x02);
  EXPECT_EQ(second->GetY(), 20);
  Press(second, MSTATE_CLICK);
  EXPECT_EQ(hand_->GetCard(1), 0x02);

  hand_->SetRaised(Sprite(hand_, 2), 0, 1);
  // These arguments set the card raised whatever its state. A toggle would have put it down again
  // here.
  hand_->SetRaised(Sprite(hand_, 2), 0, 1);  // no change, no move
  EXPECT_EQ(Sprite(hand_, 2)->GetY(), 0);
  Sprite(hand_, 0)->OnRaise(0, 0, 1);
  EXPECT_EQ(hand_->GetCard(0), 0x81);
  Press(second);
  // Returns how many cards were lowered. All three are up at this point, so the second call finds
  // none and returns 0.
  EXPECT_EQ(hand_->LowerAll(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(IsCardRaised(hand_->GetCard(i)));
    EXPECT_EQ(Sprite(hand_, i)->GetY(), 20);
  }
  EXPECT_EQ(hand_->LowerAll(), 0u);
  // Index 1 was pressed several times, but in raise mode that is not a peek.
  EXPECT_EQ(table_.Count(GUIN_PEEKCARD), 0);
}

TEST_F(CardHandTest, RaisingIsRefusedOutsideRaiseModeAndForSpritesOfAnotherRow) {
  SetCards({0x01, 0x02});
  CardHand* other = NewHand();
  const CardByte card = 0x05;
  other->Append(&card);
  // The sprite is at index 0 of the other hand, and hand_ has a card at index 0 too. Neither may
  // change through it.
  hand_->SetRaised(Sprite(other, 0), 1, 0);
  EXPECT_EQ(other->GetCard(0), 0x05);
  EXPECT_EQ(Sprite(other, 0)->GetY(), 20);
  hand_->SetRaised(nullptr, 1, 0);

  hand_->SetMode(HAND_MODE_HOLE);
  Press(Sprite(hand_, 0));
  hand_->SetRaised(Sprite(hand_, 0), 0, 1);
  Sprite(hand_, 0)->OnRaise(0, 0, 1);
  EXPECT_EQ(hand_->GetCard(0), 0x01);
  EXPECT_EQ(Sprite(hand_, 0)->GetY(), 20);

  // A pooled sprite belongs to no hand.
  hand_->SetMode(HAND_MODE_RAISE);
  // The pointer stays valid after Clear(), because the sprite moves to the pool and is not
  // destroyed.
  CardSprite* pooled = Sprite(hand_, 1);
  hand_->Clear();
  pooled->OnRaise(0, 0, 1);
  hand_->SetRaised(pooled, 1, 0);
  EXPECT_EQ(CardPoolSize(), 2u);
}

TEST_F(CardHandTest, ARightPressLaysTheRowOutAgain) {
  SetCards({0x01, 0x02});
  // Moved out of place by hand, so that the return to x 20 proves that a layout took place.
  Sprite(hand_, 1)->MoveTo(200, 200);
  Sprite(hand_, 1)->OnRButton(0, 0, MSTATE_UP);
  EXPECT_EQ(Sprite(hand_, 1)->GetX(), 200);
  Sprite(hand_, 1)->OnRButton(0, 0, MSTATE_DOWN);
  EXPECT_EQ(Sprite(hand_, 1)->GetX(), 20);
  EXPECT_EQ(Sprite(hand_, 1)->GetY(), 20);
}

TEST_F(CardHandTest, RemovingCardsComparesWholeBytesAndAlwaysLaysOut) {
  // 0x81 is the raised form of 0x01 but another byte, so it stays. Both copies of 0x01 go, and so
  // does 0x43.
  SetCards({0x01, 0x81, 0x22, 0x01, 0x43});
  const CardByte gone[2] = {0x01, 0x43};
  EXPECT_EQ(hand_->RemoveCards(gone, 2), 0u);
  ASSERT_EQ(hand_->GetCount(), 2u);
  EXPECT_EQ(hand_->GetCard(0), 0x81);
  EXPECT_EQ(hand_->GetCard(1), 0x22);
  EXPECT_EQ(hand_->GetChildCount(), 2u);

  // The card asked for is not in the hand, yet the displaced sprite must return to its place.
  Sprite(hand_, 1)->MoveTo(300, 300);
  const CardByte absent = 0x6D;
  hand_->RemoveCards(&absent, 1);
  EXPECT_EQ(hand_->GetCount(), 2u);
  EXPECT_EQ(Sprite(hand_, 1)->GetX(), 20);
  // A null list leaves the hand as it is, whatever count comes with it.
  hand_->RemoveCards(nullptr, 5);
  EXPECT_EQ(hand_->GetCount(), 2u);
}

TEST_F(CardHandTest, AppendingAndFacingDownKeepTheCardsInDealOrder) {
  const CardByte cards[3] = {0x0E, 0x2B, 0x0F};
  for (const CardByte& card : cards) EXPECT_EQ(hand_->Append(&card), 1u);
  EXPECT_EQ(hand_->Append(nullptr), 0u);
  ASSERT_EQ(hand_->GetCount(), 3u);
  // 0x0E and 0x0F have the frames after the 52 numbered by suit, 53 and 54. 0x2B is 13 + 11 = 24.
  EXPECT_EQ(Sprite(hand_, 0)->GetFrame(), 53);
  EXPECT_EQ(Sprite(hand_, 1)->GetFrame(), 24);
  EXPECT_EQ(Sprite(hand_, 2)->GetFrame(), 54);
  EXPECT_EQ(hand_->FaceDown(hand_->GetCount()), 1u);
  ASSERT_EQ(hand_->GetChildCount(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(hand_->GetCard(i), CARD_BACK);
    EXPECT_EQ(Sprite(hand_, i)->GetFrame(), 0);
    EXPECT_STREQ(Sprite(hand_, i)->GetName(), "纸牌 方块 NN");
  }
  // An index past the end gives 0 instead of reading beyond the cards.
  EXPECT_EQ(hand_->GetCard(3), 0);
  // A null list with a count empties the hand. Unlike Clear(), this also lays out, so the width
  // returns to that of one card.
  hand_->SetCards(nullptr, 3);
  EXPECT_EQ(hand_->GetCount(), 0u);
  EXPECT_EQ(hand_->GetWidth(), kCardW);
}

TEST_F(CardHandTest, AHandHoldsNoMoreThanADeck) {
  // The count is cut down to kMaxCards and the call still succeeds, while appending to a full hand
  // is refused.
  EXPECT_EQ(hand_->FaceDown(0xFFFFFFFFu), 1u);
  EXPECT_EQ(hand_->GetCount(), CardHand::kMaxCards);
  const CardByte card = 0x01;
  EXPECT_EQ(hand_->Append(&card), 0u);
  EXPECT_EQ(hand_->GetCount(), CardHand::kMaxCards);
  std::vector<CardByte> many(1000, 0x02);
  hand_->SetCards(many.data(), static_cast<std::uint32_t>(many.size()));
  EXPECT_EQ(hand_->GetCount(), CardHand::kMaxCards);
  EXPECT_EQ(hand_->GetChildCount(), CardHand::kMaxCards);
  // A full hand has 18 rows of three, so there are 17 steps of 40 besides the headroom of 20.
  EXPECT_EQ(hand_->GetHeight(), kCardH + 40 * 17 + 20);
}

TEST_F(CardHandTest, ARefusedSpriteStopsTheLayoutWithAWarningAndGoesBackToThePool) {
  SetCards({0x01});
  CardSprite* blocker = Sprite(hand_, 0);
  hand_->Clear();
  // A pooled sprite that holds the hand cannot become the hand's child.
  CardHand* other = NewHand();
  // The hand has to leave the table first, so that it can be put under the pooled sprite.
  table_.RemoveChild(hand_, false);
  ASSERT_TRUE(blocker->AddChild(hand_, 0, 0));
  // The pool offers the blocker for the first card. The layout stops there instead of going on to
  // the next card, so none of the three is drawn.
  SetCards({0x01, 0x02, 0x03});
  EXPECT_EQ(hand_->GetChildCount(), 0u);
  EXPECT_TRUE(log_.Has("GetOneCard() == ERR")) << log_.Text();
  // The refused sprite must not get lost: it goes back to the pool, and the layout below takes it
  // for the first card.
  EXPECT_EQ(CardPoolSize(), 1u);
  blocker->RemoveChild(hand_, false);
  ASSERT_TRUE(table_.AddChild(hand_, 0, 0));
  hand_->Layout();
  EXPECT_EQ(hand_->GetChildCount(), 3u);
  EXPECT_EQ(hand_->GetChild(0), blocker);
  EXPECT_EQ(other->GetChildCount(), 0u);
}

TEST_F(CardHandTest, ASpriteReportsTheEndOfItsPathAsCardMoved) {
  SetCards({0x01});
  CardSprite* sprite = Sprite(hand_, 0);
  Table owner;
  ASSERT_TRUE(owner.Create("owner", 1, 1, nullptr, 0));
  // The sprite normally reports to its hand, so it gets another owner here to make the
  // notification visible.
  sprite->SetOwner(&owner);
  ASSERT_TRUE(sprite->MoveLinear(10, 10, 1, false));
  table_.UpdateTree(0.03f);  // the step
  EXPECT_TRUE(owner.notices.empty());
  table_.UpdateTree(0.03f);  // the path's closing step
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_EQ(owner.notices[0].code, GUIN_CARDMOVED);
  EXPECT_EQ(owner.notices[0].sender, sprite);
  // The local owner dies at the end of this test, but the sprite lives until TearDown(), so it
  // must not keep pointing there.
  sprite->SetOwner(hand_);
}

TEST_F(CardHandTest, TheFirstSpriteIsMadeWithAllFramesAtTheirOwnSize) {
  // The pool is empty at this point, so the sprite is newly made. It has a hand as owner but no
  // parent.
  CardSprite* sprite = GetOneCard(hand_);
  ASSERT_NE(sprite, nullptr);
  EXPECT_STREQ(sprite->GetName(), "扑克牌");
  EXPECT_EQ(sprite->GetFrameCount(), 55u);
  EXPECT_EQ(sprite->GetWidth(), kCardW);
  EXPECT_EQ(sprite->GetHeight(), kCardH);
  EXPECT_EQ(sprite->GetFrame(), 0);
  EXPECT_EQ(sprite->GetClassInfo(), &GUI::kClassInfo);
  // Its notifications go to the owner it was handed out for.
  sprite->OnPathEnd();
  EXPECT_EQ(table_.Count(GUIN_CARDMOVED), 0);
  sprite->SetOwner(&table_);
  sprite->OnPathEnd();
  EXPECT_EQ(table_.Count(GUIN_CARDMOVED), 1);
  sprite->SetOwner(nullptr);

  EXPECT_FALSE(PutCardInPool(nullptr));
  EXPECT_TRUE(PutCardInPool(sprite));
  // A sprite can be in the pool just once. A second entry would let two callers receive the same
  // sprite.
  EXPECT_FALSE(PutCardInPool(sprite));
  EXPECT_EQ(CardPoolSize(), 1u);
  // A frame left over from earlier use must not show, so handing the sprite out resets it to 0.
  sprite->SetFrame(7, true, false);
  EXPECT_EQ(GetOneCard(nullptr), sprite);
  EXPECT_EQ(sprite->GetFrame(), 0);
  ASSERT_TRUE(table_.AddChild(sprite, 0, 0));
  // A sprite that still has a parent is refused, as it would otherwise be in a row and in the pool
  // at once.
  EXPECT_FALSE(PutCardInPool(sprite));
  table_.RemoveChild(sprite, false);
  // It is now in neither the pool nor a tree, so the test has to delete it itself.
  delete sprite;
}

// A hand that records what its sprites tell it, besides doing what a hand does.
class RecordingHand : public CardHand {
 public:
  // Records the notification before passing it on, so the hand behaves as usual.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) override {
    notices.push_back({sender, code});
    return CardHand::OnNotify(sender, code, wParam, lParam);
  }
  std::vector<Notice> notices;
};

// The sprite is handed out unattached, so only its owner can hear it: made anew or taken
// from the pool, its notifications go to the hand it was handed out for.
TEST_F(CardHandTest, ASpriteHandedOutNotifiesTheHandItWasHandedOutFor) {
  // The new sprite comes first, while the pool is empty. The second pass makes a spare without an
  // owner and puts it in the pool, so that the hand receives a used one.
  for (bool pooled : {false, true}) {
    SCOPED_TRACE(pooled ? "from the pool" : "made anew");
    if (pooled) {
      CardSprite* spare = GetOneCard(nullptr);
      ASSERT_NE(spare, nullptr);
      ASSERT_TRUE(PutCardInPool(spare));
    }
    ASSERT_EQ(CardPoolSize(), pooled ? 1u : 0u);
    RecordingHand hand;
    ASSERT_TRUE(hand.Create("hand", 1, 1, nullptr, 0));
    CardSprite* sprite = GetOneCard(&hand);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetParent(), nullptr);
    sprite->OnPathEnd();
    ASSERT_EQ(hand.notices.size(), 1u);
    EXPECT_EQ(hand.notices[0].sender, sprite);
    EXPECT_EQ(hand.notices[0].code, GUIN_CARDMOVED);
    // The hand is local to this pass, so the sprite gives up its owner and is deleted before the
    // hand goes.
    sprite->SetOwner(nullptr);
    delete sprite;
  }
}

TEST_F(CardHandTest, DestroyedSpritesAndHandsLeaveNoPointerBehind) {
  SetCards({0x01, 0x02, 0x03});
  CardSprite* a = Sprite(hand_, 0);
  hand_->Clear();
  // The pool keeps pointers, so the destroyed sprite has to drop out of it: three become two, and
  // the next SetCards() must not receive it.
  delete a;  // a pooled sprite leaves the pool
  EXPECT_EQ(CardPoolSize(), 2u);
  SetCards({0x01, 0x02});
  EXPECT_EQ(CardPoolSize(), 0u);
  delete Sprite(hand_, 0);  // a sprite of the row leaves the row
  EXPECT_EQ(hand_->GetChildCount(), 1u);
  // The hand still holds both cards, since only a sprite was destroyed. The layout finds one for
  // the card that lost its own.
  hand_->Layout();
  EXPECT_EQ(hand_->GetChildCount(), 2u);
  EXPECT_EQ(hand_->Clear(), 2u);
  hand_->SetCards(nullptr, 0);

  SetCards({0x01, 0x02});
  table_.RemoveChild(hand_, false);
  // Taken off the list first, or TearDown() would delete the hand a second time.
  std::erase(hands_, hand_);
  delete hand_;  // its row goes with it
  hand_ = nullptr;
  EXPECT_EQ(CardPoolSize(), 0u);
  CardHand* other = NewHand();
  const CardByte cards[2] = {0x0D, 0x0C};
  // Both sprites have to be obtained anew. A pointer left over from the deleted row would turn up
  // here.
  other->SetCards(cards, 2);
  EXPECT_EQ(other->GetChildCount(), 2u);
}

// Without the "cardface" animation no sprite can be made: the cards are held but not drawn.
class CardHandWithoutFaces : public resource_test::ResourceTest {};

TEST_F(CardHandWithoutFaces, CardsWithoutSpritesTakeNoPlace) {
  EXPECT_EQ(GetOneCard(nullptr), nullptr);
  GUI table;
  ASSERT_TRUE(table.Create("table", 100, 100, nullptr, 0));
  auto* hand = new CardHand;
  ASSERT_TRUE(hand->Create("hand", 5, 5, nullptr, 0));
  ASSERT_TRUE(table.AddChild(hand, 0, 0));
  EXPECT_EQ(hand->GetCardWidth(), 0u);
  const CardByte cards[2] = {0x01, 0x02};
  // Succeeds although nothing can be drawn, because the cards themselves are kept.
  EXPECT_EQ(hand->SetCards(cards, 2), 1u);
  EXPECT_EQ(hand->GetCount(), 2u);
  EXPECT_EQ(hand->GetChildCount(), 0u);
  // With a card size of 0 only the spacing is left: 20 for the second card, and 20 of headroom in
  // the height.
  EXPECT_EQ(hand->GetWidth(), 20);
  EXPECT_EQ(hand->GetHeight(), 20);
  EXPECT_EQ(CardPoolSize(), 0u);
}

}  // namespace

// The table built from the program's skin: its controls, what starts hidden, the frame calls of
// the build, the seat mapping, the layout for four seats and for two players, the pot counter
// and dragging kept on the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include "game/aligned_label.h"
#include "game/countdown_clock.h"
#include "game/flash_anim.h"
#include "game/image_number.h"
#include "game/scroll_number.h"
#include "game/table/end_panel.h"
#include "game/table/prompt_dialog.h"
#include "game/table/sound_dialog.h"
#include "room/game_registration.h"
#include "tests/game/game_table_test_support.h"
#include "ui/button.h"
#include "ui/text_ctrl.h"

namespace tabletest {
namespace {

// The expected view is (seat + 4 - own) % 4 at a four-seat table: seat 0 seen from own seat 1
// gives 3, seat 1 seen from own seat 3 gives 2. With two players a foreign seat gives 2, even seat
// 3, and the own seat stays 0. A seat or own seat above 3 gives 4, which stands for no place at
// the table.
TEST(ViewSeat, SeatsCountFromTheOwnSeatAndTheTwoPlayerTableSeatsEveryoneElseAtTheTop) {
  struct Case {
    std::uint8_t seat, own;
    bool two;
    std::uint8_t view;
  };
  const Case cases[] = {
      {0, 0, false, 0}, {1, 0, false, 1}, {3, 0, false, 3}, {0, 1, false, 3}, {1, 3, false, 2},
      {3, 3, false, 0}, {1, 0, true, 2},  {0, 1, true, 2},  {3, 1, true, 2},  {1, 1, true, 0},
      {4, 0, false, 4}, {255, 0, true, 4}, {0, 4, false, 4}, {2, 255, true, 4},
  };
  for (const Case& c : cases) {
    // The casts to int make a failure print numbers; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(ViewSeatOf(c.seat, c.own, c.two), c.view) << int(c.seat) << " own " << int(c.own) << " two " << c.two;
  }
}

using TableBuild = TableTest;

// Control names carry the view seat, so the loop builds them from v. The widths and heights
// checked here are the ones the layout tests below use as plain numbers, so a new skin size has to
// be changed in both places.
TEST_F(TableBuild, EveryControlIsMadeFromTheSkinAndTheWaitingOnesStartHidden) {
  const GameTable::Controls& c = C();
  EXPECT_STREQ(c.pot->GetName(), "游戏中心背景");
  EXPECT_EQ(c.pot->GetWidth(), 260);
  EXPECT_STREQ(c.backgroundLabel->GetName(), "TEXTUI");
  EXPECT_FALSE(c.backgroundLabel->IsVisible());
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    EXPECT_STREQ(c.hands[v]->GetName(), ("玩家" + std::to_string(v) + "手牌").c_str());
    EXPECT_EQ(c.hands[v]->GetMode(), static_cast<std::uint32_t>(HAND_MODE_HOLE));
    EXPECT_STREQ(c.piles[v]->GetName(), ("玩家" + std::to_string(v) + "的筹码").c_str());
    EXPECT_EQ(c.piles[v]->GetSeat(), v);
    EXPECT_EQ(c.piles[v]->GetWidth(), 133);
    EXPECT_EQ(c.piles[v]->GetHeight(), 122);
    // The list type is spelled out because the controls have different classes and the element
    // type could not be deduced from them.
    for (const GUI* hidden : std::initializer_list<const GUI*>{c.nameLabels[v], c.waitingSprites[v],
                              c.piles[v], c.readyMarks[v]}) {
      EXPECT_FALSE(hidden->IsVisible()) << hidden->GetName();
    }
    EXPECT_EQ(c.readyMarks[v]->GetWidth(), 53);
    EXPECT_EQ(c.seatAnims[v]->GetWidth(), 128);
  }
  EXPECT_EQ(c.sidePanels[0]->GetWidth(), 104);
  EXPECT_EQ(c.sidePanels[1]->GetWidth(), 32);
  for (const GUI* hidden : std::initializer_list<const GUI*>{c.startButton, c.followButton,
        c.allInButton, c.giveUpButton,
        c.raiseButtons[0], c.raiseButtons[2], c.wideBackground,
        c.narrowBackground, c.clock, c.allInAnims[0], c.allInAnims[1],
        c.soundDialog, c.confirmDialog,
        c.noticeDialog, c.endPanel, c.showHandMark}) {
    EXPECT_FALSE(hidden->IsVisible()) << hidden->GetName();
  }
  // The price numbers are children of their raise buttons and hold 9999 until a raise options
  // message prices them.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(c.raiseNumbers[k]->GetParent(), c.raiseButtons[k]);
    EXPECT_EQ(c.raiseNumbers[k]->GetNumber(), 9999u);
  }
  for (const ScrollNumber* digit : c.potDigits) EXPECT_EQ(digit->GetParent(), c.potBar);
  // Seat 4 means that nobody holds the show-hand mark; placing the mark at seat 4 hides it.
  EXPECT_EQ(table_->GetShowHandSeat(), 4u);
  EXPECT_EQ(table_->GetRoleHolder(ROLE_KEYFOCUS), table_);
}

TEST_F(TableBuild, BuildingHidesTheEmoteButtonAndAnnouncesTheGame) {
  // A second table on the same frame, made as the frame makes it, to see the calls of its build.
  const GameViewFactory* factory = GetGameViewFactory();
  ASSERT_NE(factory, nullptr);
  ASSERT_NE(factory->create, nullptr);
  GameViewBase* other = factory->create();
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->Create("游戏UI", kW, kH));
  // The button is shown after Create and before AddChild, so finding it hidden afterwards proves
  // that joining the tree is what hides it. Without this line a button that was hidden from the
  // start would pass as well.
  frame_->buttons[4]->Show(true);
  ASSERT_TRUE(root_->AddChild(other, 0, 28));
  EXPECT_FALSE(frame_->buttons[4]->IsVisible());
  EXPECT_EQ(frame_->Calls("SetGameId"), std::vector<std::string>{"SetGameId(120081117)"});
}

TEST_F(TableBuild, FourSeatLayoutPlacesEachSeatAtItsSide) {
  const GameTable::Controls& c = C();
  const GUI* pot = c.pot;
  // Centring halves the space left over: the pot is 260 px wide and high, so (kW - 260) / 2
  // remains on its left.
  EXPECT_EQ(pot->GetX(), (kW - 260) / 2);
  EXPECT_EQ(pot->GetY(), (kH - 260) / 2);
  const AlignedLabel* const* L = c.nameLabels;
  // Labels count as 104 by 32 px here and keep 10 px from the table's edge. The right and bottom
  // ones therefore subtract their own size as well as the margin.
  EXPECT_EQ(L[0]->GetX(), (kW - 104) / 2);
  EXPECT_EQ(L[0]->GetY(), kH - 32 - 10);
  EXPECT_EQ(L[1]->GetX(), 10);
  EXPECT_EQ(L[1]->GetY(), (kH - 122) / 2 - 60 - 32);
  EXPECT_EQ(L[2]->GetY(), 10);
  EXPECT_EQ(L[3]->GetX(), kW - 104 - 10);
  // Side panels beside the pot, 25 px off.
  EXPECT_EQ(c.sidePanels[0]->GetY(), pot->GetY() + 260 + 25);
  // Panels left of or above the pot subtract their own thickness of 32 px plus the gap; those
  // right of or below it add the pot's 260 px plus the gap. Both ways leave the same 25 px free.
  EXPECT_EQ(c.sidePanels[1]->GetX(), pot->GetX() - 32 - 25);
  EXPECT_EQ(c.sidePanels[2]->GetY(), pot->GetY() - 32 - 25);
  EXPECT_EQ(c.sidePanels[3]->GetX(), pot->GetX() + 260 + 25);
  // Ready marks above the labels, below the top one.
  EXPECT_EQ(c.readyMarks[0]->GetY(), L[0]->GetY() - 27 - 5);
  EXPECT_EQ(c.readyMarks[2]->GetY(), L[2]->GetY() + 32 + 5);
  // Hands: the own one above its label, the others under theirs.
  const CardHand* const* hand = c.hands;
  // The own hand's bottom edge touches its label's top, so the position depends on the hand's
  // current height. The left hand instead starts 12 px below its label's top and overlaps it by 20
  // px.
  EXPECT_EQ(hand[0]->GetY(), L[0]->GetY() - hand[0]->GetHeight());
  EXPECT_EQ(hand[1]->GetX(), 10);
  EXPECT_EQ(hand[1]->GetY(), L[1]->GetY() + 32 - 20);
  // The first card needs its full width and each further step takes 20 px, rounded down. With a
  // card 70 px wide on a table of 1000 px this would be 930 / 20 = 46. At a four-seat table the
  // top hand has a fixed 3 per row instead.
  EXPECT_EQ(hand[0]->GetCardsPerRow(), (kW - hand[0]->GetCardWidth()) / 20);
  EXPECT_EQ(hand[2]->GetCardsPerRow(), 3u);
  // Piles beside their hands and the bet numbers 4 px under the piles' tops.
  EXPECT_EQ(c.piles[0]->GetX(), hand[0]->GetX() - 133 - 15);
  EXPECT_EQ(c.piles[3]->GetX(), kW - 133 - 15);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(c.betNumbers[v]->GetY(), c.piles[v]->GetY() + 4);
  // The action area from the own label.
  const int x0 = L[0]->GetX() + 130, y0 = L[0]->GetY() - 120;
  // The action buttons have fixed offsets from one origin, 130 px right of and 120 px above the
  // own label's corner, so the group moves with the label.
  EXPECT_EQ(c.followButton->GetPos().x, x0 + 9);
  EXPECT_EQ(c.giveUpButton->GetPos().y, y0 + 107);
  EXPECT_EQ(c.raiseButtons[2]->GetPos().x, x0 + 91);
  EXPECT_EQ(c.raiseButtons[2]->GetPos().y, y0 + 104);
  // Two button heights above the label's top leave a gap of one button height between the two.
  EXPECT_EQ(c.startButton->GetY(), L[0]->GetY() - 2 * c.startButton->GetHeight());
  // Waiting sprites at the edges.
  EXPECT_EQ(c.waitingSprites[1]->GetX(), 10);
  EXPECT_EQ(c.waitingSprites[3]->GetX(), kW - c.waitingSprites[3]->GetWidth() - 10);
  // Dialogs in the middle.
  EXPECT_EQ(c.confirmDialog->GetX(), (kW - 294) / 2);
  EXPECT_EQ(c.confirmDialog->GetY(), (kH - 139) / 2);
}

TEST_F(TableBuild, PlayerListLayoutAndFrameControlsFollowTheTable) {
  // Setting the size runs the layout, which also passes the player list's offsets and insets to
  // the frame.
  table_->SetSize(kW, kH);
  const std::vector<std::string> expected = {"SetUserListListOffset(0,-3)", "SetUserListListInset(18,0)"};
  // Calls matches by the beginning of the recorded text: "SetUserListList" finds both the offset
  // and the inset call, and their order counts in the comparison.
  EXPECT_EQ(frame_->Calls("SetUserListList"), expected);
  EXPECT_EQ(frame_->Calls("SetUserListVScrollOffset"), std::vector<std::string>{"SetUserListVScrollOffset(0,21)"});
  EXPECT_EQ(frame_->Calls("SetUserListVScrollInset"), std::vector<std::string>{"SetUserListVScrollInset(0,-17)"});
  EXPECT_EQ(frame_->Calls("SetUserListHScrollInset"), std::vector<std::string>{"SetUserListHScrollInset(9,0)"});
  // This frame button is measured from the corner of a 1024 by 768 window, not from kW and kH.
  EXPECT_EQ(frame_->buttons[6]->GetX(), 1024 - 49);
  EXPECT_EQ(frame_->buttons[6]->GetY(), 768 - 37);
}

TEST_F(TableBuild, ATableNarrowerThanACardKeepsOneCardPerRow) {
  for (int width : {1, 10, 60}) {
    SCOPED_TRACE(width);
    table_->SetSize(width, kH);
    // The per-row formula turns negative when the table is narrower than a card, and the count is
    // unsigned. With a 70 px card and a width of 10, -60 / 20 = -3 would wrap to a huge number.
    // The upper bound catches such a wrap and the lower one a row of no cards.
    EXPECT_LE(C().hands[0]->GetCardsPerRow(), 3u);
    EXPECT_GE(C().hands[0]->GetCardsPerRow(), 1u);
  }
}

TEST_F(TableBuild, TwoPlayerTableHidesTheSideSeatsAndLaysOutTheTopOneAsAnOpponent) {
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  EXPECT_TRUE(table_->IsTwoPlayer());
  EXPECT_EQ(frame_->Calls("SetSeatCount"), std::vector<std::string>{"SetSeatCount(2)"});
  const GameTable::Controls& c = C();
  // Views 1 and 3 are the left and right sides, which no seat maps to once the table is for two.
  for (int v : {1, 3}) {
    for (const GUI* hidden : std::initializer_list<const GUI*>{c.nameLabels[v], c.waitingSprites[v],
                              c.piles[v], c.betNumbers[v],
                              c.sidePanels[v]}) {
      EXPECT_FALSE(hidden->IsVisible()) << v << " " << hidden->GetName();
    }
  }
  EXPECT_FALSE(c.total1->IsVisible());
  EXPECT_FALSE(c.total3->IsVisible());
  // The layout is run again after the switch, since the top hand's row length and its pile's place
  // depend on the two-player mode.
  table_->SetSize(kW, kH);
  // The opponent's hand lays out rows as wide as the own one.
  EXPECT_EQ(c.hands[2]->GetCardsPerRow(), (kW - c.hands[2]->GetCardWidth()) / 20);
  EXPECT_EQ(c.piles[2]->GetX(), c.hands[2]->GetX() + c.hands[2]->GetWidth() + 10);
  // Any other size keeps four seats.
  EXPECT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(4)), 1);
  // The mode goes one way: a later table info with size 4 is handled but does not bring the side
  // seats back.
  EXPECT_TRUE(table_->IsTwoPlayer());
}

TEST_F(TableBuild, FourSeatTableStaysSoForAnyOtherSize) {
  // A size other than 2 still counts as handled and returns 1, but leaves the mode alone and sends
  // the frame no seat count.
  for (std::uint8_t size : {0, 3, 4, 255}) {
    EXPECT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(size)), 1);
    EXPECT_FALSE(table_->IsTwoPlayer()) << int(size);
  }
  EXPECT_TRUE(frame_->Calls("SetSeatCount").empty());
}

TEST_F(TableBuild, PotCounterShowsOneDigitPerPrintedDigitUnitsRightmost) {
  struct Case {
    std::uint32_t total;
    std::string digits;  // units first
  };
  // The strings run from the units up, so 1205 reads "5021". Zero shows one digit rather than an
  // empty counter, and the largest 32-bit total, 4294967295, needs ten.
  const Case cases[] = {{0, "0"}, {7, "7"}, {1205, "5021"}, {std::numeric_limits<std::uint32_t>::max(), "5927694924"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    table_->SetPotTotal(c.total);
    for (int k = 0; k < GameTable::kPotDigits; ++k) {
      const ScrollNumber* digit = C().potDigits[k];
      const bool shown = k < static_cast<int>(c.digits.size());
      EXPECT_EQ(digit->IsVisible(), shown) << k;
      if (shown) {
        EXPECT_EQ(digit->GetDigit(), static_cast<std::uint32_t>(c.digits[k] - '0')) << k;
      }
    }
  }
  // The last total has ten digits, so both compared digits are on show; index 0, the units, stands
  // to the right.
  EXPECT_GT(C().potDigits[0]->GetX(), C().potDigits[1]->GetX());
}

TEST_F(TableBuild, RefreshRollsThePotOnlyWhenItsTotalChanged) {
  C().pot->SetShare(300, 0);
  C().pot->SetShare(200, 2);
  table_->RefreshPot();
  EXPECT_EQ(table_->GetLastPotTotal(), 500u);
  // Shares of 300 and 200 make 500, so the hundreds digit at index 2 has to roll to 5. The roll
  // may be queued or already running, hence the sum of both.
  EXPECT_GT(C().potDigits[2]->GetQueuedMoves() + (C().potDigits[2]->GetStrip()->IsMoving() ? 1u : 0u), 0u);
  EXPECT_EQ(C().total0->GetNumber(), 300u);
  EXPECT_EQ(C().total2->GetNumber(), 200u);
  // No update runs between the two calls, so the second refresh itself must end the roll: with an
  // unchanged total it puts the digits at their final values at once.
  table_->RefreshPot();
  EXPECT_EQ(C().potDigits[2]->GetDigit(), 5u);
  EXPECT_FALSE(C().potDigits[2]->GetStrip()->IsMoving());
}

// The dragged position is the window's: x stays in [0, W - w] and y in [30, H + 30 - h], with
// W x H the table's size, so that a panel never hangs below the window's bottom edge.
TEST_F(TableBuild, DraggedEndPanelAndSoundDialogStayInTheWindow) {
  struct Case {
    GUI* child;
    platform::POINT wanted, kept;  // in the window
  };
  GUI* panel = C().endPanel;
  GUI* dialog = C().soundDialog;
  GUI* other = C().confirmDialog;
  // The cases are in window coordinates, and this pins where the table's origin lies in them.
  ASSERT_EQ(table_->GetAbsY(), 28);
  const Case cases[] = {
      {panel, {kW, 100}, {kW - panel->GetWidth(), 100}},
      {panel, {-50, 10}, {0, 30}},
      {panel, {20, 768}, {20, kH + 30 - panel->GetHeight()}},
      {panel, {40, 200}, {40, 200}},
      {dialog, {kW + 5, -5}, {kW - dialog->GetWidth(), 30}},
      {dialog, {-1, kH + 100}, {0, kH + 30 - dialog->GetHeight()}},
      {other, {-50, -50}, {-50, -50}},
  };
  for (const Case& c : cases) {
    // OnChildDragging corrects the point in place, so it gets a copy and the wanted position stays
    // available for the failure text. The confirm dialog is not clamped and keeps -50, -50.
    platform::POINT at = c.wanted;
    table_->OnChildDragging(c.child, &at);
    EXPECT_EQ(at.x, c.kept.x) << c.child->GetName() << " " << c.wanted.x << "," << c.wanted.y;
    EXPECT_EQ(at.y, c.kept.y) << c.child->GetName() << " " << c.wanted.x << "," << c.wanted.y;
  }
}

TEST_F(TableBuild, ShowHandMarkSitsBesideTheNameLabel) {
  const GameTable::Controls& c = C();
  struct Case {
    std::uint8_t seat;
    int dx;
  };
  // The mark is centred on the label and then moved 80 px sideways: to the right for seat 1, whose
  // label is at the left edge, and to the left for the others.
  for (const Case& k : {Case{0, -80}, Case{1, 80}, Case{2, -80}, Case{3, -80}}) {
    table_->PlaceShowHandMark(k.seat);
    EXPECT_TRUE(c.showHandMark->IsVisible());
    const GUI* label = c.nameLabels[k.seat];
    EXPECT_EQ(c.showHandMark->GetX(), label->GetX() + (label->GetWidth() - c.showHandMark->GetWidth()) / 2 + k.dx);
  }
  table_->PlaceShowHandMark(4);
  EXPECT_FALSE(c.showHandMark->IsVisible());
}

TEST_F(TableBuild, RightPressLowersTheRaisedCardsOfTheOwnHand) {
  CardHand* own = C().hands[0];
  const CardByte cards[2] = {static_cast<CardByte>(5 | kCardRaised), static_cast<CardByte>(9 | kCardRaised)};
  own->SetCards(cards, 2);
  table_->OnRButton(5, 5, MouseState{});
  // Comparing with the plain values shows that the raised flag is gone and the card below it is
  // unchanged.
  EXPECT_EQ(own->GetCard(0), 5);
  EXPECT_EQ(own->GetCard(1), 9);
}

}  // namespace
}  // namespace tabletest

// The table's game messages: the length check of every id, each handler's effect, hostile
// bodies that must change nothing beyond their clamped form, and the action bodies the table
// sends back.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/aligned_label.h"
#include "game/countdown_clock.h"
#include "game/image_number.h"
#include "game/scroll_number.h"
#include "game/table/end_panel.h"
#include "game/table/sound_dialog.h"
#include "tests/game/game_table_test_support.h"
#include "ui/button.h"
#include "ui/text_ctrl.h"

namespace tabletest {
namespace {

// These are the sounds the tests listen for. Played returns those heard since its last call and
// forgets them, which is why some tests call it and drop the result before the step they check.
const std::vector<std::string> kSounds = {"snd_start", "snd_cards", "snd_ante", "snd_follow", "snd_pass",
                                          "snd_m_quanya", "snd_w_quanya", "snd_win", "snd_lost", "snd_button"};

struct IdLength {
  std::uint16_t id;
  std::uint16_t length;
};
// Each id the table handles, with the exact byte length of its body. A changed message layout has
// to be changed here too.
const IdLength kBodies[] = {
    {GMSG_TABLE_INFO, 17}, {GMSG_INIT_GAME, 1}, {GMSG_END_GAME, 33}, {GMSG_CAN_START, 1},
    {GMSG_RAISE_OPTIONS, 8}, {GMSG_ROUND_END, 1}, {GMSG_DEAL, 50}, {GMSG_PEEK, 3},
    {GMSG_TURN, 9}, {GMSG_CARDS, 6}, {GMSG_ACTION, 6}, {GMSG_PLAYER_QUIT, 5},
};

using TableMessages = TableTest;

TEST_F(TableMessages, OnlyABodyOfExactlyItsLengthIsHandled) {
  for (const IdLength& m : kBodies) {
    SCOPED_TRACE(m.id);
    // One byte more than the message needs, so that the call with the overlong length still points
    // at memory that exists.
    const Body body(m.length + 1, 1);
    const std::vector<std::string> before = Snapshot();
    EXPECT_EQ(table_->OnGameMessage(m.id, body.data(), static_cast<std::uint16_t>(m.length - 1)), 0);
    EXPECT_EQ(table_->OnGameMessage(m.id, body.data(), static_cast<std::uint16_t>(m.length + 1)), 0);
    // A null body is refused even when the stated length is right.
    EXPECT_EQ(table_->OnGameMessage(m.id, nullptr, m.length), 0);
    EXPECT_EQ(Snapshot(), before);
    // The accepted call comes last because it may change the table; the next round takes its own
    // snapshot first.
    EXPECT_EQ(table_->OnGameMessage(m.id, body.data(), m.length), 1);
  }
}

TEST_F(TableMessages, IdsOutsideTheTableRangeAreNotHandled) {
  const Body body(64, 0);
  const std::vector<std::string> before = Snapshot();
  for (std::uint16_t id : {0, 1024, 1037, 1040, 1041, 1042, 0xFFFF}) {
    // Lengths 1, 6 and 50 fit real messages, so a refusal here can come from the id alone.
    for (std::uint16_t length : {1, 2, 6, 50}) EXPECT_EQ(table_->OnGameMessage(id, body.data(), length), 0) << id;
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TableMessages, HostileSeatsChangeNothing) {
  struct Case {
    const char* what;
    std::uint16_t id;
    Body body;
  };
  const Case cases[] = {
      {"cards seat 4", GMSG_CARDS, Cards(CARDS_DEAL, 4, 3, 1, 2, 3)},
      {"cards seat 255", GMSG_CARDS, Cards(CARDS_UPDATE, 255, 255, 1, 2, 3)},
      {"action seat 4", GMSG_ACTION, Action(ACT_ALL_IN, 4, 100)},
      {"to pot seat 7", GMSG_ACTION, Action(ACT_TO_POT, 7, 100)},
      {"action seat 255", GMSG_ACTION, Action(ACT_FOLLOW, 255, 100)},
      {"turn seat 4", GMSG_TURN, Turn(4, 20, 0x0F)},
      {"turn seat 255", GMSG_TURN, Turn(255, 20, 0x0F)},
      {"quit seat 4", GMSG_PLAYER_QUIT, PlayerQuit(4, 10)},
      {"quit seat 255", GMSG_PLAYER_QUIT, PlayerQuit(255, 10)},
  };
  // With the table and the frame both playing and the own hand empty, a valid turn would send a
  // request for the hand. The turns for seats 4 and 255 must not send even that.
  table_->SetTableState(TABLE_STATE_PLAYING);
  frame_->playing = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = Snapshot();
    // The body has the right length, so the message counts as handled and returns 1; the bad seat
    // is dropped inside the handler.
    EXPECT_EQ(Msg(c.id, c.body), 1);
    // One frame runs before the comparison, so that an effect which starts in the update would
    // show too.
    table_->UpdateTree(0.02f);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(frame_->sent.empty());
    EXPECT_TRUE(Played(kSounds).empty());
  }
  // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(TableMessages, AnOwnSeatOutsideTheTableMapsNothing) {
  // The message seats below are valid, but with own seat 4 each of them maps to view 4, which has
  // no controls.
  table_->SetOwnSeat(4);
  const std::vector<std::string> before = Snapshot();
  EXPECT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 0, 3, 1, 2, 3)), 1);
  EXPECT_EQ(Msg(GMSG_ACTION, Action(ACT_FOLLOW, 1, 100)), 1);
  EXPECT_EQ(Msg(GMSG_TURN, Turn(2, 20, 0x0F)), 1);
  EXPECT_EQ(Snapshot(), before);
}

// The clamp lines share one limiter across the tests of this program: an hour on the table's
// clock gives it its allowance back.
void LongAfterEarlierLines() { g_now += 3600 * 1000; }

// A server's bad counts are logged as a line: a box would stop the table once per message.
TEST_F(TableMessages, CardCountsAreCutToTheThreeSlotsOfABodyWithoutABox) {
  LongAfterEarlierLines();
  for (std::uint8_t count : {4, 255}) {
    SCOPED_TRACE(int(count));
    // A deal adds to what the hand holds, so each round starts from an empty hand. The update then
    // replaces the three cards, and the removal names the same three and leaves none.
    C().hands[1]->Clear();
    EXPECT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 1, count, 1, 2, 3)), 1);
    EXPECT_EQ(C().hands[1]->GetCount(), 3u);
    EXPECT_EQ(Msg(GMSG_CARDS, Cards(CARDS_UPDATE, 1, count, 4, 5, 6)), 1);
    EXPECT_EQ(C().hands[1]->GetCount(), 3u);
    EXPECT_EQ(Msg(GMSG_CARDS, Cards(CARDS_REMOVE, 1, count, 4, 5, 6)), 1);
    EXPECT_EQ(C().hands[1]->GetCount(), 0u);
  }
  EXPECT_TRUE(log_.Has("card count 255 cut to 3"));
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(TableMessages, ADealCutsEverySeatsCountToThreeWithOneLogLineAndNoBox) {
  LongAfterEarlierLines();
  DealSeat seats[4];
  const std::uint8_t counts[4] = {4, 255, 3, 0};
  for (int s = 0; s < 4; ++s) {
    seats[s].count = counts[s];
    // Each seat gets its own card values, for example 7, 8 and 9 for seat 2.
    for (int k = 0; k < 3; ++k) seats[s].cards[k] = static_cast<std::uint8_t>(1 + 3 * s + k);
  }
  EXPECT_EQ(Msg(GMSG_DEAL, Deal(seats)), 1);
  // Counts 4 and 255 are cut to 3, while 3 and 0 pass unchanged.
  const std::uint32_t held[4] = {3, 3, 3, 0};
  for (int v = 0; v < 4; ++v) EXPECT_EQ(C().hands[v]->GetCount(), held[v]) << v;
  const std::string text = log_.Text();
  const std::string line = "card counts 4 255 3 0 cut";
  ASSERT_NE(text.find(line), std::string::npos);
  // The second search starts one character after the first match, so it finds any further line. A
  // deal logs its four counts together, not one line per seat.
  EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A server that sends bad counts in every message fills neither the log nor the disk.
TEST_F(TableMessages, AFloodOfBadCountsWritesItsFirstLinesThenCountsTheRest) {
  LongAfterEarlierLines();
  // The clock stands still during the flood, so the 1000 messages fall into one period of the
  // limiter.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_UPDATE, 1, 255, 4, 5, 6)), 1);
  // The number of dropped lines is written with the first line let through after the period has
  // passed, which is why one more message follows the jump.
  g_now += 61 * 1000;
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_UPDATE, 1, 255, 4, 5, 6)), 1);
  const std::string text = log_.Text();
  std::size_t lines = 0;
  for (std::size_t at = text.find("cut to 3"); at != std::string::npos; at = text.find("cut to 3", at + 1)) ++lines;
  EXPECT_LE(lines, 11u);
  // One of the counted lines belongs to the message after the jump, so the flood wrote lines - 1
  // of them. With 11 lines found, 10 came from the flood and 990 must be reported as dropped. The
  // report says "cut:" and so is not counted by the search for "cut to 3".
  EXPECT_NE(text.find("card counts cut: " + std::to_string(1000 - (lines - 1)) + " similar lines dropped"),
            std::string::npos)
      << text;
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(TableMessages, AHandGrowsToAtMostADeckWithItsJokers) {
  // Thirty deals of three offer 90 cards; the hand stops taking them at kMaxCards.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 2, 3, 1, 2, 3)), 1);
  EXPECT_EQ(C().hands[2]->GetCount(), CardHand::kMaxCards);
}

TEST_F(TableMessages, ADealSetsBetsSharesCardsAndTheMark) {
  // From own seat 1, seat 0 is seen at view 3, as (0 + 4 - 1) % 4, and seat 2 at view 1. The
  // checks below use these views.
  table_->SetOwnSeat(1);
  C().nameLabels[3]->Show(true);  // absolute seat 0 sits on the right of seat 1
  DealSeat seats[4];
  // The fields are the card count, the cards, the share already in the pot and the bet lying on
  // the table. Shares go to the pot and bets to the pile, so the pot reads 300 + 200 = 500 without
  // the bet of 50.
  seats[0] = {2, {1, 20, 0}, 300, 50};
  seats[2] = {1, {7, 0, 0}, 200, 0};
  EXPECT_EQ(Msg(GMSG_DEAL, Deal(seats, 2)), 1);
  EXPECT_EQ(table_->GetTableState(), TABLE_STATE_PLAYING);
  EXPECT_EQ(frame_->Calls("SetPlaying"), std::vector<std::string>{"SetPlaying(1)"});
  EXPECT_EQ(C().hands[3]->GetCount(), 2u);
  std::uint8_t first = 1;
  // Cards travel in another numbering than the one the hands store, so the expected value goes
  // through the same conversion.
  WireCardToCardByte(&first);
  EXPECT_EQ(C().hands[3]->GetCard(0), first);
  EXPECT_FALSE(IsCardRaised(C().hands[3]->GetCard(0)));
  EXPECT_EQ(C().piles[3]->GetAmount(), 50u);
  EXPECT_TRUE(C().piles[3]->IsVisible());
  EXPECT_FALSE(C().piles[1]->IsVisible()) << "its label is hidden";
  EXPECT_TRUE(C().betNumbers[3]->IsVisible());
  EXPECT_EQ(C().betNumbers[3]->GetNumber(), 50u);
  EXPECT_EQ(table_->GetTableBet(3), 50u);
  EXPECT_EQ(C().pot->GetShare(3), 300u);
  EXPECT_EQ(C().pot->GetShare(1), 200u);
  EXPECT_EQ(C().total3->GetNumber(), 300u);
  EXPECT_EQ(C().potDigits[2]->GetDigit(), 5u);
  EXPECT_EQ(C().potBar->GetFrame(), 1);
  // The mark was given as absolute seat 2 and is kept as view seat 1.
  EXPECT_EQ(table_->GetShowHandSeat(), 1u);
  EXPECT_TRUE(C().showHandMark->IsVisible());
  // A mark seat outside the table is no error: it becomes 4 and takes the mark away.
  EXPECT_EQ(Msg(GMSG_DEAL, Deal(seats, 200)), 1);
  EXPECT_EQ(table_->GetShowHandSeat(), 4u);
  EXPECT_FALSE(C().showHandMark->IsVisible());
}

TEST_F(TableMessages, ATwoPlayerDealReadsOnlyTheFirstTwoSeats) {
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  DealSeat seats[4];
  seats[1] = {1, {9, 0, 0}, 10, 0};
  // Seats 2 and 3 would map to the top view as well. If they were read, the opponent's hand would
  // not hold one card nor his share stay at 10, so the large values expose it.
  seats[2] = {3, {1, 2, 3}, 999, 999};
  seats[3] = {3, {1, 2, 3}, 999, 999};
  EXPECT_EQ(Msg(GMSG_DEAL, Deal(seats)), 1);
  EXPECT_EQ(C().hands[2]->GetCount(), 1u);
  EXPECT_EQ(C().hands[1]->GetCount(), 0u);
  EXPECT_EQ(C().hands[3]->GetCount(), 0u);
  EXPECT_EQ(C().pot->GetShare(2), 10u);
}

TEST_F(TableMessages, FollowAndRaiseAddToTheSeatsPileAndShare) {
  struct Case {
    std::uint8_t action;
    std::uint32_t amount;
    const char* sound;
  };
  // The sound depends on the amount, not on the action: zero plays the follow sound and a real bet
  // the ante sound.
  const Case cases[] = {{ACT_FOLLOW, 0, "snd_follow"}, {ACT_FOLLOW, 500, "snd_ante"}, {ACT_RAISE, 0, "snd_follow"},
                        {ACT_RAISE, 300, "snd_ante"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.action) + " " + std::to_string(c.amount));
    // The cases share one table and add up, so each compares with the values from just before its
    // own message.
    const std::uint32_t pile = C().piles[1]->GetAmount();
    const std::uint32_t share = C().pot->GetShare(1);
    // A bet number is put on show first, so that an amount of zero has something to hide.
    C().betNumbers[0]->Show(true);
    EXPECT_EQ(Msg(GMSG_ACTION, Action(c.action, 1, c.amount)), 1);
    EXPECT_EQ(Played(kSounds), std::vector<std::string>{c.sound});
    EXPECT_EQ(C().piles[1]->GetAmount(), pile + c.amount);
    EXPECT_EQ(C().pot->GetShare(1), share + c.amount);
    EXPECT_EQ(C().potBar->GetFrame(), 1);
    if (c.amount == 0) {
      for (const BetNumber* bet : C().betNumbers) EXPECT_FALSE(bet->IsVisible());
    } else {
      EXPECT_TRUE(C().betNumbers[1]->IsVisible());
      EXPECT_EQ(C().betNumbers[1]->GetNumber(), c.amount);
    }
  }
}

TEST_F(TableMessages, AllInFliesInFromTheActingSeatAndSpeaksWithItsVoice) {
  struct Case {
    std::uint8_t seat;
    std::int32_t male;
    int dx, dy;
    const char* voice;
  };
  // The offset points to the acting seat's side: right for 3, left for 1, up for 2 and down for 0.
  // The record's male field picks the voice.
  const Case cases[] = {{3, 1, 300, 0, "snd_m_quanya"}, {1, 0, -300, 0, "snd_w_quanya"},
                        {2, 1, 0, -300, "snd_m_quanya"}, {0, 0, 0, 300, "snd_w_quanya"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.seat));
    frame_->records[c.seat].male = c.male;
    EXPECT_EQ(Msg(GMSG_ACTION, Action(ACT_ALL_IN, c.seat, 1000)), 1);
    const GUI* first = C().allInAnims[0];
    const int x = (kW - first->GetWidth()) / 2, y = (kH - first->GetHeight()) / 2;
    EXPECT_EQ(first->GetX(), x + c.dx);
    EXPECT_EQ(first->GetY(), y + c.dy);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(first->IsMoving());
    EXPECT_TRUE(C().allInAnims[1]->IsVisible());
    EXPECT_EQ(table_->GetShowHandSeat(), c.seat);
    EXPECT_TRUE(C().showHandMark->IsVisible());
    EXPECT_EQ(Played(kSounds), std::vector<std::string>{c.voice});
    // The amount is exactly 1000 because each seat acts once on this table.
    EXPECT_EQ(C().piles[c.seat]->GetAmount(), 1000u);
  }
  // The two parts of the animation report their ends separately, and each has to be hidden by its
  // own notification.
  table_->OnNotify(C().allInAnims[0], GUIN_ANIMATIONEND, 0, 0);
  table_->OnNotify(C().allInAnims[1], GUIN_ANIMATIONEND, 0, 0);
  EXPECT_FALSE(C().allInAnims[0]->IsVisible());
  EXPECT_FALSE(C().allInAnims[1]->IsVisible());
}

TEST_F(TableMessages, AnActionForASeatWithoutARecordTakesAZeroedRecordsVoice) {
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  frame_->seatCount = 2;
  // The record is filled in but lies beyond the frame's seat count. Hearing the other voice proves
  // that a zeroed record was used instead of this one.
  frame_->records[3].male = 1;
  EXPECT_EQ(Msg(GMSG_ACTION, Action(ACT_ALL_IN, 3, 700)), 1);
  EXPECT_EQ(Played(kSounds), std::vector<std::string>{"snd_w_quanya"});
  EXPECT_EQ(C().piles[2]->GetAmount(), 700u);
  EXPECT_EQ(C().pot->GetShare(2), 700u);
  EXPECT_EQ(Msg(GMSG_PEEK, Peek(3, 0)), 1);
  // A peek needs a name for its line, and a seat without a record has none.
  EXPECT_TRUE(frame_->Calls("AddSystemMessage").empty());
}

TEST_F(TableMessages, GivingUpTurnsTheHandDownAndMarksTheOwnPlayer) {
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 0, 3, 1, 2, 3)), 1);
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 2, 2, 4, 5)), 1);
  // Drops the sounds of the two deals, so that the last check sees just the two passes.
  Played(kSounds);
  EXPECT_EQ(Msg(GMSG_ACTION, Action(ACT_GIVE_UP, 2, 0)), 1);
  EXPECT_FALSE(table_->HasGivenUp());
  EXPECT_EQ(C().hands[2]->GetCount(), 2u);
  // Card value 0 is a face-down card: the hand keeps its count and loses its values. The given-up
  // flag changes for the own seat alone, which is why it stays false after seat 2 gives up.
  EXPECT_EQ(C().hands[2]->GetCard(0), 0) << "face down";
  EXPECT_EQ(Msg(GMSG_ACTION, Action(ACT_GIVE_UP, 0, 0)), 1);
  EXPECT_TRUE(table_->HasGivenUp());
  EXPECT_EQ(Played(kSounds), (std::vector<std::string>{"snd_pass", "snd_pass"}));
}

TEST_F(TableMessages, ToPotMovesTheAmountStraightIntoThePot) {
  C().betNumbers[2]->Show(true);
  EXPECT_EQ(Msg(GMSG_ACTION, Action(ACT_TO_POT, 2, 250)), 1);
  // Unlike a follow, this action leaves the pile alone, plays no sound and hides the bet numbers.
  EXPECT_EQ(C().piles[2]->GetAmount(), 0u);
  EXPECT_EQ(C().pot->GetShare(2), 250u);
  EXPECT_EQ(table_->GetLastPotTotal(), 250u);
  EXPECT_EQ(C().total2->GetNumber(), 250u);
  for (const BetNumber* bet : C().betNumbers) EXPECT_FALSE(bet->IsVisible());
  EXPECT_TRUE(Played(kSounds).empty());
}

TEST_F(TableMessages, RoundEndCollectsTheBetsIntoThePot) {
  DealSeat seats[4];
  seats[0].bet = 100;
  seats[3].bet = 40;
  ASSERT_EQ(Msg(GMSG_DEAL, Deal(seats)), 1);
  // A follow adds to the share at once, whereas the bets of a deal lie outside the pot until the
  // round ends. Seat 1 must therefore still have 60 and not 120 afterwards, while 100 and 40 are
  // added now: 100 + 60 + 40 = 200.
  ASSERT_EQ(Msg(GMSG_ACTION, Action(ACT_FOLLOW, 1, 60)), 1);
  C().clock->Show(true);
  EXPECT_EQ(Msg(GMSG_ROUND_END, Body{0}), 1);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(C().piles[v]->GetAmount(), 0u);
    EXPECT_EQ(table_->GetTableBet(v), 0u);
    EXPECT_FALSE(C().betNumbers[v]->IsVisible());
  }
  EXPECT_EQ(C().pot->GetShare(0), 100u);
  EXPECT_EQ(C().pot->GetShare(1), 60u);
  EXPECT_EQ(C().pot->GetShare(3), 40u);
  EXPECT_EQ(table_->GetLastPotTotal(), 200u);
  EXPECT_FALSE(C().clock->IsVisible());
}

TEST_F(TableMessages, RaiseOptionsPriceTheButtonsAndARaiseSendsTheLevel) {
  // The first three values are the raise levels and the last one the unit, so the buttons show 1,
  // 2 and 5 times 100.
  EXPECT_EQ(Msg(GMSG_RAISE_OPTIONS, RaiseOptions(1, 2, 5, 100)), 1);
  const std::uint32_t shown[3] = {100, 200, 500};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(C().raiseNumbers[k]->GetNumber(), shown[k]);
  C().raiseButtons[2]->Show(true);
  Click(C().raiseButtons[2]);
  ASSERT_EQ(frame_->sent.size(), 1u);
  EXPECT_EQ(frame_->sent[0].id, GMSG_ACTION);
  // The body carries the level 5, not the 500 chips shown on the button.
  EXPECT_EQ(frame_->sent[0].body, Action(ACT_RAISE, 0, 5));
}

TEST_F(TableMessages, RaiseOptionsShowThePilesOfSeatedPlayersWithCards) {
  // A pile needs both a visible name label and a card in the hand to be shown. View 1 has both,
  // view 2 has just the label and view 3 has neither.
  C().nameLabels[1]->Show(true);
  C().nameLabels[2]->Show(true);
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 1, 1, 5)), 1);
  EXPECT_EQ(Msg(GMSG_RAISE_OPTIONS, RaiseOptions(1, 2, 3, 10)), 1);
  EXPECT_TRUE(C().piles[1]->IsVisible());
  EXPECT_FALSE(C().piles[2]->IsVisible()) << "no cards";
  EXPECT_FALSE(C().piles[3]->IsVisible()) << "nobody seated";
}

TEST_F(TableMessages, TheActionButtonsSendTheirBodiesAndHideTheActionArea) {
  // A seat other than 0 shows that the bodies carry the absolute seat; the own view seat is 0 and
  // would give another body.
  table_->SetOwnSeat(2);
  struct Case {
    uiButton* button;
    Body body;
  };
  // No raise options have arrived, so the three raise buttons send the levels 1, 2 and 3.
  const Case cases[] = {
      {C().followButton, Action(ACT_FOLLOW, 2, 0)},     {C().allInButton, Action(ACT_ALL_IN, 2, 0)},
      {C().giveUpButton, Action(ACT_GIVE_UP, 2, 0)},    {C().raiseButtons[0], Action(ACT_RAISE, 2, 1)},
      {C().raiseButtons[1], Action(ACT_RAISE, 2, 2)},   {C().raiseButtons[2], Action(ACT_RAISE, 2, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->GetName());
    frame_->sent.clear();
    ASSERT_EQ(Msg(GMSG_TURN, Turn(2, 15, 0x0F)), 1);
    // An idle table ignores a turn for its buttons, so in the first round the second turn is the
    // one that shows them. The clicked button hides the area again, hence a new turn for each
    // case.
    table_->SetTableState(TABLE_STATE_SEATED);
    ASSERT_EQ(Msg(GMSG_TURN, Turn(2, 15, 0x0F)), 1);
    ASSERT_TRUE(c.button->IsVisible());
    Click(c.button);
    ASSERT_EQ(frame_->sent.size(), 1u);
    EXPECT_EQ(frame_->sent[0].id, GMSG_ACTION);
    EXPECT_EQ(frame_->sent[0].body, c.body);
    for (const GUI* hidden : std::initializer_list<const GUI*>{
             C().followButton, C().allInButton, C().giveUpButton, C().raiseButtons[0], C().raiseButtons[1],
             C().raiseButtons[2], C().wideBackground, C().narrowBackground}) {
      EXPECT_FALSE(hidden->IsVisible()) << hidden->GetName();
    }
  }
}

TEST_F(TableMessages, APressOnTheShownButtonsReachesThemThroughTheTree) {
  struct Case {
    int button;  // 0 follow, 1 all-in, 2 give up, 3 to 5 the raise levels
    Body body;
  };
  const Case cases[] = {{0, Action(ACT_FOLLOW, 0, 0)}, {1, Action(ACT_ALL_IN, 0, 0)}, {2, Action(ACT_GIVE_UP, 0, 0)},
                        {3, Action(ACT_RAISE, 0, 1)},  {5, Action(ACT_RAISE, 0, 3)}};
  table_->SetTableState(TABLE_STATE_SEATED);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    uiButton* buttons[6] = {C().followButton, C().allInButton, C().giveUpButton,
                            C().raiseButtons[0], C().raiseButtons[1], C().raiseButtons[2]};
    frame_->sent.clear();
    ASSERT_EQ(Msg(GMSG_TURN, Turn(0, 15, 0x0F)), 1);
    const GUI* button = buttons[c.button];
    // The mouse is given in window coordinates, so the middle of the button comes from its
    // absolute position.
    const int x = button->GetAbsX() + button->GetWidth() / 2, y = button->GetAbsY() + button->GetHeight() / 2;
    // The press and the release both enter at the root and must find their way to the button. A
    // control lying over it would take them instead.
    root_->Mouse(platform::WM_LBUTTONDOWN, x, y, platform::MK_LBUTTON);
    root_->Mouse(platform::WM_LBUTTONUP, x, y);
    ASSERT_EQ(frame_->sent.size(), 1u);
    EXPECT_EQ(frame_->sent[0].body, c.body);
  }
}

TEST_F(TableMessages, HiddenButtonsAndOtherControlsSendNothing) {
  // The buttons in this list are hidden on a fresh table; the pot bar and the hand are there as
  // controls that are not buttons.
  for (GUI* control : std::initializer_list<GUI*>{C().followButton, C().allInButton, C().raiseButtons[1],
                                                  C().startButton, C().potBar, C().hands[0]}) {
    Click(control);
  }
  EXPECT_TRUE(frame_->sent.empty());
  EXPECT_TRUE(frame_->Calls("SendReady").empty());
}

TEST_F(TableMessages, TurnFlagsChooseWhichButtonsShowAndWork) {
  struct Case {
    std::uint8_t seat;
    std::uint32_t flags;
    bool follow, allIn, giveUp;  // shown and enabled for the own seat
    bool raise, wide, narrow;
  };
  // Bit 0x02 enables follow and bit 0x04 brings the raise buttons together with the wide
  // background in place of the narrow one. The case for seat 1 comes last, so that buttons shown
  // by the earlier turns have to disappear.
  const Case cases[] = {
      {0, 0x0B, true, true, true, false, false, true},  {0, 0x0F, true, true, true, true, true, false},
      {0, 0x02, true, false, false, false, false, true}, {0, 0x04, false, false, false, true, true, false},
      {1, 0x0F, false, false, false, false, false, false},
  };
  table_->SetTableState(TABLE_STATE_SEATED);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seat) + " flags " + std::to_string(c.flags));
    ASSERT_EQ(Msg(GMSG_TURN, Turn(c.seat, 15, c.flags)), 1);
    const bool own = c.seat == 0;
    // Follow, all-in and give up are shown on any own turn; the flags decide just whether they can
    // be used.
    EXPECT_EQ(C().followButton->IsVisible(), own);
    EXPECT_EQ(C().allInButton->IsVisible(), own);
    EXPECT_EQ(C().giveUpButton->IsVisible(), own);
    EXPECT_EQ(C().followButton->IsEnabled(), c.follow);
    EXPECT_EQ(C().allInButton->IsEnabled(), c.allIn);
    EXPECT_EQ(C().giveUpButton->IsEnabled(), c.giveUp);
    for (const uiButton* raise : C().raiseButtons) EXPECT_EQ(raise->IsVisible(), c.raise);
    EXPECT_EQ(C().wideBackground->IsVisible(), c.wide);
    EXPECT_EQ(C().narrowBackground->IsVisible(), c.narrow);
  }
}

TEST_F(TableMessages, ATurnMovesTheClockToTheSeatAndStartsItsTimer) {
  ASSERT_EQ(Msg(GMSG_TURN, Turn(3, 25, 0)), 1);
  EXPECT_TRUE(C().clock->IsVisible());
  EXPECT_EQ(C().clock->GetSeat(), 3);
  // Timer 1 is the turn timer, and the seconds are taken from the message.
  EXPECT_EQ(frame_->Calls("SetGameTimer"), std::vector<std::string>{"SetGameTimer(1,25)"});
  // A few frames run first, so that the check sees the place where the clock comes to rest.
  for (int i = 0; i < 3; ++i) table_->UpdateTree(0.02f);
  const platform::POINT at = ClockBeside(3);
  EXPECT_EQ(C().clock->GetX(), at.x);
  EXPECT_EQ(C().clock->GetY(), at.y);
  // While idle or watching the buttons stay as they are.
  EXPECT_FALSE(C().followButton->IsVisible());
  ASSERT_EQ(Msg(GMSG_TURN, Turn(0, 25, 0x0F)), 1);
  EXPECT_FALSE(C().followButton->IsVisible());
}

// The turn clock stands beside the hand of the seat whose turn it is, whatever the hand holds.
TEST_F(TableMessages, TheTurnClockStandsBesideTheHandOfTheSeat) {
  struct Case {
    bool twoPlayer;
    std::uint8_t seat, view;
    std::uint8_t cards;
  };
  // Positions are compared by view seat: at a two-player table seat 1 sits at view 2, so the clock
  // belongs beside the top hand.
  const Case cases[] = {{false, 0, 0, 0}, {false, 0, 0, 3}, {false, 1, 1, 2}, {false, 2, 2, 3},
                        {false, 3, 3, 1}, {true, 1, 2, 3},  {true, 0, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.twoPlayer) + " seat " + std::to_string(c.seat));
    // The table is built anew for each case because the two-player mode cannot be switched off and
    // dealt cards would remain. C() is called again afterwards, since the old controls are gone.
    TearDown();
    SetUp();
    if (c.twoPlayer) {
      ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
    }
    if (c.cards > 0) {
      ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, c.seat, c.cards, 1, 2, 3)), 1);
    }
    ASSERT_EQ(Msg(GMSG_TURN, Turn(c.seat, 15, 0)), 1);
    for (int i = 0; i < 3; ++i) table_->UpdateTree(0.02f);
    const platform::POINT at = ClockBeside(c.view);
    EXPECT_EQ(C().clock->GetX(), at.x);
    EXPECT_EQ(C().clock->GetY(), at.y);
    EXPECT_EQ(C().clock->GetSeat(), c.view);
  }
}

TEST_F(TableMessages, EveryTurnAsksForTheHandAgainWhileTheOwnHandIsEmptyDuringAGame) {
  table_->SetTableState(TABLE_STATE_PLAYING);
  table_->SetOwnSeat(1);
  frame_->playing = 1;
  // The request is the same whichever seat has the turn.
  const Body relink = {0, 1};
  // The turns of seats 2 and 0 must ask as well, not just the own one. A lost answer is thus asked
  // for again at the next turn.
  for (std::uint8_t seat : {1, 2, 0}) {
    frame_->sent.clear();
    ASSERT_EQ(Msg(GMSG_TURN, Turn(seat, 10, 0x0F)), 1);
    ASSERT_EQ(frame_->sent.size(), 1u) << int(seat);
    EXPECT_EQ(frame_->sent[0].id, GMSG_RELINK_REQUEST);
    EXPECT_EQ(frame_->sent[0].body, relink);
  }
  // Once the own hand holds cards, the next turn asks for nothing.
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_RELINK, 1, 2, 8, 9)), 1);
  frame_->sent.clear();
  ASSERT_EQ(Msg(GMSG_TURN, Turn(2, 10, 0x0F)), 1);
  EXPECT_TRUE(frame_->sent.empty()) << "cards arrived";
}

TEST_F(TableMessages, NoHandIsAskedForOutsideAGameOrAfterGivingUp) {
  struct Case {
    std::uint8_t state;
    std::uint32_t playing;
    bool givenUp;
  };
  // Each case breaks one of the conditions for asking: the table state, the frame's playing flag,
  // or not having given up. The given-up case stands last because the table is not rebuilt and the
  // flag would carry over into later cases.
  for (const Case& c : {Case{TABLE_STATE_SEATED, 1, false}, Case{TABLE_STATE_PLAYING, 0, false},
                        Case{TABLE_STATE_PLAYING, 1, true}}) {
    table_->SetTableState(TABLE_STATE_PLAYING);
    if (c.givenUp) {
      ASSERT_EQ(Msg(GMSG_ACTION, Action(ACT_GIVE_UP, 0, 0)), 1);
    }
    table_->SetTableState(c.state);
    frame_->playing = c.playing;
    frame_->sent.clear();
    ASSERT_EQ(Msg(GMSG_TURN, Turn(1, 10, 0)), 1);
    EXPECT_TRUE(frame_->sent.empty()) << int(c.state) << " " << c.playing << " " << c.givenUp;
  }
}

TEST_F(TableMessages, ARevealShowsEveryHoleCardAndAnswers) {
  table_->SetOwnSeat(3);
  for (std::uint8_t seat = 0; seat < 4; ++seat) ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, seat, 2, 1, 2)), 1);
  // Kind 1 of a peek turns over the hole cards of all four hands, whatever seat it names, and the
  // table answers it.
  EXPECT_EQ(Msg(GMSG_PEEK, Peek(1, 1)), 1);
  for (const CardHand* hand : C().hands) EXPECT_FALSE(hand->IsHoleHidden());
  ASSERT_EQ(frame_->sent.size(), 1u);
  EXPECT_EQ(frame_->sent[0].id, GMSG_PEEK);
  // The answer starts with the own seat and ends with the kind, as does the body of an own peek
  // below, {2, 4, 0}.
  EXPECT_EQ(frame_->sent[0].body, (Body{3, 4, 1}));
  // A hand sent anew hides the own hole card again.
  EXPECT_EQ(Msg(GMSG_CARDS, Cards(CARDS_UPDATE, 3, 2, 1, 2)), 1);
  EXPECT_TRUE(C().hands[0]->IsHoleHidden());
  EXPECT_FALSE(C().hands[1]->IsHoleHidden());
}

TEST_F(TableMessages, APeekNamesThePlayerAndTheOwnPeekIsSent) {
  EXPECT_EQ(Msg(GMSG_PEEK, Peek(2, 0)), 1);
  EXPECT_EQ(frame_->Calls("AddSystemMessage"), std::vector<std::string>{"AddSystemMessage(玩家 player2 瞄了眼底牌,1)"});
  // Kind 7 is unknown: it counts as handled but adds no line and sends nothing, so the earlier
  // line is still the only one.
  EXPECT_EQ(Msg(GMSG_PEEK, Peek(2, 7)), 1);
  EXPECT_EQ(frame_->Calls("AddSystemMessage").size(), 1u);
  EXPECT_TRUE(frame_->sent.empty());
  table_->SetOwnSeat(2);
  // The own player's peek starts at the hand control, which notifies the table, and the table
  // sends it on with kind 0.
  table_->OnNotify(C().hands[0], GUIN_PEEKCARD, 0, 0);
  ASSERT_EQ(frame_->sent.size(), 1u);
  EXPECT_EQ(frame_->sent[0].body, (Body{2, 4, 0}));
}

TEST_F(TableMessages, CardKindsChangeTheHandAndTellTheOwnPlayer) {
  struct Case {
    std::uint8_t kind;
    const char* line;
    std::uint32_t held;  // after a hand of 5, 6 got the cards 6, 7
  };
  // A deal adds, so 2 + 2 gives 4. A removal ignores a card the hand does not hold, so one of the
  // two goes and one stays. Update and relink replace the hand, and the unknown kind 9 leaves two
  // cards.
  const Case cases[] = {{CARDS_DEAL, "[系统提示]开始发牌", 4},
                        {CARDS_REMOVE, "[系统提示]删除牌", 1},
                        {CARDS_UPDATE, "[系统提示]更新牌", 2},
                        {CARDS_RELINK, "[系统提示]重连发牌", 2},
                        {9, nullptr, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const CardByte start[2] = {5, 6};
    C().hands[0]->SetCards(start, 2);
    frame_->calls.clear();
    Played(kSounds);
    EXPECT_EQ(Msg(GMSG_CARDS, Cards(c.kind, 0, 2, 6, 7)), 1);
    EXPECT_EQ(C().hands[0]->GetCount(), c.held);
    std::vector<std::string> lines;
    if (c.line != nullptr) lines.push_back(std::string("AddSystemMessage(") + c.line + ",1)");
    EXPECT_EQ(frame_->Calls("AddSystemMessage"), lines);
    // The card sound does not depend on the kind; even the unknown one plays it.
    EXPECT_EQ(Played(kSounds), std::vector<std::string>{"snd_cards"});
    // Another seat's cards bring no line.
    EXPECT_EQ(Msg(GMSG_CARDS, Cards(c.kind, 1, 1, 9)), 1);
    EXPECT_EQ(frame_->Calls("AddSystemMessage"), lines);
  }
}

TEST_F(TableMessages, CardLogsAreWrittenAndEmptiedAtTheEndOfEachGame) {
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  table_->SetOwnSeat(0);
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 1, 2, 20, 3)), 1);
  std::uint8_t cards[2] = {20, 3};
  WireCardToCardByte(&cards[0]);
  WireCardToCardByte(&cards[1]);
  // The entries follow each other without a separator, as rank and type per card.
  const std::string expected = "card: " + std::to_string(CardRank(cards[0])) + ", type: 0card: " +
                               std::to_string(CardRank(cards[1])) + ", type: 0";
  // Logged by the seat before the two-player mapping.
  EXPECT_EQ(table_->GetCardLog(1), expected);
  EXPECT_STREQ(table_->GetCardLog(2), "");
  EXPECT_EQ(Msg(GMSG_END_GAME, EndGame(0, 10, -10)), 1);
  // The end of the game writes the collected text to the log file before emptying the buffers; the
  // other order would lose it.
  EXPECT_TRUE(log_.Has(expected));
  EXPECT_TRUE(log_.Has("msg end game"));
  for (std::uint8_t v = 0; v < 4; ++v) EXPECT_STREQ(table_->GetCardLog(v), "");
}

TEST_F(TableMessages, ACardLogStaysWithinItsBuffer) {
  // 1200 entries of at least 16 characters are far more than the checks allow the buffer to keep.
  for (int i = 0; i < 400; ++i) ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_UPDATE, 1, 3, 1, 2, 3)), 1);
  const std::string log = table_->GetCardLog(1);
  // The last byte belongs to the terminator, so a full buffer reads as one less than its size. The
  // text still begins with a whole entry, because the end is what gets cut.
  EXPECT_EQ(log.size(), GameTable::kCardLogSize - 1);
  EXPECT_EQ(log.compare(0, 6, "card: "), 0);
}

TEST_F(TableMessages, EndOfGameSettlesFillsThePanelAndClearsTheTable) {
  table_->SetOwnSeat(1);
  DealSeat seats[4];
  seats[1] = {2, {1, 2, 0}, 100, 20};
  seats[3] = {2, {3, 4, 0}, 150, 0};
  ASSERT_EQ(Msg(GMSG_DEAL, Deal(seats)), 1);
  // The winner's seat 3 is seen at view 2 from own seat 1, so his pile at that view is where the
  // chips must go.
  table_->OnPlayerEnter(frame_->records[3], 0);  // view seat 2
  ASSERT_EQ(Msg(GMSG_TURN, Turn(1, 10, 0x0F)), 1);
  Played(kSounds);
  frame_->calls.clear();
  // The scores are in seat order after the winner, so the own seat 1 gets -20 and hears the lost
  // sound.
  EXPECT_EQ(Msg(GMSG_END_GAME, EndGame(3, 0, -20, 0, 20)), 1);
  EXPECT_EQ(Played(kSounds), std::vector<std::string>{"snd_lost"});
  const EndPanel* panel = C().endPanel;
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_STREQ(panel->GetWinnerRow()->GetLabel()->GetText(), "player3");
  // Timer 101 gives the panel its 10 seconds, and setting timer 1 to 0 ends the turn timer started
  // above.
  EXPECT_EQ(frame_->Calls("SetGameTimer"), (std::vector<std::string>{"SetGameTimer(101,10)", "SetGameTimer(1,0)"}));
  for (std::uint8_t v = 0; v < 4; ++v) {
    EXPECT_EQ(C().pot->GetShare(v), 0u);
    EXPECT_EQ(C().piles[v]->GetAmount(), 0u);
    EXPECT_FALSE(C().betNumbers[v]->IsVisible());
  }
  EXPECT_EQ(C().total0->GetNumber(), 0u);
  EXPECT_EQ(C().potDigits[0]->GetDigit(), 0u);
  EXPECT_FALSE(C().potDigits[1]->IsVisible());
  EXPECT_EQ(C().potBar->GetFrame(), 0);
  EXPECT_EQ(table_->GetLastPotTotal(), 0u);
  EXPECT_FALSE(C().followButton->IsVisible());
  EXPECT_FALSE(C().clock->IsVisible());
  EXPECT_FALSE(C().showHandMark->IsVisible());
  EXPECT_EQ(table_->GetShowHandSeat(), 4u);
  // The pot's chips fly to the winner's pile.
  EXPECT_GT(C().pot->GetChildCount() + C().piles[2]->GetChildCount(), 0u);
  // The timer passes the seconds left: with 3 the panel stays, and at 0 it closes.
  table_->OnGameTimer(GAME_TIMER_END_PANEL, 3);
  EXPECT_TRUE(panel->IsVisible());
  table_->OnGameTimer(GAME_TIMER_END_PANEL, 0);
  EXPECT_FALSE(panel->IsVisible());
}

TEST_F(TableMessages, OwnScoresPlayTheirSoundsAndTheSoundSettingSurvives) {
  struct Case {
    std::int32_t own;
    std::vector<std::string> sounds;
  };
  // The sign of the own score picks the sound, and zero plays none. Winner 4 names nobody, so the
  // sound cannot come from the winner's seat.
  const Case cases[] = {{50, {"snd_win"}}, {-50, {"snd_lost"}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own);
    Played(kSounds);
    EXPECT_EQ(Msg(GMSG_END_GAME, EndGame(4, c.own, -c.own)), 1);
    EXPECT_EQ(Played(kSounds), c.sounds);
  }
  // This result from the sound dialog switches the sound off. The following end of game must not
  // put the setting back on.
  table_->OnNotify(C().soundDialog, GUIN_DIALOGRESULT, 0, 0);
  EXPECT_FALSE(table_->IsSoundOn());
  EXPECT_EQ(Msg(GMSG_END_GAME, EndGame(4, 0, 0)), 1);
  EXPECT_FALSE(table_->IsSoundOn());
}

TEST_F(TableMessages, ATwoPlayerEndWithNoWinnerMovesNoChips) {
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  frame_->seatCount = 2;
  DealSeat seats[4];
  seats[0].share = 500;
  seats[1].share = 500;
  ASSERT_EQ(Msg(GMSG_DEAL, Deal(seats)), 1);
  const std::uint32_t chips = C().pot->GetChildCount();
  // Without chips in the pot, an unchanged count would prove nothing.
  ASSERT_GT(chips, 0u);
  // Neither 255 nor 4 is a seat. The two-player rule that places other seats at the top must not
  // turn them into the opponent, or he would get the pot.
  for (std::uint8_t winner : {255, 4}) {
    SCOPED_TRACE(int(winner));
    EXPECT_EQ(Msg(GMSG_END_GAME, EndGame(winner, 10, -10)), 1);
    EXPECT_EQ(C().pot->GetChildCount(), chips);
    EXPECT_STREQ(C().endPanel->GetWinnerRow()->GetLabel()->GetText(), "");
  }
}

// Every winner seat below 4 is mapped, so at a two-player table the seats beside the own one
// all name the opponent at the top.
TEST_F(TableMessages, ATwoPlayerWinnerAtAnySeatBelowFourTakesThePot) {
  struct Case {
    std::uint8_t own, winner, view;
  };
  // The last value is the view expected to win: with own seat 1, winner 3 is the opponent at view
  // 2 and winner 1 the own view 0.
  for (const Case& c : {Case{0, 1, 2}, Case{0, 2, 2}, Case{0, 3, 2}, Case{1, 3, 2}, Case{1, 1, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.own) + " won by " + std::to_string(c.winner));
    // Own seat, table mode and seated names would carry over, so each case gets a fresh table.
    TearDown();
    SetUp();
    table_->SetOwnSeat(c.own);
    ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
    frame_->seatCount = 2;
    // The last argument is 1 for the own player and 0 for another one. The records used are 0 and
    // 1, so 1 - own is the opponent.
    table_->OnPlayerEnter(frame_->records[c.own], 1);
    table_->OnPlayerEnter(frame_->records[1 - c.own], 0);
    DealSeat seats[4];
    seats[0].share = 500;
    seats[1].share = 500;
    ASSERT_EQ(Msg(GMSG_DEAL, Deal(seats)), 1);
    ASSERT_GT(C().pot->GetChildCount(), 0u);
    EXPECT_EQ(Msg(GMSG_END_GAME, EndGame(c.winner, 10, -10)), 1);
    EXPECT_EQ(C().pot->GetChildCount(), 0u) << "the chips fly to the winner";
    EXPECT_GT(C().piles[c.view]->GetChildCount(), 0u);
    EXPECT_STREQ(C().endPanel->GetWinnerRow()->GetLabel()->GetText(), table_->GetSeatedName(c.view));
    // Two empty names would also be equal, so this keeps the comparison above meaningful.
    EXPECT_STRNE(table_->GetSeatedName(c.view), "");
  }
}

TEST_F(TableMessages, ALoneNamedPlayerWithNothingWonIsTheWinner) {
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  frame_->seatCount = 1;  // only the own player has a record
  // No winner seat is given and the scores are zero, so the winner's name can come just from being
  // the one player with a record.
  EXPECT_EQ(Msg(GMSG_END_GAME, EndGame(255, 0, 0)), 1);
  EXPECT_STREQ(C().endPanel->GetWinnerRow()->GetLabel()->GetText(), "player0");
  // With the opponent named too, nobody is.
  frame_->seatCount = 2;
  EXPECT_EQ(Msg(GMSG_END_GAME, EndGame(255, 0, 0)), 1);
  EXPECT_STREQ(C().endPanel->GetWinnerRow()->GetLabel()->GetText(), "");
}

TEST_F(TableMessages, LongNamesAreCutBetweenCharacters) {
  // 30 ASCII bytes and a two-byte character would end at byte 32: the character goes.
  std::string name(30, 'a');
  name += "\xB0\xA1";
  std::snprintf(frame_->records[1].name, sizeof frame_->records[1].name, "%s", name.c_str());
  EXPECT_EQ(Msg(GMSG_END_GAME, EndGame(4, 0, 5)), 1);
  bool found = false;
  // The rows' order is not assumed, so each one is searched for the name.
  for (int k = 0; k < 4; ++k) {
    const std::string text = C().endPanel->GetNameRow(k)->GetLabel()->GetText();
    if (text.compare(0, 30, std::string(30, 'a')) == 0) {
      // A name cut inside the last character would keep its first byte: it would pass the
      // 30-character comparison above but fail this one.
      EXPECT_EQ(text, std::string(30, 'a'));
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(TableMessages, AQuittingPlayerIsNamedFromTheSeatHeLeft) {
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  // The name is kept per view seat: player 1 sits at view 2 of a two-player table, and his leaving
  // moves the name to the left names there.
  table_->OnPlayerEnter(frame_->records[1], 0);
  table_->OnPlayerLeave(frame_->records[1], 0);
  EXPECT_STREQ(table_->GetLeftName(2), "player1");
  // The builder takes an unsigned amount, so -300 travels as 4294966996 and has to be read back as
  // signed for the line.
  EXPECT_EQ(Msg(GMSG_PLAYER_QUIT, PlayerQuit(1, static_cast<std::uint32_t>(-300))), 1);
  EXPECT_EQ(frame_->Calls("AddSystemMessage"),
            std::vector<std::string>{"AddSystemMessage(player1中途退出，输了-300两(不含开桌费)。,1)"});
  // The message uses the name up, so it cannot be shown for the next one who leaves that seat.
  EXPECT_STREQ(table_->GetLeftName(2), "");
}

TEST_F(TableMessages, InitGameStartsAFreshHand) {
  // The marks of an earlier hand are set up by hand: open hole cards, the show-hand mark, the
  // clock and a countdown. Each has to be gone after the message.
  for (CardHand* hand : C().hands) hand->ShowHole(1);
  C().showHandMark->Show(true);
  C().clock->Show(true);
  table_->SetStartCountdownSeat(2, 20);
  EXPECT_EQ(Msg(GMSG_INIT_GAME, Body{0}), 1);
  // Seat 4 means that no countdown is running.
  EXPECT_EQ(table_->GetCountdownSeat(), 4);
  for (const CardHand* hand : C().hands) EXPECT_TRUE(hand->IsHoleHidden());
  EXPECT_FALSE(C().showHandMark->IsVisible());
  EXPECT_FALSE(C().clock->IsVisible());
  EXPECT_EQ(frame_->Calls("AddSystemMessage"), std::vector<std::string>{"AddSystemMessage(【系统提示】游戏开始,3)"});
  EXPECT_EQ(Played(kSounds), std::vector<std::string>{"snd_start"});
  EXPECT_TRUE(log_.Has("OnMsgInitGame"));
}

TEST_F(TableMessages, CanStartCountsDownForTheLastPlayerNotReady) {
  struct Case {
    std::uint32_t players;
    int ready;
    std::uint8_t state;
    bool countdown;
  };
  // The countdown needs exactly one player missing who is the own, seated one: 3 players with 2
  // ready start it and 3 with 1 ready do not. A lone player gets none although he is the one
  // missing, and neither does a watcher.
  const Case cases[] = {{3, 2, TABLE_STATE_SEATED, true}, {3, 1, TABLE_STATE_SEATED, false},
                        {1, 0, TABLE_STATE_SEATED, false}, {2, 1, TABLE_STATE_WATCH, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    // The count of ready players would carry over from the case before, so the table is built
    // anew.
    TearDown();
    SetUp();
    frame_->playerCount = c.players;
    table_->SetTableState(c.state);
    SeatRecord ready = frame_->records[1];
    ready.state = PLAYER_STATE_READY;
    // The same record enters several times; each entry counts as one more ready player.
    for (int i = 0; i < c.ready; ++i) table_->OnPlayerEnter(ready, 0);
    C().startButton->Show(true);
    // Setting up the players may have called the frame too, so the record is emptied before the
    // message under test.
    frame_->calls.clear();
    EXPECT_EQ(Msg(GMSG_CAN_START, Body{0}), 1);
    EXPECT_FALSE(C().startButton->IsVisible());
    EXPECT_EQ(table_->GetCountdownSeat(), c.countdown ? 0 : 4);
    EXPECT_EQ(frame_->Calls("SetGameTimer"),
              c.countdown ? std::vector<std::string>{"SetGameTimer(1,20)"} : std::vector<std::string>{});
  }
}

TEST_F(TableMessages, CardMovesResumeTheMessageQueue) {
  const Body body = {0};
  ASSERT_EQ(table_->PostMessage(GMSG_INIT_GAME, body.data(), 1), 1);
  // The notification works without a sender. After it the queue must hand out the posted message:
  // DispatchOne returns 1, and the log line proves that the handler ran.
  table_->OnNotify(nullptr, GUIN_CARDMOVED, 0, 0);
  EXPECT_EQ(table_->DispatchOne(), 1);
  EXPECT_TRUE(log_.Has("OnMsgInitGame"));
}

}  // namespace
}  // namespace tabletest

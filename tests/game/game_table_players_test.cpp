// The frame's requests to the table: players taking, leaving and readying seats, the start
// button and its countdown, the quit veto with its confirmation, the settings dialog, notices
// and clearing the desk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/aligned_label.h"
#include "game/countdown_clock.h"
#include "game/image_number.h"
#include "game/table/end_panel.h"
#include "game/table/prompt_dialog.h"
#include "game/table/sound_dialog.h"
#include "tests/game/game_table_test_support.h"
#include "ui/button.h"
#include "ui/push_button.h"
#include "ui/text_ctrl.h"

namespace tabletest {
namespace {

using TablePlayers = TableTest;

// The record comes in by value, so the change stays in the copy and frame_->records keeps its own
// state for later steps and comparisons.
SeatRecord WithState(SeatRecord record, std::uint32_t state) {
  record.state = state;
  return record;
}

// With the own player on seat 2, a seat's view place is its distance from the own seat, wrapped at
// four: seat 3 gives 1, seat 0 gives (0 - 2 + 4) % 4 = 2 and seat 1 gives 3. The own player lands
// on view seat 0.
TEST_F(TablePlayers, APlayerTakesTheViewSeatOfHisSeat) {
  table_->SetOwnSeat(2);
  struct Case {
    std::uint8_t seat;
    std::uint8_t view;
  };
  for (const Case& c : {Case{2, 0}, Case{3, 1}, Case{0, 2}, Case{1, 3}}) {
    // The second argument marks the own player, so it is true for seat 2 alone.
    table_->OnPlayerEnter(frame_->records[c.seat], c.seat == 2);
    const AlignedLabel* label = C().nameLabels[c.view];
    EXPECT_TRUE(label->IsVisible()) << int(c.seat);
    EXPECT_STREQ(label->GetLabel()->GetText(), frame_->records[c.seat].name);
    EXPECT_STREQ(table_->GetSeatedName(c.view), frame_->records[c.seat].name);
    EXPECT_FALSE(C().waitingSprites[c.view]->IsVisible());
  }
}

// A watching player is seated only when the own-player flag is 1. With the flag at 0 the name
// label stays hidden.
TEST_F(TablePlayers, AWatcherTakesNoSeatUnlessItIsTheOwnPlayer) {
  table_->OnPlayerEnter(WithState(frame_->records[1], PLAYER_STATE_WATCH), 0);
  EXPECT_FALSE(C().nameLabels[1]->IsVisible());
  // Shown by hand first, so that finding it hidden below proves that the own player's entry as a
  // watcher hid it.
  C().startButton->Show(true);
  table_->OnPlayerEnter(WithState(frame_->records[0], PLAYER_STATE_WATCH), 1);
  EXPECT_TRUE(C().nameLabels[0]->IsVisible());
  EXPECT_FALSE(C().startButton->IsVisible());
}

// Seat 1 sits opposite at a two-player table, so name and mark belong at view seat 2 and not at 1,
// where a four-player table would put them.
TEST_F(TablePlayers, AReadyPlayerAtATwoPlayerTableShowsOneMarkAndCountsOnce) {
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  table_->OnPlayerEnter(WithState(frame_->records[1], PLAYER_STATE_READY), 0);
  int marks = 0;
  // Counting all marks catches a second one left at a side seat, which a check of view seat 2
  // alone would miss.
  for (const GUI* mark : C().readyMarks) marks += mark->IsVisible() ? 1 : 0;
  EXPECT_EQ(marks, 1);
  EXPECT_TRUE(C().readyMarks[2]->IsVisible());
  EXPECT_TRUE(C().nameLabels[2]->IsVisible());
  EXPECT_EQ(table_->GetReadyCount(), 1);
  // Seats 2 and 3 do not exist at such a table.
  for (std::uint8_t seat : {2, 3}) {
    // The whole snapshot is compared, so an entry for a seat outside the table may not change
    // anything the snapshot holds, not just the labels and marks.
    const std::vector<std::string> before = Snapshot();
    table_->OnPlayerEnter(WithState(frame_->records[seat], PLAYER_STATE_READY), 0);
    EXPECT_EQ(Snapshot(), before) << int(seat);
  }
}

// The server announces a two-player table after the players have entered: the opponent, seated
// at a side, moves to the top with his name, his pile and his ready mark.
TEST_F(TablePlayers, ATwoPlayerTableInfoMovesTheSeatedOpponentToTheTop) {
  for (std::uint8_t own : {0, 1}) {
    SCOPED_TRACE(int(own));
    // gtest runs SetUp and TearDown once around the whole body, so each pass rebuilds the fixture
    // itself. The first TearDown closes gtest's own set-up, and gtest's closing TearDown matches
    // the last SetUp here.
    TearDown();
    SetUp();
    table_->SetOwnSeat(own);
    // Until the table info arrives, seats are still laid out for four players: from seat 0 the
    // opponent on seat 1 is at view 1, and from seat 1 the opponent on seat 0 is at (0 - 1 + 4) %
    // 4 = 3.
    const std::uint8_t side = own == 0 ? 1 : 3;
    const SeatRecord& opponent = frame_->records[1 - own];
    table_->OnPlayerEnter(frame_->records[own], 1);
    table_->OnPlayerEnter(WithState(opponent, PLAYER_STATE_READY), 0);
    // A seat that such a table does not have, on the other side: it does not take the top.
    table_->OnPlayerEnter(frame_->records[own == 0 ? 3 : 2], 0);
    // The amount is set directly on the side pile. After the table info the top pile must hold 300
    // and the side pile 0, so the amount moves and is not duplicated.
    C().piles[side]->SetAmount(300);
    C().piles[side]->Show(true);
    ASSERT_STREQ(table_->GetSeatedName(side), opponent.name);
    ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
    const AlignedLabel* top = C().nameLabels[2];
    EXPECT_TRUE(top->IsVisible());
    EXPECT_STREQ(top->GetLabel()->GetText(), opponent.name);
    EXPECT_STREQ(table_->GetSeatedName(2), opponent.name);
    EXPECT_STREQ(table_->GetSeatedName(side), "");
    EXPECT_FALSE(C().waitingSprites[2]->IsVisible());
    EXPECT_TRUE(C().readyMarks[2]->IsVisible());
    EXPECT_FALSE(C().readyMarks[side]->IsVisible());
    EXPECT_EQ(C().piles[2]->GetAmount(), 300u);
    EXPECT_TRUE(C().piles[2]->IsVisible());
    EXPECT_EQ(C().piles[side]->GetAmount(), 0u);
    EXPECT_STREQ(table_->GetSeatedName(0), frame_->records[own].name) << "the own seat stays";
    // His bets now show at the top.
    ASSERT_EQ(Msg(GMSG_ACTION, Action(ACT_FOLLOW, 1 - own, 200)), 1);
    EXPECT_TRUE(C().betNumbers[2]->IsVisible());
    EXPECT_EQ(C().piles[2]->GetAmount(), 500u);
  }
}

// A player who left the side seat before the table info is named from the top when he quits.
TEST_F(TablePlayers, ATwoPlayerTableInfoMovesTheLeftNameOfTheSideSeatToTheTop) {
  // Entering and then leaving is what fills the left name of view seat 1. The seat itself is empty
  // when the table info comes.
  table_->OnPlayerEnter(frame_->records[1], 0);
  table_->OnPlayerLeave(frame_->records[1], 0);
  ASSERT_STREQ(table_->GetLeftName(1), "player1");
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  EXPECT_STREQ(table_->GetLeftName(2), "player1");
  EXPECT_STREQ(table_->GetLeftName(1), "");
  EXPECT_FALSE(C().nameLabels[2]->IsVisible()) << "nobody sits there";
  // The quit message carries seat 1, which now means view seat 2. The line can name player1 only
  // because the left name moved there as well.
  ASSERT_EQ(Msg(GMSG_PLAYER_QUIT, PlayerQuit(1, 50)), 1);
  EXPECT_EQ(frame_->Calls("AddSystemMessage"),
            std::vector<std::string>{"AddSystemMessage(player1中途退出，输了50两(不含开桌费)。,1)"});
}

TEST_F(TablePlayers, LeavingMovesTheNameToTheLeftNamesAndStopsTheSeatsCountdown) {
  table_->OnPlayerEnter(WithState(frame_->records[3], PLAYER_STATE_READY), 0);
  table_->SetStartCountdownSeat(3, 20);
  C().piles[3]->Show(true);
  // Starting the countdown has already recorded a SetGameTimer call. Clearing the list leaves only
  // the call that stops the timer, the one with 0 seconds.
  frame_->calls.clear();
  table_->OnPlayerLeave(frame_->records[3], 0);
  EXPECT_FALSE(C().nameLabels[3]->IsVisible());
  EXPECT_FALSE(C().readyMarks[3]->IsVisible());
  EXPECT_FALSE(C().piles[3]->IsVisible());
  EXPECT_STREQ(table_->GetSeatedName(3), "");
  EXPECT_STREQ(table_->GetLeftName(3), "player3");
  EXPECT_EQ(frame_->Calls("SetGameTimer"), std::vector<std::string>{"SetGameTimer(1,0)"});
  // View seats run from 0 to 3, and 4 means that no seat is counting down.
  EXPECT_EQ(table_->GetCountdownSeat(), 4);
  // Another seat's countdown runs on unless one player is left.
  table_->SetStartCountdownSeat(1, 20);
  frame_->calls.clear();
  table_->OnPlayerLeave(frame_->records[2], 0);
  EXPECT_EQ(table_->GetCountdownSeat(), 1);
  // The same leave that kept seat 1's countdown a moment ago now ends it, because the frame
  // reports a single remaining player.
  frame_->playerCount = 1;
  table_->OnPlayerLeave(frame_->records[2], 0);
  EXPECT_EQ(table_->GetCountdownSeat(), 4);
}

TEST_F(TablePlayers, ResettingSeatsAtATwoPlayerTableClearsTheTwoSeatsInUse) {
  ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
  table_->OnPlayerEnter(frame_->records[0], 1);
  table_->OnPlayerEnter(frame_->records[1], 0);
  // Resetting treats both players as having left: their names pass to the left names of view seats
  // 0 and 2. View seat 1 is not in use here, so its left name stays empty.
  table_->ResetSeats();
  EXPECT_STREQ(table_->GetLeftName(0), "player0");
  EXPECT_STREQ(table_->GetLeftName(2), "player1");
  EXPECT_FALSE(C().nameLabels[0]->IsVisible());
  EXPECT_FALSE(C().nameLabels[2]->IsVisible());
  EXPECT_STREQ(table_->GetLeftName(1), "");
}

TEST_F(TablePlayers, GettingReadyShowsTheMarkAndEndsTheSeatsCountdown) {
  C().startButton->Show(true);
  table_->OnPlayerState(WithState(frame_->records[0], PLAYER_STATE_READY));
  EXPECT_FALSE(C().startButton->IsVisible());
  EXPECT_TRUE(C().readyMarks[0]->IsVisible());
  EXPECT_EQ(table_->GetReadyCount(), 0) << "this slot does not count";
  table_->OnPlayerEnter(WithState(frame_->records[2], PLAYER_STATE_READY), 0);
  table_->SetStartCountdownSeat(2, 20);
  // The countdown's own start call is dropped here, so the expected list holds just the stop
  // caused by the ready state.
  frame_->calls.clear();
  table_->OnPlayerState(WithState(frame_->records[2], PLAYER_STATE_READY));
  EXPECT_EQ(frame_->Calls("SetGameTimer"), std::vector<std::string>{"SetGameTimer(1,0)"});
  EXPECT_EQ(table_->GetCountdownSeat(), 4);
  EXPECT_EQ(table_->GetReadyCount(), 0);
}

// Asking again for the seat already counting must not restart its timer. A different seat does
// start a new one, which makes two calls in total.
TEST_F(TablePlayers, TheSameCountdownSeatTwiceStartsOneTimer) {
  table_->SetStartCountdownSeat(1, 20);
  table_->SetStartCountdownSeat(1, 20);
  EXPECT_EQ(frame_->Calls("SetGameTimer"), std::vector<std::string>{"SetGameTimer(1,20)"});
  table_->SetStartCountdownSeat(3, 15);
  EXPECT_EQ(frame_->Calls("SetGameTimer").size(), 2u);
  // A seat number beyond the view seats is ignored, and the countdown stays with seat 3.
  table_->SetStartCountdownSeat(200, 15);
  EXPECT_EQ(table_->GetCountdownSeat(), 3);
}

// The timer reports the seconds left. At 15 nothing shows, at 10 the clock and the warning appear,
// at 5 the player is still in the game, and at 0 the frame is asked to quit and the countdown seat
// goes back to 4.
TEST_F(TablePlayers, TheOwnCountdownWarnsAtTenSecondsAndQuitsAtZero) {
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 0, 2, 1, 2)), 1);
  table_->SetStartCountdownSeat(0, 20);
  frame_->calls.clear();
  table_->OnGameTimer(GAME_TIMER_CLOCK, 15);
  EXPECT_FALSE(C().clock->IsVisible());
  table_->OnGameTimer(GAME_TIMER_CLOCK, 10);
  EXPECT_TRUE(C().clock->IsVisible());
  EXPECT_EQ(C().clock->GetSeat(), 0);
  EXPECT_EQ(frame_->Calls("AddSystemMessage"),
            std::vector<std::string>{
                "AddSystemMessage(【系统提示】请在10秒钟内点击开始按钮，倒计时结束后将自动退出游戏！,1)"});
  // One update step runs before the position is read, and the clock must then stand at the place
  // ClockBeside gives for view seat 0.
  table_->UpdateTree(0.02f);
  const platform::POINT at = ClockBeside(0);
  EXPECT_EQ(C().clock->GetX(), at.x);
  EXPECT_EQ(C().clock->GetY(), at.y);
  table_->OnGameTimer(GAME_TIMER_CLOCK, 5);
  EXPECT_TRUE(frame_->Calls("Quit").empty());
  table_->OnGameTimer(GAME_TIMER_CLOCK, 0);
  EXPECT_EQ(frame_->Calls("Quit"), std::vector<std::string>{"Quit()"});
  EXPECT_EQ(table_->GetCountdownSeat(), 4);
}

// For another player the clock still appears at 10 seconds, but without the warning line. At 0 the
// own player stays in the game and only a line about the late player is added.
TEST_F(TablePlayers, AnotherSeatsCountdownNamesThePlayerWhoDidNotStart) {
  table_->SetStartCountdownSeat(2, 20);
  table_->OnGameTimer(GAME_TIMER_CLOCK, 10);
  EXPECT_TRUE(C().clock->IsVisible());
  EXPECT_TRUE(frame_->Calls("AddSystemMessage").empty());
  table_->OnGameTimer(GAME_TIMER_CLOCK, 0);
  EXPECT_FALSE(C().clock->IsVisible());
  EXPECT_TRUE(frame_->Calls("Quit").empty());
  // No player has entered the table in this test, so the name in the line can come only from the
  // frame, which is asked by local seat.
  EXPECT_EQ(frame_->Calls("GetPlayerByLocalSeat"), std::vector<std::string>{"GetPlayerByLocalSeat(2)"});
  EXPECT_EQ(frame_->Calls("AddSystemMessage"),
            std::vector<std::string>{"AddSystemMessage(【系统提示】player2 在规定时间内未开始游戏！,1)"});
  EXPECT_EQ(table_->GetCountdownSeat(), 4);
}

// The frame gives the countdown seat counted from the own seat: the clock stands at that view
// seat and the line names the player the frame has there.
TEST_F(TablePlayers, ACountdownSeatIsCountedFromTheOwnSeat) {
  struct Case {
    std::uint8_t own, local;
    bool twoPlayer;
    const char* name;  // the player at that local seat
  };
  // The frame's player is (own + local) modulo the number of seats: 2 + 1 = 3, (3 + 2) % 4 = 1, (1
  // + 3) % 4 = 0, and with two seats (1 + 1) % 2 = 0.
  for (const Case& c : {Case{2, 1, false, "player3"}, Case{3, 2, false, "player1"}, Case{1, 3, false, "player0"},
                        Case{1, 1, true, "player0"}}) {
    SCOPED_TRACE(std::to_string(c.own) + " local " + std::to_string(c.local));
    TearDown();
    SetUp();
    table_->SetOwnSeat(c.own);
    if (c.twoPlayer) {
      ASSERT_EQ(Msg(GMSG_TABLE_INFO, TableInfo(2)), 1);
      // The frame has its own seat count besides the one the table learns from the message, so
      // both must be set to two for the names to wrap correctly.
      frame_->seatCount = 2;
    }
    table_->SetStartCountdownSeat(c.local, 20);
    table_->OnGameTimer(GAME_TIMER_CLOCK, 10);
    // The local seat serves directly as the clock's view seat. Turning it by the own seat again
    // would put the clock at the wrong place.
    EXPECT_EQ(C().clock->GetSeat(), c.local);
    table_->UpdateTree(0.02f);
    const platform::POINT at = ClockBeside(c.local);
    EXPECT_EQ(C().clock->GetX(), at.x);
    EXPECT_EQ(C().clock->GetY(), at.y);
    frame_->calls.clear();
    table_->OnGameTimer(GAME_TIMER_CLOCK, 0);
    EXPECT_EQ(frame_->Calls("AddSystemMessage"),
              std::vector<std::string>{std::string("AddSystemMessage(【系统提示】") + c.name + " 在规定时间内未开始游戏！,1)"});
    EXPECT_TRUE(frame_->Calls("Quit").empty());
  }
}

TEST_F(TablePlayers, WithoutACountdownTheClockTimerOnlyShowsTheSeconds) {
  table_->OnGameTimer(GAME_TIMER_CLOCK, 0);
  table_->OnGameTimer(GAME_TIMER_CLOCK, 10);
  table_->OnGameTimer(77, 0);
  // The complete call list is checked, so neither a quit nor a system line nor a timer request may
  // have been made, even at 0 seconds.
  EXPECT_TRUE(frame_->calls.empty());
  EXPECT_FALSE(C().clock->IsVisible());
}

TEST_F(TablePlayers, TheStartButtonReadiesTheOwnPlayer) {
  // The dealt cards, the countdown and the end panel give the click something to clear. Without
  // them the checks after it would pass on an untouched table.
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 1, 2, 1, 2)), 1);
  table_->SetStartCountdownSeat(0, 20);
  table_->ShowStartButton(1);
  EXPECT_TRUE(C().startButton->IsVisible());
  // An argument of 0 does not hide a button that is already showing. The click below does that.
  table_->ShowStartButton(0);
  EXPECT_TRUE(C().startButton->IsVisible());
  C().endPanel->Show(true);
  frame_->calls.clear();
  // One click has to hide the button, send the ready request, stop the own countdown, empty the
  // hands and close the end panel.
  Click(C().startButton);
  EXPECT_FALSE(C().startButton->IsVisible());
  EXPECT_EQ(frame_->Calls("SendReady"), std::vector<std::string>{"SendReady()"});
  EXPECT_EQ(frame_->Calls("SetGameTimer"), std::vector<std::string>{"SetGameTimer(1,0)"});
  EXPECT_EQ(table_->GetCountdownSeat(), 4);
  EXPECT_EQ(C().hands[1]->GetCount(), 0u);
  EXPECT_FALSE(C().endPanel->IsVisible());
  EXPECT_TRUE(log_.Has("OnButtonStartGame"));
  EXPECT_EQ(Played({"snd_button"}), std::vector<std::string>{"snd_button"});
}

TEST_F(TablePlayers, ClosingIsVetoedOnlyDuringTheOwnRunningGame) {
  struct Case {
    bool cards;
    std::uint8_t state;
    std::uint32_t playing;
    bool givenUp;
    std::int32_t mayClose;
  };
  // The first row is the one vetoed case. Each later row changes one condition of it: no cards,
  // table not playing, frame not playing, or hand given up. Any one of these is enough to allow
  // closing.
  const Case cases[] = {
      {true, TABLE_STATE_PLAYING, 1, false, 0}, {false, TABLE_STATE_PLAYING, 1, false, 1},
      {true, TABLE_STATE_SEATED, 1, false, 1},  {true, TABLE_STATE_PLAYING, 0, false, 1},
      {true, TABLE_STATE_PLAYING, 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cards) + std::to_string(c.state) + std::to_string(c.playing) +
                 std::to_string(c.givenUp));
    TearDown();
    SetUp();
    if (c.cards) {
      ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 0, 2, 1, 2)), 1);
    }
    if (c.givenUp) {
      ASSERT_EQ(Msg(GMSG_ACTION, Action(ACT_GIVE_UP, 0, 0)), 1);
    }
    table_->SetTableState(c.state);
    frame_->playing = c.playing;
    EXPECT_EQ(table_->CanQuit(), c.mayClose);
    const ConfirmDialog* dialog = C().confirmDialog;
    // The dialog opens exactly when the close is refused, so a permitted close must not leave a
    // question on the screen.
    EXPECT_EQ(dialog->IsVisible(), c.mayClose == 0);
    if (c.mayClose == 0) {
      EXPECT_STREQ(dialog->GetMessageLabel()->GetText(), "游戏还没有结束，现在退出将会被托管到结束！");
      EXPECT_EQ(dialog->GetX(), (kW - dialog->GetWidth()) / 2);
    }
  }
}

// The third argument is the answer: 0 keeps the player in the game, and 1 leaves through QuitNow.
TEST_F(TablePlayers, TheConfirmDialogsAnswerDecidesTheQuit) {
  table_->OnNotify(C().confirmDialog, GUIN_DIALOGRESULT, 0, 0);
  EXPECT_TRUE(frame_->Calls("QuitNow").empty());
  table_->OnNotify(C().confirmDialog, GUIN_DIALOGRESULT, 1, 0);
  EXPECT_EQ(frame_->Calls("QuitNow"), std::vector<std::string>{"QuitNow()"});
  // The bracket separates Quit() from QuitNow(), which begins with the same letters.
  EXPECT_TRUE(frame_->Calls("Quit(").empty());
}

TEST_F(TablePlayers, TheConfirmDialogsOkButtonQuitsThroughTheTable) {
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 0, 2, 1, 2)), 1);
  table_->SetTableState(TABLE_STATE_PLAYING);
  frame_->playing = 1;
  ASSERT_EQ(table_->CanQuit(), 0);
  // The click goes to the dialog and not to the table, so this covers the whole path from the OK
  // button through the dialog's result to the frame. The test before it hands the result straight
  // to the table.
  C().confirmDialog->OnNotify(C().confirmDialog->GetOkButton(), GUIN_CLICK, 1, 0);
  EXPECT_EQ(frame_->Calls("QuitNow"), std::vector<std::string>{"QuitNow()"});
}

TEST_F(TablePlayers, ANoticeShowsItsTextAndItsAnswerQuits) {
  table_->OnNotice("caption", "the room closes");
  const NoticeDialog* notice = C().noticeDialog;
  EXPECT_TRUE(notice->IsVisible());
  EXPECT_STREQ(notice->GetMessageLabel()->GetText(), "the room closes");
  EXPECT_EQ(notice->GetX(), (kW - notice->GetWidth()) / 2);
  // Even the answer 0 quits here, through Quit and not QuitNow, while the same answer from the
  // confirm dialog does nothing.
  table_->OnNotify(C().noticeDialog, GUIN_DIALOGRESULT, 0, 0);
  EXPECT_EQ(frame_->Calls("Quit"), std::vector<std::string>{"Quit()"});
}

TEST_F(TablePlayers, TheSoundDialogShowsAndSetsTheSoundSetting) {
  table_->OnSetup();
  const SoundDialog* dialog = C().soundDialog;
  ASSERT_TRUE(dialog->IsVisible());
  EXPECT_TRUE(dialog->GetSoundCheck()->IsChecked());
  // The dialog's result carries the chosen setting: 0 turns the sound off, and 3, further down,
  // turns it on again.
  table_->OnNotify(C().soundDialog, GUIN_DIALOGRESULT, 0, 0);
  EXPECT_FALSE(table_->IsSoundOn());
  EXPECT_TRUE(table_->IsSoundOff());
  C().soundDialog->Show(false);
  // Opening the settings again must load the check box from the table's current setting, so it now
  // comes up unchecked.
  table_->OnSetup();
  EXPECT_FALSE(dialog->GetSoundCheck()->IsChecked());
  table_->OnNotify(C().soundDialog, GUIN_DIALOGRESULT, 3, 0);
  EXPECT_TRUE(table_->IsSoundOn());
  EXPECT_FALSE(table_->IsSoundOff());
  // A watcher gets no settings.
  C().soundDialog->Show(false);
  table_->SetTableState(TABLE_STATE_WATCH);
  table_->OnSetup();
  EXPECT_FALSE(dialog->IsVisible());
}

TEST_F(TablePlayers, AStartedGameHidesTheMarksPanelAndClock) {
  // Everything is made visible first, so each hidden widget below is the work of OnGameStarted.
  for (GUI* mark : C().readyMarks) mark->Show(true);
  C().endPanel->Show(true);
  C().clock->Show(true);
  C().showHandMark->Show(true);
  table_->OnGameStarted();
  for (const GUI* mark : C().readyMarks) EXPECT_FALSE(mark->IsVisible());
  EXPECT_FALSE(C().endPanel->IsVisible());
  EXPECT_FALSE(C().clock->IsVisible());
  EXPECT_TRUE(C().showHandMark->IsVisible()) << "only a watcher's is hidden";
  // The hand mark is still visible from the first start, so the second start differs only in the
  // watch state, and that is what hides it.
  table_->SetTableState(TABLE_STATE_WATCH);
  table_->OnGameStarted();
  EXPECT_FALSE(C().showHandMark->IsVisible());
  EXPECT_EQ(table_->GetReadyCount(), 0);
}

TEST_F(TablePlayers, ClearingTheDeskEmptiesEverySeat) {
  // Name, cards and a bet are all placed at seat 1, so each check after the clearing has something
  // that must have gone.
  table_->OnPlayerEnter(frame_->records[1], 0);
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 1, 2, 1, 2)), 1);
  ASSERT_EQ(Msg(GMSG_ACTION, Action(ACT_FOLLOW, 1, 100)), 1);
  table_->OnClearDeskUI();
  // The label must lose its text and the bet number must return to 0. Hiding them alone would
  // bring old values back at the next show.
  EXPECT_STREQ(C().nameLabels[1]->GetLabel()->GetText(), "");
  EXPECT_EQ(C().hands[1]->GetCount(), 0u);
  EXPECT_FALSE(C().piles[1]->IsVisible());
  EXPECT_FALSE(C().betNumbers[1]->IsVisible());
  EXPECT_EQ(C().betNumbers[1]->GetNumber(), 0u);
  EXPECT_STREQ(table_->GetSeatedName(1), "");
  EXPECT_TRUE(log_.Has("OnClearDeskUI"));
}

TEST_F(TablePlayers, FrameInitRestoresTheRaiseLevelsAndEmptiesTheCardLogs) {
  // The levels are first moved to other values, so that reading 1, 2 and 3 for k = 0, 1 and 2
  // after OnFrameInit shows a real reset.
  ASSERT_EQ(Msg(GMSG_RAISE_OPTIONS, RaiseOptions(4, 5, 6, 1)), 1);
  ASSERT_EQ(Msg(GMSG_CARDS, Cards(CARDS_DEAL, 1, 1, 5)), 1);
  EXPECT_EQ(table_->OnFrameInit(), 1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(table_->GetRaiseMultiplier(k), k + 1);
  EXPECT_STREQ(table_->GetCardLog(1), "");
}

TEST_F(TablePlayers, OnlyWebAddressesAreOpened) {
  table_->OpenUrl("");
  table_->OpenUrl(nullptr);
  // This check has to come before the loop, which writes refusals to the same log. A null address
  // returns without a refusal line.
  EXPECT_FALSE(log_.Has("Web address refused")) << "nothing to open";
  for (const char* address : {"file:///etc/passwd", "ftp://example.com/help", "; rm -rf ~"}) {
    table_->OpenUrl(address);
    const std::string text = log_.Text();
    EXPECT_NE(text.find("Web address refused"), std::string::npos) << address;
  }
}

}  // namespace
}  // namespace tabletest

// The room frame's requests: players coming, going and getting ready, the start button and
// its countdown, closing, settings, notices and web addresses.
#include <cstring>

#include "engine/runtime.h"
#include "game/aligned_label.h"
#include "game/card_hand.h"
#include "game/chip_pile.h"
#include "game/chip_pot.h"
#include "game/countdown_clock.h"
#include "game/image_number.h"
#include "game/table/end_panel.h"
#include "game/table/game_table.h"
#include "game/table/prompt_dialog.h"
#include "game/table/sound_dialog.h"
#include "platform/gbk.h"
#include "room/frame_services.h"
#include "room/web_address.h"
#include "ui/button.h"
#include "ui/text_ctrl.h"

// ---- start button and countdown ----

void GameTable::OnStartClicked() {
  // The table is cleared and the clock stopped before the ready message is sent, so anything the
  // frame answers with lands on an already emptied table.
  OnButtonStartGame();
  c_.startButton->Show(false);
  if (FrameServices* frame = GetFrameServices()) frame->SendReady();
}

std::int32_t GameTable::OnButtonStartGame() {
  // With no countdown seat set, OnGameTimer treats any further clock tick as a plain number to
  // display, so a late 0 cannot reach EndCountdown and make the local player quit.
  countdownSeat_ = kNoSeat;
  if (FrameServices* frame = GetFrameServices()) frame->SetGameTimer(GAME_TIMER_CLOCK, 0);
  EngineLog(LOG_INFO, "OnButtonStartGame");
  for (std::uint8_t v = 0; v < kTableSeats; ++v) {
    c_.hands[v]->Clear();
    // Laid out after Clear, so each position is worked out for the emptied hand at the current
    // table size.
    LayoutHand(GetWidth(), GetHeight(), v);
  }
  c_.endPanel->Show(false);
  PlayTableSound("snd_button");
  return 1;
}

void GameTable::SetStartCountdownSeat(std::uint8_t localSeat, std::uint32_t seconds) {
  // A repeated call for the seat already counting down is dropped, so it does not restart the
  // timer with fresh seconds. Values from kNoSeat upwards name no seat.
  if (localSeat >= kNoSeat || localSeat == countdownSeat_) return;
  countdownSeat_ = localSeat;
  if (FrameServices* frame = GetFrameServices()) frame->SetGameTimer(GAME_TIMER_CLOCK, seconds);
}

// The countdown ran out: the local player leaves, anyone else is named.
void GameTable::EndCountdown() {
  FrameServices* frame = GetFrameServices();
  // Local seat 0 is the player at this machine. Only that player is made to quit; for another seat
  // the clock is hidden and a line is printed, with an empty name when the frame has no record.
  if (countdownSeat_ == 0) {
    if (frame != nullptr) frame->Quit();
  } else {
    c_.clock->Show(false);
    const SeatRecord* record = frame != nullptr ? frame->GetPlayerByLocalSeat(countdownSeat_) : nullptr;
    SystemLine(FormatText("【系统提示】%s 在规定时间内未开始游戏！", record != nullptr ? record->name : ""), 1);
  }
  countdownSeat_ = kNoSeat;
}

void GameTable::OnGameTimer(std::uint32_t id, std::uint32_t secondsLeft) {
  // The clock stands in for all the table's controls: while it is null, this handler and the
  // similar ones below touch none of them.
  if (c_.clock == nullptr) return;
  if (id == GAME_TIMER_END_PANEL) {
    if (secondsLeft == 0) c_.endPanel->Show(false);
    return;
  }
  if (id != GAME_TIMER_CLOCK) return;
  // During a seat's countdown only 10 and 0 are special. Started at 30, the ticks 30 to 11 just
  // set the number, 10 moves the clock to the seat and shows it, 9 to 1 set the number again, and
  // 0 ends the countdown. Without a countdown seat even 10 and 0 just set the number.
  if (countdownSeat_ >= kNoSeat || (secondsLeft != 10 && secondsLeft != 0)) {
    c_.clock->SetSeconds(secondsLeft);
    return;
  }
  if (secondsLeft == 0) {
    EndCountdown();
    return;
  }
  c_.clock->SetSeat(countdownSeat_);
  const platform::POINT at = GetClockPos(countdownSeat_);
  c_.clock->MoveLinear(at.x, at.y, 1, true);
  c_.clock->Show(true);
  c_.clock->SetSeconds(10);
  if (countdownSeat_ == 0) {
    SystemLine("【系统提示】请在10秒钟内点击开始按钮，倒计时结束后将自动退出游戏！", 1);
  }
}

// ---- frame requests ----

std::int32_t GameTable::OnFrameInit() {
  raiseMultipliers_[0] = 1;
  raiseMultipliers_[1] = 2;
  raiseMultipliers_[2] = 3;
  for (int v = 0; v < kTableSeats; ++v) {
    // The text's first element and its length are reset together so that both describe an empty
    // log.
    cardLogs_[v][0] = 0;
    cardLogLengths_[v] = 0;
  }
  return 1;
}

void GameTable::ShowCentred(GUI* dialog) {
  dialog->MoveTo((GetWidth() - dialog->GetWidth()) / 2, (GetHeight() - dialog->GetHeight()) / 2);
}

// Answers 1 when the player may leave at once. Otherwise it puts up the confirmation and answers 0
// without waiting; the user's choice arrives later as the dialog's result notification.
std::int32_t GameTable::CanQuit() {
  if (c_.hands[0] == nullptr || c_.hands[0]->GetChildCount() == 0) return 1;
  FrameServices* frame = GetFrameServices();
  // A warning is due only while a round is running with the local player still in it. Without a
  // frame there is nothing to ask about the round, so leaving is allowed.
  if (GetTableState() != TABLE_STATE_PLAYING || frame == nullptr || frame->IsPlaying() == 0 || givenUp_ != 0) {
    return 1;
  }
  ShowCentred(c_.confirmDialog);
  c_.confirmDialog->ShowText("游戏还没有结束，现在退出将会被托管到结束！");
  c_.confirmDialog->BringToFront();
  return 0;
}

void GameTable::OnSetup() {
  if (GetTableState() == TABLE_STATE_WATCH || c_.soundDialog == nullptr) return;
  c_.soundDialog->CenterOn(this, 0, 0);
  c_.soundDialog->BringToFront();
  c_.soundDialog->ShowWithCheck(soundOn_ != 0);
}

// Only web addresses are opened, in the user's browser.
void GameTable::OpenUrl(const char* url) {
  if (url == nullptr || url[0] == 0) return;
  OpenWebAddress(url);
}

void GameTable::OnGameStarted() {
  if (c_.clock == nullptr) return;
  readyCount_ = 0;
  if (GetTableState() == TABLE_STATE_WATCH) c_.showHandMark->Show(false);
  for (GUI* mark : c_.readyMarks) mark->Show(false);
  c_.endPanel->Show(false);
  c_.clock->Show(false);
  // A start countdown may have moved the clock beside a seat, so it is put back in the middle for
  // the round.
  c_.clock->CenterOn(this, 0, 0);
}

void GameTable::OnClearDeskUI() {
  if (c_.clock == nullptr) return;
  EngineLog(LOG_INFO, "OnClearDeskUI");
  for (int v = 0; v < kTableSeats; ++v) {
    c_.nameLabels[v]->SetText("");
    c_.readyMarks[v]->Show(false);
    c_.hands[v]->Clear();
    c_.piles[v]->Show(false);
    c_.betNumbers[v]->SetNumber(0);
    c_.betNumbers[v]->Show(false);
  }
  // The casts give the braced list a single element type, which the range loop needs because the
  // controls are of different classes.
  for (GUI* total : {static_cast<GUI*>(c_.total0), static_cast<GUI*>(c_.total1), static_cast<GUI*>(c_.total2),
                     static_cast<GUI*>(c_.total3), static_cast<GUI*>(c_.clock)}) {
    total->Show(false);
  }
  c_.potBar->SetFrame(0, true, false);
  SetPotTotal(0);
  c_.pot->SetChips(0);
  c_.endPanel->Show(false);
  // Only the seated names are wiped; leftNames_ keeps its entries.
  std::memset(seatedNames_, 0, sizeof seatedNames_);
}

// ---- players ----

void GameTable::SeatPlayer(std::uint8_t v, const char* name) {
  AlignedLabel* label = c_.nameLabels[v];
  label->SetColor(0xFFFFFFFFu);
  label->Show(true);
  label->SetText(name);
  c_.waitingSprites[v]->Show(false);
  c_.waitingSprites[v]->SetAnimationLoop(0, 1, false);
  // The stored copy is cut to at most kNameSize - 1 bytes, leaving room for the terminator, and at
  // a character boundary so that a two-byte GBK character is not split. The label above still gets
  // the full name.
  const std::size_t n = platform::gbk::CutAtBoundary(name, kNameSize - 1);
  std::memcpy(seatedNames_[v], name, n);
  seatedNames_[v][n] = 0;
}

// The server may announce a two-player table after the players entered: whoever sat or left at
// a side seat moves to the top, where that table shows the opponent.
void GameTable::MoveSideSeatToTop(std::uint8_t v) {
  // Handled before the test for a seated player: someone who has left has an entry in leftNames_
  // but none in seatedNames_, and would be missed after that return.
  if (leftNames_[v][0] != 0) {
    std::memcpy(leftNames_[2], leftNames_[v], kNameSize);
    std::memset(leftNames_[v], 0, kNameSize);
  }
  if (seatedNames_[v][0] == 0) return;
  // The name is taken from the label because the copy in seatedNames_ may have been shortened.
  SeatPlayer(2, c_.nameLabels[v]->GetLabel()->GetText());
  std::memset(seatedNames_[v], 0, kNameSize);
  // The old seat's visibility has to be copied before the next line hides its mark.
  c_.readyMarks[2]->Show(c_.readyMarks[v]->IsVisible());
  c_.readyMarks[v]->Show(false);
  c_.piles[2]->SetAmount(c_.piles[v]->GetAmount());
  c_.piles[2]->Show(c_.piles[v]->IsVisible());
  c_.piles[v]->SetAmount(0);
}

void GameTable::OnPlayerEnter(SeatRecord record, std::uint32_t isSelf) {
  if (c_.clock == nullptr) return;
  // The record is a by-value copy, so it can be terminated here; a name that fills the whole array
  // would otherwise be read past its end.
  record.name[SeatRecord::kNameSize - 1] = 0;
  const bool watching = record.state == PLAYER_STATE_WATCH;
  const std::uint8_t v = MapSeat(record.seat);
  if (v >= kNoSeat) return;
  // On a two-player table only server seats 0 and 1 count. The local player is named at local seat
  // 0 and the opponent at 2, the top. On either kind of table, someone else who is only watching
  // gets no name.
  if (twoPlayer_ != 0) {
    if (record.seat >= 2) return;
    if (isSelf != 0) {
      c_.startButton->Show(false);
      SeatPlayer(0, record.name);
    } else if (!watching) {
      SeatPlayer(2, record.name);
    }
  } else {
    if (isSelf != 0) c_.startButton->Show(false);
    if (isSelf != 0 || !watching) SeatPlayer(v, record.name);
  }
  if (record.state == PLAYER_STATE_READY) {
    c_.readyMarks[v]->Show(true);
    ++readyCount_;
  }
}

void GameTable::LeaveSeat(std::uint8_t v) {
  c_.readyMarks[v]->Show(false);
  c_.nameLabels[v]->Show(false);
  c_.piles[v]->Show(false);
  // The name is saved before it is cleared, so that MoveSideSeatToTop can still move it if the
  // table turns out to be for two.
  std::memcpy(leftNames_[v], seatedNames_[v], kNameSize);
  std::memset(seatedNames_[v], 0, kNameSize);
  FrameServices* frame = GetFrameServices();
  // With one player remaining there is nobody to start against, so the countdown stops even if it
  // was for another seat. Without a frame this is false, and only the countdown seat's own
  // departure stops it.
  const bool alone = frame != nullptr && frame->GetPlayerCount() == 1;
  if (countdownSeat_ == v || alone) {
    if (frame != nullptr) frame->SetGameTimer(GAME_TIMER_CLOCK, 0);
    c_.clock->Show(false);
    countdownSeat_ = kNoSeat;
  }
}

void GameTable::OnPlayerLeave(SeatRecord record, std::uint32_t) {
  if (c_.clock == nullptr) return;
  const std::uint8_t v = MapSeat(record.seat);
  if (v < kNoSeat) LeaveSeat(v);
}

void GameTable::OnPlayerUpdate(SeatRecord) {}

void GameTable::OnPlayerState(SeatRecord record) {
  if (c_.clock == nullptr) return;
  const std::uint8_t v = MapSeat(record.seat);
  if (v >= kNoSeat) return;
  if (v == 0) c_.startButton->Show(false);
  if (record.state == PLAYER_STATE_READY) c_.readyMarks[v]->Show(true);
  // Any state report from the seat being counted down ends the countdown, not just a ready one.
  if (countdownSeat_ == v) {
    if (FrameServices* frame = GetFrameServices()) frame->SetGameTimer(GAME_TIMER_CLOCK, 0);
    c_.clock->Show(false);
    countdownSeat_ = kNoSeat;
    readyCount_ = 0;
  }
}

void GameTable::OnNotice(const char*, const char* text) {
  if (c_.noticeDialog == nullptr) return;
  ShowCentred(c_.noticeDialog);
  c_.noticeDialog->ShowText(text);
}

void GameTable::OnWebUrl(std::string, std::uint32_t) {}

void GameTable::ShowStartButton(std::uint32_t show) {
  // Zero leaves the button as it is; hiding it is left to the click and to the enter and state
  // handlers.
  if (show != 0 && c_.startButton != nullptr) c_.startButton->Show(true);
}

void GameTable::ResetSeats() {
  if (c_.clock == nullptr) return;
  std::uint8_t seats[kTableSeats];
  const int n = SeatsInUse(seats);
  // Each seat goes through the same path as a departing player, so names move to leftNames_ and a
  // running countdown is stopped when its seat comes up.
  for (int i = 0; i < n; ++i) LeaveSeat(seats[i]);
}

// The game messages of the server, and the local player's actions sent back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/log_limiter.h"
#include "engine/runtime.h"
#include "game/aligned_label.h"
#include "game/card.h"
#include "game/card_hand.h"
#include "game/card_sprite.h"
#include "game/chip_pile.h"
#include "game/chip_pot.h"
#include "game/countdown_clock.h"
#include "game/image_number.h"
#include "game/table/end_panel.h"
#include "game/table/game_table.h"
#include "game/table/prompt_dialog.h"
#include "game/table/sound_dialog.h"
#include "platform/gbk.h"
#include "platform/window/window.h"
#include "room/frame_services.h"
#include "ui/button.h"

namespace {

// A server can send bad counts in every message: a few lines, never a box or a full disk.
constinit LogLimiter g_clampedCounts("card counts cut");

// Reads four bytes with the lowest first, so 2C 01 00 00 gives 300. Each byte is widened to
// unsigned before its shift, because a plain byte promotes to int and a top byte of 80 or more
// shifted by 24 would reach the sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The inverse of ReadU32: 300 is written as 2C 01 00 00. Writing byte by byte lets p sit at any
// offset in a body, such as offset 2 in SendAction.
void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Cards received lose the raised bit.
void ClearRaised(std::uint8_t* cards, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) cards[i] &= static_cast<std::uint8_t>(~kCardRaised);
}

// A nickname into a name slot: at most 31 bytes, cut between characters.
void CopyName(char (&slot)[GameTable::kNameSize], const char* name) {
  // The limit is one less than the slot, which leaves room for the terminator that the copy below
  // does not bring.
  const std::size_t n = platform::gbk::CutAtBoundary(name, GameTable::kNameSize - 1);
  std::memcpy(slot, name, n);
  slot[n] = 0;
}

// DealMsg offsets.
constexpr int kDealShowHand = 1;
// One count byte per seat at 2 to 5, three card bytes per seat at 6 to 17, then four 32-bit shares
// at 18 to 33 and four 32-bit bets at 34 to 49. Together that is the 50 bytes kHandlers demands.
// Everything here is indexed by absolute seat.
constexpr int kDealCounts = 2;
constexpr int kDealCards = 6;
constexpr int kDealShares = 18;
constexpr int kDealBets = 34;

}  // namespace

// Ties a message id to its exact body length and its handler. The handlers do no bounds checks of
// their own, so the length must cover every offset a handler reads.
struct GameTable::MessageHandler {
  std::uint16_t id;
  std::uint16_t length;
  std::int32_t (GameTable::*handle)(const std::uint8_t*);
};

// A handler that reads further into its body needs its length here raised as well. GMSG_TURN, for
// example, is one seat byte plus two 32-bit values, 9 in all, and GMSG_CARDS is kind, seat, count
// and three card slots, 6 in all.
const GameTable::MessageHandler GameTable::kHandlers[] = {
    {GMSG_TABLE_INFO, 17, &GameTable::OnMsgTableInfo},   {GMSG_INIT_GAME, 1, &GameTable::OnMsgInitGame},
    {GMSG_END_GAME, 33, &GameTable::OnMsgEndGame},       {GMSG_CAN_START, 1, &GameTable::OnMsgCanStart},
    {GMSG_RAISE_OPTIONS, 8, &GameTable::OnMsgRaiseOptions}, {GMSG_ROUND_END, 1, &GameTable::OnMsgRoundEnd},
    {GMSG_DEAL, 50, &GameTable::OnMsgDeal},              {GMSG_PEEK, 3, &GameTable::OnMsgPeek},
    {GMSG_TURN, 9, &GameTable::OnMsgTurn},               {GMSG_CARDS, 6, &GameTable::OnMsgCards},
    {GMSG_ACTION, 6, &GameTable::OnMsgAction},           {GMSG_PLAYER_QUIT, 5, &GameTable::OnMsgPlayerQuit},
};

std::int32_t GameTable::OnGameMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
  // The handlers use the controls without null checks, so no message gets through while the
  // show-hand mark is still null.
  if (data == nullptr || c_.showHandMark == nullptr) return 0;
  for (const MessageHandler& handler : kHandlers) {
    if (handler.id != id) continue;
    // Each id stands once in the table, so a wrong length ends the search at once and the message
    // counts as not handled.
    if (length != handler.length) return 0;
    return (this->*handler.handle)(data);
  }
  return 0;
}

// ---- helpers ----

void GameTable::PlayTableSound(const char* effect) { PlaySound(effect, 100, 0, 1.0f, false); }

void GameTable::SystemLine(const char* text, std::uint32_t kind) {
  if (FrameServices* frame = GetFrameServices()) frame->AddSystemMessage(text, kind);
}

// Builds the same six bytes that OnMsgAction reads: action, absolute seat, amount. The controls
// are put away even when there is no frame to send through.
void GameTable::SendAction(std::uint8_t action, std::uint32_t amount) {
  std::uint8_t body[6] = {action, GetOwnSeat()};
  PutU32(body + 2, amount);
  if (FrameServices* frame = GetFrameServices()) frame->SendGameMsg(GMSG_ACTION, body, sizeof body);
  HideActionControls();
}

void GameTable::SendFollow() { SendAction(ACT_FOLLOW, 0); }
void GameTable::SendAllIn() { SendAction(ACT_ALL_IN, 0); }
void GameTable::SendGiveUp() { SendAction(ACT_GIVE_UP, 0); }

// What goes out is the multiplier, not the chips. With a multiplier of 3 and a base of 100 the
// button reads 300 but the amount sent is 3. Until the first raise options arrive the multipliers
// are 1, 2 and 3.
void GameTable::SendRaise(std::uint8_t level) {
  if (level >= kRaiseLevels) return;
  SendAction(ACT_RAISE, raiseMultipliers_[level]);
}

// The seat goes in the first byte and the kind in the third, where OnMsgPeek looks for them.
void GameTable::SendPeek(std::uint8_t kind) {
  const std::uint8_t body[3] = {GetOwnSeat(), 4, kind};
  if (FrameServices* frame = GetFrameServices()) frame->SendGameMsg(GMSG_PEEK, body, sizeof body);
}

void GameTable::SendRelinkRequest() {
  // The own seat is the second byte here, while in the peek body it is the first.
  const std::uint8_t body[2] = {0, GetOwnSeat()};
  if (FrameServices* frame = GetFrameServices()) frame->SendGameMsg(GMSG_RELINK_REQUEST, body, sizeof body);
}

// ---- events ----

std::uint32_t GameTable::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM) {
  FrameServices* frame = GetFrameServices();
  switch (code) {
    case GUIN_ANIMATIONEND:
      // The controls are null before they are built, so without the null test a null sender would
      // match them and be dereferenced.
      if (sender != nullptr && (sender == c_.allInAnims[0] || sender == c_.allInAnims[1])) sender->Show(false);
      break;
    case GUIN_DIALOGRESULT:
      if (sender == c_.soundDialog) {
        // Only the lowest bit of the result carries the sound setting.
        soundOn_ = static_cast<std::uint32_t>(wParam & 1);
        EnableSound(soundOn_ != 0);
      } else if (sender == c_.confirmDialog && wParam == 1 && frame != nullptr) {
        frame->QuitNow();
      } else if (sender == c_.noticeDialog && frame != nullptr) {
        frame->Quit();
      }
      break;
    case GUIN_CARDMOVED:
      ResumeDispatch();
      break;
    case GUIN_PEEKCARD:
      SendPeek(0);
      break;
    case GUIN_CLICK:
      // A click from a button that has been hidden in the meantime is dropped. Because sender is
      // not null from here on, the comparisons below cannot match a control that was never made.
      if (sender == nullptr || !sender->IsVisible()) break;
      if (sender == c_.startButton) OnStartClicked();
      if (sender == c_.followButton) SendFollow();
      if (sender == c_.allInButton) SendAllIn();
      if (sender == c_.giveUpButton) SendGiveUp();
      for (int k = 0; k < kRaiseLevels; ++k) {
        if (sender == c_.raiseButtons[k]) SendRaise(static_cast<std::uint8_t>(k));
      }
      break;
    default:
      break;
  }
  return 0;
}

// ---- handlers ----

std::int32_t GameTable::OnMsgTableInfo(const std::uint8_t* data) {
  // Any value but 2 leaves the table in its four-seat default, and the message still counts as
  // handled.
  if (data[0] != 2) return 1;
  twoPlayer_ = 1;
  if (FrameServices* frame = GetFrameServices()) frame->SetSeatCount(2);
  // Seats 0 and 1 play at such a table: the one beside the own seat moves to the top.
  for (std::uint8_t s = 0; s < 2; ++s) {
    // Uses the four-seat mapping on purpose, to find where the opponent was put before the table
    // was known to be for two. From own seat 0, seat 1 is at view 1; from own seat 1, seat 0 is at
    // (0 - 1) modulo 4 = 3. The own seat maps to 0 and stays.
    const std::uint8_t v = ViewSeatOf(s, GetOwnSeat(), false);
    if (v == 1 || v == 3) MoveSideSeatToTop(v);
  }
  for (int v : {1, 3}) {
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (GUI* control : {static_cast<GUI*>(c_.nameLabels[v]), c_.waitingSprites[v], static_cast<GUI*>(c_.piles[v]),
                         static_cast<GUI*>(c_.betNumbers[v]), c_.sidePanels[v]}) {
      control->Show(false);
    }
  }
  c_.total1->Show(false);
  c_.total3->Show(false);
  return 1;
}

std::int32_t GameTable::OnMsgInitGame(const std::uint8_t*) {
  countdownSeat_ = kNoSeat;
  EngineLog(LOG_INFO, "OnMsgInitGame");
  for (CardHand* hand : c_.hands) hand->ShowHole(0);
  c_.showHandMark->Show(false);
  SystemLine("【系统提示】游戏开始", 3);
  c_.clock->Show(false);
  PlayTableSound("snd_start");
  return 1;
}

std::int32_t GameTable::OnMsgCanStart(const std::uint8_t*) {
  c_.startButton->Show(false);
  FrameServices* frame = GetFrameServices();
  if (frame == nullptr) return 1;
  const std::uint32_t players = frame->GetPlayerCount();
  // Starts the local player's countdown when just one player is not ready, for example 3 ready out
  // of 4. The test for more than one player comes first because a player alone with nobody ready
  // would also satisfy 0 == 1 - 1. Watchers get no countdown.
  if (players > 1 && readyCount_ == players - 1 && GetTableState() != TABLE_STATE_WATCH) {
    countdownSeat_ = 0;
    frame->SetGameTimer(GAME_TIMER_CLOCK, 20);
  }
  return 1;
}

std::int32_t GameTable::OnMsgRaiseOptions(const std::uint8_t* data) {
  // The multipliers are in bytes 1 to 3 and the base stake in bytes 4 to 7. A multiplier of 2 on a
  // base of 50 puts 100 on the button.
  const std::uint32_t base = ReadU32(data + 4);
  for (int k = 0; k < kRaiseLevels; ++k) {
    raiseMultipliers_[k] = data[1 + k];
    c_.raiseNumbers[k]->SetNumber(raiseMultipliers_[k] * base);
    // Centred again after each new value, so the number sits in the middle of its button whatever
    // its digits.
    c_.raiseNumbers[k]->CenterOn(c_.raiseButtons[k], 0, 0);
  }
  for (int v = 0; v < kTableSeats; ++v) {
    // A pile is shown only for a seat that has both a visible name and cards in hand.
    if (c_.nameLabels[v]->IsVisible() && c_.hands[v]->GetCount() > 0) c_.piles[v]->Show(true);
  }
  return 1;
}

std::int32_t GameTable::OnMsgRoundEnd(const std::uint8_t*) {
  for (std::uint8_t v = 0; v < kTableSeats; ++v) {
    c_.piles[v]->MoveAllToPot(c_.pot);
    ShowSeatBet(true, v, 0);
    // A bet that came with the deal waits in tableBets_ and joins the seat's share only here,
    // while ApplyBet adds later bets to the share at once. With a share of 100, a dealt bet of 20
    // and a raise of 30, the share is 130 after the raise and 150 after the round. Clearing the
    // bet keeps the next round end from adding it again.
    if (tableBets_[v] > 0) {
      c_.pot->AddShare(tableBets_[v], v);
      tableBets_[v] = 0;
    }
  }
  c_.pot->Restack();
  RefreshPot();
  c_.clock->Show(false);
  return 1;
}

void GameTable::DealSeat(std::uint8_t s, const std::uint8_t* counts, std::uint8_t cards[][kSeatCardSlots],
                         const std::uint8_t* data, std::uint32_t* potTotal) {
  const std::uint8_t v = MapSeat(s);
  // Past this test v is a valid index into the per-seat arrays.
  if (v >= kNoSeat) return;
  const std::uint32_t bet = ReadU32(data + kDealBets + 4 * s);
  // A zero bet leaves the pile, the bet number and tableBets_ as they were.
  if (bet > 0) {
    c_.piles[v]->SetAmount(bet);
    ShowSeatBet(true, v, bet);
    tableBets_[v] = bet;
  }
  // The pot total is the sum of the shares alone. Shares of 100 and 100 with bets of 20 and 20
  // make a pot of 200, and the bets follow at the round end.
  const std::uint32_t share = ReadU32(data + kDealShares + 4 * s);
  *potTotal += share;
  SetSeatChipTotal(share, v);
  c_.pot->SetShare(share, v);
  // A count of zero keeps the cards the seat already holds.
  if (counts[s] > 0) {
    ClearRaised(cards[s], counts[s]);
    c_.hands[v]->SetCards(cards[s], counts[s]);
    LayoutHand(GetWidth(), GetHeight(), v);
  }
  // Asks the hand and not the message, so cards from an earlier message count too.
  if (c_.nameLabels[v]->IsVisible() && c_.hands[v]->GetCount() > 0) {
    c_.piles[v]->Show(true);
    c_.potBar->SetFrame(1, true, false);
  }
}

std::int32_t GameTable::OnMsgDeal(const std::uint8_t* data) {
  SetTableState(TABLE_STATE_PLAYING);
  FrameServices* frame = GetFrameServices();
  if (frame != nullptr) frame->SetPlaying(1);
  std::uint8_t counts[kDealSeats];
  std::uint8_t cards[kDealSeats][kDealSlots];
  bool clamped = false;
  for (int s = 0; s < kDealSeats; ++s) {
    // Everything after this, from the conversion to SetCards, trusts the count to fit the seat's
    // row of three slots. A count of 7 becomes 3 and sets clamped.
    counts[s] = std::min<std::uint8_t>(data[kDealCounts + s], kSeatCardSlots);
    clamped = clamped || counts[s] != data[kDealCounts + s];
  }
  if (clamped) {
    g_clampedCounts.Log("OnMsgDeal: card counts %u %u %u %u cut to the three slots", data[kDealCounts],
                        data[kDealCounts + 1], data[kDealCounts + 2], data[kDealCounts + 3]);
  }
  // The body is const and the conversion works in place, so it gets a copy. The rows must be
  // kSeatCardSlots wide, or the array could not be passed to DealSeat.
  std::memcpy(cards, data + kDealCards, sizeof cards);
  ConvertDealCards(counts, cards);
  std::uint32_t potTotal = 0;
  // At a two-player table every seat but the own one maps to the top, so running on to seats 2 and
  // 3 would overwrite the opponent's bet and share with theirs.
  const int seats = twoPlayer_ != 0 ? 2 : kTableSeats;
  for (int s = 0; s < seats; ++s) DealSeat(static_cast<std::uint8_t>(s), counts, cards, data, &potTotal);
  SetPotTotal(potTotal);
  c_.pot->SetChips(potTotal);
  const std::uint8_t showHand = data[kDealShowHand];
  // The message names an absolute seat, but showHandSeat_ keeps a view seat, as it does after an
  // all-in.
  showHandSeat_ = showHand >= kNoSeat ? kNoSeat : MapSeat(showHand);
  PlaceShowHandMark(static_cast<std::uint8_t>(showHandSeat_));
  c_.clock->Show(false);
  return 1;
}

std::int32_t GameTable::OnMsgPeek(const std::uint8_t* data) {
  const std::uint8_t kind = data[2];
  // Kind 0 only prints a line naming the player who peeked, and prints nothing when the frame has
  // no record for the seat. Kind 1 calls ShowHole(1) on every hand, which OnMsgInitGame had called
  // with 0, and answers with a peek of the same kind.
  if (kind == 0) {
    FrameServices* frame = GetFrameServices();
    const SeatRecord* record = frame != nullptr ? frame->GetPlayerBySeat(data[0]) : nullptr;
    if (record != nullptr) SystemLine(FormatText("玩家 %s 瞄了眼底牌", record->name), 1);
  } else if (kind == 1) {
    for (CardHand* hand : c_.hands) hand->ShowHole(1);
    SendPeek(1);
  }
  return 1;
}

void GameTable::ShowTurnButtons(bool own, std::uint32_t flags) {
  const std::pair<uiButton*, std::uint32_t> buttons[] = {
      {c_.followButton, TURN_CAN_FOLLOW}, {c_.allInButton, TURN_CAN_ALL_IN}, {c_.giveUpButton, TURN_CAN_GIVE_UP}};
  // These three stay in view on the own turn and are merely disabled when not allowed, whereas the
  // raise buttons disappear. Flags of 3 allow giving up and following: all-in is greyed, the
  // raises are hidden and the narrow background replaces the wide one. On another player's turn
  // the buttons and both backgrounds are hidden.
  for (const auto& [button, bit] : buttons) {
    button->Show(own);
    button->Enable(own && (flags & bit) != 0);
  }
  const bool canRaise = (flags & TURN_CAN_RAISE) != 0;
  for (uiButton* raise : c_.raiseButtons) raise->Show(own && canRaise);
  if (own && !canRaise) {
    c_.wideBackground->Show(false);
    c_.narrowBackground->Show(true);
  } else {
    c_.wideBackground->Show(own);
    c_.narrowBackground->Show(false);
  }
}

std::int32_t GameTable::OnMsgTurn(const std::uint8_t* data) {
  const std::uint8_t seat = data[0];
  const std::uint8_t v = MapSeat(seat);
  if (v >= kNoSeat) return 1;
  const std::uint32_t seconds = ReadU32(data + 1);
  const std::uint32_t flags = ReadU32(data + 5);
  FrameServices* frame = GetFrameServices();
  // An empty own hand in a running game means the cards are missing, unless the player gave up.
  // The test runs on any player's turn, so the request can go out again while the hand stays
  // empty.
  if (GetTableState() == TABLE_STATE_PLAYING && frame != nullptr && frame->IsPlaying() != 0 && givenUp_ == 0 &&
      c_.hands[0]->GetCount() == 0) {
    SendRelinkRequest();
  }
  const bool own = seat == GetOwnSeat();
  if (own) platform::BringWindowToTop(GetWindowHandle());
  const platform::POINT at = GetClockPos(v);
  c_.clock->MoveLinear(at.x, at.y, 2, true);
  c_.clock->Show(true);
  c_.clock->SetSeconds(seconds);
  c_.clock->SetSeat(v);
  if (frame != nullptr) frame->SetGameTimer(GAME_TIMER_CLOCK, seconds);
  const std::uint8_t state = GetTableState();
  // Without a game of their own, idle and watching clients see the clock move but get no action
  // buttons.
  if (state == TABLE_STATE_IDLE || state == TABLE_STATE_WATCH) return 1;
  ShowTurnButtons(own, flags);
  return 1;
}

void GameTable::AppendCardLog(std::uint8_t v, std::uint8_t card, std::uint8_t kind) {
  char entry[48];
  // The text is at most 28 characters: 14 fixed, up to 11 for the rank and up to 3 for the kind.
  // It always fits the buffer, so n is also the number of bytes that can be copied from it.
  const int n = std::snprintf(entry, sizeof entry, "card: %d, type: %d", CardRank(card), kind);
  if (n <= 0) return;
  std::size_t& length = cardLogLengths_[v];
  // One byte is kept for the terminator. The length never passes 2047, so this cannot wrap. At a
  // length of 2040, 7 more bytes fit; at 2047 take is 0 and the log stays as it is.
  const std::size_t room = kCardLogSize - 1 - length;
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), room);
  std::memcpy(cardLogs_[v] + length, entry, take);
  length += take;
  cardLogs_[v][length] = 0;
}

void GameTable::ApplyCards(std::uint8_t kind, std::uint8_t v, const std::uint8_t* cards, std::uint32_t count) {
  CardHand* hand = c_.hands[v];
  const auto appendAll = [&] {
    for (std::uint32_t i = 0; i < count; ++i) {
      hand->Append(&cards[i]);
      // Laid out after each card and not once at the end, so every card is placed in a hand that
      // already holds the ones before it.
      LayoutHand(GetWidth(), GetHeight(), v);
    }
  };
  switch (kind) {
    case CARDS_DEAL:
      if (v == 0) SystemLine("[系统提示]开始发牌", 1);
      appendAll();
      EngineLog(LOG_INFO, "OnMsgCards==>local: %d, count: %d", v, static_cast<int>(hand->GetCount()));
      break;
    case CARDS_REMOVE:
      if (v == 0) SystemLine("[系统提示]删除牌", 1);
      hand->RemoveCards(cards, count);
      break;
    case CARDS_UPDATE:
      if (v == 0) {
        SystemLine("[系统提示]更新牌", 1);
        // The own cards are being replaced, so a peek at the old ones must not carry over.
        hand->ForgetPeek();
      }
      hand->SetCards(cards, count);
      break;
    case CARDS_RELINK:
      if (v == 0) SystemLine("[系统提示]重连发牌", 1);
      EngineLog(LOG_INFO, "OnMsgCards==>Relink local: %d", v);
      // Emptied first because the message brings the hand anew; appending to what is left would
      // show cards twice.
      hand->Clear();
      appendAll();
      break;
    default:
      break;
  }
}

std::int32_t GameTable::OnMsgCards(const std::uint8_t* data) {
  const std::uint8_t kind = data[0];
  const std::uint8_t seat = data[1];
  // The body has three card slots; a larger count reads no further.
  const std::uint32_t count = std::min<std::uint32_t>(data[2], kSeatCardSlots);
  if (count != data[2]) g_clampedCounts.Log("OnMsgCards: card count %u cut to %u", data[2], count);
  std::uint8_t cards[kSeatCardSlots];
  std::memcpy(cards, data + 3, sizeof cards);
  for (std::uint32_t i = 0; i < count; ++i) WireCardToCardByte(&cards[i]);
  const std::uint8_t v = MapSeat(seat);
  if (v >= kNoSeat) return 1;
  // Must follow the conversion, since the raised bit belongs to the converted card byte and not to
  // the wire form.
  ClearRaised(cards, count);
  // The logs go by the four-seat mapping even at a two-player table: from own seat 0, seat 1 is
  // logged under 1 although its hand is at view 2. WriteCardLogs goes through all four logs, so
  // none is missed. MapSeat has already turned away seats of 4 or more, so the index is in range.
  const std::uint8_t logSeat = ViewSeatOf(seat, GetOwnSeat(), false);
  for (std::uint32_t i = 0; i < count; ++i) AppendCardLog(logSeat, cards[i], kind);
  ApplyCards(kind, v, cards, count);
  LayoutHand(GetWidth(), GetHeight(), v);
  PlayTableSound("snd_cards");
  return 1;
}

void GameTable::ApplyBet(std::uint8_t v, std::uint32_t amount) {
  c_.piles[v]->AddAmount(amount);
  // Shows this bet alone, while the pile adds it to what already lies there.
  ShowSeatBet(true, v, amount);
  c_.pot->AddShare(amount, v);
}

void GameTable::StartAllInAnimation(std::uint8_t v) {
  GUI* first = c_.allInAnims[0];
  GUI* second = c_.allInAnims[1];
  // Centring comes first because the position read below is the target of the flight.
  first->CenterOn(this, 0, 0);
  second->CenterOn(this, 0, 0);
  const int x = first->GetX(), y = first->GetY();
  // The first starts 300 px off toward the seat and flies back to the centre.
  const int dx[kTableSeats] = {0, -300, 0, 300};
  const int dy[kTableSeats] = {300, 0, -300, 0};
  // Placed before it is shown, so it does not flash up in the centre. With the centre position at
  // (400, 300), view seat 1 starts it at (100, 300) and view seat 0 at (400, 600). OnNotify hides
  // each of the two when its animation ends.
  first->MoveTo(x + dx[v], y + dy[v]);
  first->Show(true);
  first->MoveLinear(x, y, 5, false);
  first->PlayAnimation(1, 1, false);
  second->Show(true);
  second->CenterOn(this, 0, 0);
  second->SetAnimationLoop(1, 1, false);
}

std::int32_t GameTable::OnMsgAction(const std::uint8_t* data) {
  const std::uint8_t action = data[0];
  const std::uint8_t seat = data[1];
  const std::uint32_t amount = ReadU32(data + 2);
  const std::uint8_t v = MapSeat(seat);
  if (v >= kNoSeat) return 1;
  c_.potBar->SetFrame(1, true, false);
  FrameServices* frame = GetFrameServices();
  const SeatRecord* record = frame != nullptr ? frame->GetPlayerBySeat(seat) : nullptr;
  // Without a record the voice is a zeroed record's.
  const bool male = record != nullptr && record->male != 0;
  switch (action) {
    case ACT_GIVE_UP:
      // View seat 0 is the local player. The flag stops OnMsgTurn from asking for cards again and
      // lasts until the game ends.
      if (v == 0) givenUp_ = 1;
      c_.hands[v]->FaceDown(c_.hands[v]->GetCount());
      PlayTableSound("snd_pass");
      break;
    case ACT_FOLLOW:
    case ACT_RAISE:
      ApplyBet(v, amount);
      // The sound goes by the amount and not by the action, so a raise of zero sounds like a
      // follow.
      PlayTableSound(amount != 0 ? "snd_ante" : "snd_follow");
      break;
    case ACT_ALL_IN:
      ApplyBet(v, amount);
      showHandSeat_ = v;
      PlaceShowHandMark(v);
      StartAllInAnimation(v);
      PlayTableSound(male ? "snd_m_quanya" : "snd_w_quanya");
      break;
    case ACT_TO_POT:
      ShowSeatBet(true, v, 0);
      // Added to the pile before the pile is emptied, so these chips travel to the pot with those
      // already there.
      c_.piles[v]->AddAmount(amount);
      c_.piles[v]->MoveAllToPot(c_.pot);
      c_.pot->AddShare(amount, v);
      c_.pot->Restack();
      RefreshPot();
      break;
    default:
      break;
  }
  return 1;
}

void GameTable::WriteCardLogs() {
  for (int v = 0; v < kTableSeats; ++v) {
    // The log is passed as an argument and not as the format, so its text is never parsed for
    // conversions.
    EngineLog(LOG_INFO, "%s", cardLogs_[v]);
    cardLogs_[v][0] = 0;
    // The length is where the next entry is written, so it has to go back to zero together with
    // the text.
    cardLogLengths_[v] = 0;
  }
}

void GameTable::SettleSeat(std::uint8_t s, const std::uint8_t* data, char names[][kNameSize], std::int32_t* scores) {
  const std::uint8_t v = MapSeat(s);
  if (v >= kNoSeat) return;
  // Scores are signed and stand by absolute seat after the winner byte: CE FF FF FF is a loss of
  // 50. The results are stored by view seat, as the end panel receives them.
  const auto score = static_cast<std::int32_t>(ReadU32(data + 1 + 4 * s));
  c_.piles[v]->Clear();
  if (s == GetOwnSeat() && score != 0) PlayTableSound(score > 0 ? "snd_win" : "snd_lost");
  c_.pot->SetShare(0, v);
  ShowSeatBet(true, v, 0);
  FrameServices* frame = GetFrameServices();
  const SeatRecord* record = frame != nullptr ? frame->GetPlayerBySeat(s) : nullptr;
  // A seat without a record keeps the empty name and zero score it was given in OnMsgEndGame.
  if (record != nullptr) {
    CopyName(names[v], record->name);
    scores[v] = score;
  }
}

std::int32_t GameTable::OnMsgEndGame(const std::uint8_t* data) {
  WriteCardLogs();
  EngineLog(LOG_INFO, "msg end game");
  c_.potBar->SetFrame(0, true, false);
  lastPotTotal_ = 0;
  givenUp_ = 0;
  const int seats = twoPlayer_ != 0 ? 2 : kTableSeats;
  const std::uint8_t winner = MapSeat(data[0]);
  c_.wideBackground->Show(false);
  c_.narrowBackground->Show(false);
  char names[kTableSeats][kNameSize] = {};
  std::int32_t scores[kTableSeats] = {};
  char winnerName[kNameSize] = {};
  // Must run before the chips move below: settling clears every pile, which would wipe what the
  // winner has just received.
  for (int s = 0; s < seats; ++s) SettleSeat(static_cast<std::uint8_t>(s), data, names, scores);
  if (winner < kNoSeat) {
    c_.pot->MoveChipsToPile(c_.piles[winner]);
    std::memcpy(winnerName, seatedNames_[winner], kNameSize);
  }
  // A single named player with nothing won or lost is the winner.
  std::uint8_t inUse[kTableSeats];
  const int used = SeatsInUse(inUse);
  int named = 0, last = -1;
  bool allZero = true;
  for (int i = 0; i < used; ++i) {
    // The comma keeps both updates under the condition, so last is a valid seat whenever named is
    // not zero.
    if (names[inUse[i]][0] != 0) ++named, last = inUse[i];
    allZero = allZero && scores[inUse[i]] == 0;
  }
  // Replaces any name taken from the winner byte. If three seats have no record and every score is
  // 0, the one player still named is shown as the winner.
  if (named == 1 && allZero) std::memcpy(winnerName, names[last], kNameSize);
  c_.endPanel->Fill(winnerName, names, scores);
  FrameServices* frame = GetFrameServices();
  if (frame != nullptr) frame->SetGameTimer(GAME_TIMER_END_PANEL, 10);
  for (std::uint8_t v = 0; v < kTableSeats; ++v) SetSeatChipTotal(0, v);
  SetPotTotal(0);
  Relayout();
  for (uiButton* button : {c_.followButton, c_.allInButton, c_.giveUpButton, c_.raiseButtons[0], c_.raiseButtons[1],
                           c_.raiseButtons[2]}) {
    button->Show(false);
  }
  showHandSeat_ = kNoSeat;
  c_.showHandMark->Show(false);
  c_.startButton->Show(false);
  if (frame != nullptr) frame->SetGameTimer(GAME_TIMER_CLOCK, 0);
  c_.clock->Show(false);
  return 1;
}

std::int32_t GameTable::OnMsgPlayerQuit(const std::uint8_t* data) {
  const std::uint8_t v = MapSeat(data[0]);
  if (v >= kNoSeat) return 1;
  const auto loss = static_cast<std::int32_t>(ReadU32(data + 1));
  // The name comes from leftNames_ and is emptied only after this line has used it.
  SystemLine(FormatText("%s中途退出，输了%d两(不含开桌费)。", leftNames_[v], loss), 1);
  leftNames_[v][0] = 0;
  return 1;
}

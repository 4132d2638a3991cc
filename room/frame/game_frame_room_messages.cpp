// The room messages: the ids 1 to 23 of the game-data packets, which the frame handles
// itself (chat, players entering, getting ready and leaving, table state, version warning,
// flood limits, emotes, web addresses). Game messages go on to the game view.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/log_limiter.h"
#include "engine/runtime.h"
#include "platform/window/window.h"
#include "room/frame/emote_ui.h"
#include "room/frame/frame_types.h"
#include "room/frame/game_frame.h"
#include "room/frame/room_messages.h"
#include "room/frame/title_bar.h"
#include "room/frame/user_list.h"
#include "room/game_view_base.h"
#include "room/web_address.h"
#include "ui/button.h"
#include "ui/flash_ctrl.h"
#include "ui/text_ctrl.h"

namespace {

// System-line kinds of the room's lines.
constexpr std::uint32_t kPlainLine = 0;
// The kind picks the colour in SystemLineColour and nothing else in the shown path: plain and
// spoken lines (0 and 5) share one colour, warning and loud spoken lines (2 and 6) are both red,
// and the server line has its own.
constexpr std::uint32_t kServerLine = 1;
constexpr std::uint32_t kWarningLine = 2;
constexpr std::uint32_t kSpokenLine = 5;
constexpr std::uint32_t kLoudSpokenLine = 6;

// Player-list statuses.
constexpr std::int16_t kStatusReady = 2;
// These are the list's own codes, separate from the PLAYER_STATE values kept in the seat records,
// so a change of state has to set both.
constexpr std::int16_t kStatusPlaying = 3;
constexpr std::int16_t kStatusWatching = 5;

// An emote of this kind also puts its phrase in the chat and plays its sound; every other kind
// gets only the animation. WriteRoomEmote sends the same value.
constexpr std::uint8_t kSpokenEmote = 3;
constexpr std::uint32_t kShortCloseMs = 1000;

using Handler = int (*)(GameFrame&, const std::uint8_t*, std::uint32_t);

// Lines the server can cause with every message.
constinit LogLimiter g_droppedCountdowns("start countdowns dropped");
constinit LogLimiter g_refusedAddresses("web addresses refused");

// Without a view the table counts as idle, so callers can compare states without testing the
// pointer themselves.
std::uint8_t ViewTableState(const GameFrame& frame) {
  return frame.m_pGameView != nullptr ? frame.m_pGameView->GetTableState() : TABLE_STATE_IDLE;
}

// When the frame has no own id yet, GetOwnUserId gives 0 and no id counts as own, whatever value
// is passed.
bool OwnsId(const GameFrame& frame, std::uint64_t id) {
  std::uint64_t own = 0;
  return frame.GetOwnUserId(&own) != 0 && id == own;
}

// The list takes the 64-bit id as two halves: 0x0000000200000005 goes in as low 5 and high 2.
// Without a list the status is dropped.
void SetStatus(GameFrame& frame, std::uint64_t id, std::int16_t status) {
  if (frame.m_pPlayerList == nullptr) return;
  frame.m_pPlayerList->SetUserStatus(static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id >> 32), status);
}

// Name and text are joined with nothing between them, so any separator has to be part of what was
// sent. The colour comes from the packet here, not from SystemLineColour.
int OnChat(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto chat = ReadRoomChat(body, length);
  if (!chat) return 0;
  TextBuffer line;
  line.Format("%s%s", chat->name.c_str(), chat->text.c_str());
  frame.AppendChatLine(chat->argb, line.c_str());
  return 1;
}

// The whole block is kept as it came, and the table number is also stored apart because
// ShowRoomName prints it. A table info that arrives after the own entry does not redraw the room
// name.
int OnTableInfo(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto info = ReadRoomTableInfo(body, length);
  if (!info) return 0;
  frame.m_nTableNo = info->tableNo;
  std::copy(info->block.begin(), info->block.end(), frame.m_TableInfo);
  if (frame.m_pGameView != nullptr) frame.m_pGameView->SetTableInfo(info->block);
  return 1;
}

// The voice set that matches the own sex and the enabled voice button, dialect first.
void ChooseVoiceSet(GameFrame& frame) {
  // The sex is asked of the view, so EnterOwn has to call SetOwnMale before this runs. With both
  // buttons disabled the voice set stays as it was.
  if (frame.m_lpEmoteUI == nullptr || frame.m_pGameView == nullptr) return;
  bool dialect = frame.m_pDialectButton != nullptr && frame.m_pDialectButton->IsEnabled();
  bool normal = frame.m_pNormalButton != nullptr && frame.m_pNormalButton->IsEnabled();
  bool male = frame.m_pGameView->IsOwnMale() != 0;
  if (dialect) {
    frame.m_lpEmoteUI->SetVoiceSet(male ? VOICE_DIALECT_MAN : VOICE_DIALECT_WOMAN);
  } else if (normal) {
    frame.m_lpEmoteUI->SetVoiceSet(male ? VOICE_NORMAL_MAN : VOICE_NORMAL_WOMAN);
  }
}

// The text is built from the values held at this moment: room name "A" and table 12 give "A-第12桌".
void ShowRoomName(GameFrame& frame) {
  if (frame.m_pRoomName == nullptr) return;
  frame.m_pRoomName->MoveTo(115, 7);
  frame.m_pRoomName->SetFont(frame.m_hRoomFont);
  frame.m_pRoomName->SetText(FormatText("%s-第%u桌", frame.m_LaunchData.roomName, frame.m_nTableNo));
}

// A watcher cannot send emotes: the emote button is disabled and the say button hidden. For a
// seated player the say button shows when at least one voice button is enabled. Nothing here
// enables the emote button again.
void ShowSayButton(GameFrame& frame, bool watching) {
  if (watching && frame.m_pFrameButton[EmoteButton] != nullptr) frame.m_pFrameButton[EmoteButton]->Enable(false);
  if (frame.m_lpSayButton == nullptr) return;
  bool voices = (frame.m_pNormalButton != nullptr && frame.m_pNormalButton->IsEnabled()) ||
                (frame.m_pDialectButton != nullptr && frame.m_pDialectButton->IsEnabled());
  frame.m_lpSayButton->Show(!watching && voices);
}

// Sets up the frame and the view for the own user. OnPlayerEnter calls it before the seat or
// watcher entry, so that the view already knows its own seat, id and state when its OnPlayerEnter
// callback comes.
void EnterOwn(GameFrame& frame, const UserInfo& user, bool watching) {
  frame.m_nTableState = watching ? TABLE_STATE_WATCH : TABLE_STATE_SEATED;
  frame.m_nOwnSeat = static_cast<std::uint8_t>(user.seat);
  // Cleared first, so that bytes beyond the copied nickname hold nothing of an earlier name.
  std::memset(frame.m_szOwnName, 0, sizeof frame.m_szOwnName);
  std::memcpy(frame.m_szOwnName, user.nickname, UserInfo::kNicknameSize);
  if (GameViewBase* view = frame.m_pGameView) {
    view->SetTableState(static_cast<std::uint8_t>(frame.m_nTableState));
    view->SetOwnSeat(frame.m_nOwnSeat);
    view->SetOwnName(frame.m_szOwnName);
    view->SetOwnUserId(user.UserId());
    view->SetOwnMale(static_cast<std::uint8_t>(user.sex));
  }
  // These three come after the view has its values, because ChooseVoiceSet reads the sex back from
  // it.
  ShowRoomName(frame);
  ShowSayButton(frame, watching);
  ChooseVoiceSet(frame);
}

// A seated player's entry: a free seat in range becomes occupied; the same player entering
// again only updates the seat. The player count is the number of occupied seats, not of
// seated entries: a repeated entry, one outside the table or one of no user id over an
// occupied seat would take it past the seats.
void EnterSeat(GameFrame& frame, const UserInfo& user, bool own) {
  if (user.seat < 0 || user.seat >= frame.m_nSeatCount || frame.m_pSeatRecords == nullptr) return;
  SeatRecord& record = frame.m_pSeatRecords[user.seat];
  bool wasFree = record.userId == 0;
  record.Fill(user);
  frame.CountPlayers();
  if (frame.m_pGameView == nullptr) return;
  if (wasFree) {
    frame.m_pGameView->OnPlayerEnter(record, own ? 1 : 0);
  } else {
    frame.m_pGameView->OnPlayerUpdate(record);
  }
}

// A watcher takes no entry in the seat records and does not change m_nPlayerCount; AddUser gets
// the record instead. The seat inside the record is the one being watched, so several watchers can
// carry the same number.
void EnterWatcher(GameFrame& frame, const UserInfo& user, bool own) {
  SeatRecord record;
  record.Fill(user);
  record.state = PLAYER_STATE_WATCH;
  frame.AddUser(&record);
  if (frame.m_pGameView != nullptr) frame.m_pGameView->OnPlayerEnter(record, own ? 1 : 0);
}

// Runs in a fixed order: own data first, then the seat or watcher entry with its view callback,
// and the player list last. The list is updated for seated players and watchers alike.
int OnPlayerEnter(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto user = ReadRoomPlayerEnter(body, length);
  if (!user) return 0;
  // Any player's entry starts the keep-alive.
  frame.m_bEntered = 1;
  bool own = OwnsId(frame, user->UserId());
  bool watching = user->state == static_cast<std::int16_t>(PLAYER_STATE_WATCH);
  if (own) EnterOwn(frame, *user, watching);
  if (watching) {
    EnterWatcher(frame, *user, own);
  } else {
    EnterSeat(frame, *user, own);
  }
  if (frame.m_pPlayerList != nullptr) {
    // The record is overwritten before UpdateUser, so that the list refreshes from the new data.
    if (UserRecord* record = frame.m_pPlayerList->GetUser(user->userIdLow, user->userIdHigh, true)) {
      record->user = *user;
    }
    frame.m_pPlayerList->UpdateUser(user->userIdLow, user->userIdHigh);
  }
  frame.OnUserAdded();
  return 1;
}

// A seated player's leave: the view sees the record as it was, then the seat is empty.
void LeaveSeat(GameFrame& frame, int seat, std::uint64_t id, bool own) {
  SeatRecord& record = frame.m_pSeatRecords[seat];
  // The count holds this seat: the view hears of the leave with the count already without it.
  if (frame.m_nPlayerCount > 0) --frame.m_nPlayerCount;
  // The view gets a copy, so name and state are still there during its callback, while the id is
  // set from the packet.
  SeatRecord left = record;
  left.zero1 = 0;
  left.zero2 = 0;
  left.userId = id;
  if (frame.m_pGameView != nullptr) frame.m_pGameView->OnPlayerLeave(left, own ? 1 : 0);
  // An empty record has user id 0, which is how EnterSeat recognises the seat as free for the next
  // player.
  record = SeatRecord{};
  GameViewBase* view = frame.m_pGameView;
  // For a watcher the own seat is the seat being watched. When that player leaves there is nothing
  // more to watch, so the short close countdown starts, with its first tick after one second. A
  // seated player's frame stays open.
  if (view != nullptr && view->GetOwnSeat() == seat && view->GetTableState() == TABLE_STATE_WATCH) {
    platform::SetTimer(frame.GetWindowHandle(), TIMER_AUTOCLOSE_SHORT, kShortCloseMs);
  }
}

int OnPlayerLeave(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto player = ReadRoomPlayerLeave(body, length);
  if (!player) return 0;
  std::uint64_t id = player->UserId();
  // Seat and ownership are both looked up before anything is removed, because LeaveSeat wipes the
  // record that the search depends on. A negative result means that the user holds no seat, which
  // is the case for a watcher.
  int seat = frame.FindSeatByUserId(player->low, player->high);
  bool own = OwnsId(frame, id);
  if (seat >= 0) {
    LeaveSeat(frame, seat, id, own);
  } else {
    frame.RemoveUser(player->low, player->high);
  }
  // Once the own user has left, nobody else at the table is of interest: list, seat records and
  // view seats are all emptied. This follows LeaveSeat, so the view has had its leave callback
  // before its seats are reset. For anyone else only that one list entry goes.
  if (own) {
    if (frame.m_pPlayerList != nullptr) frame.m_pPlayerList->RemoveAllUsers();
    frame.ClearSeatRecords();
    if (frame.m_pGameView != nullptr) frame.m_pGameView->ResetSeats();
  } else if (frame.m_pPlayerList != nullptr) {
    frame.m_pPlayerList->RemoveUser(player->low, player->high);
  }
  return 1;
}

// SetSeatReady changes the record and tells the view, then the list gets its status. In a frame
// that is watching, the list shows the watching status instead of ready. An id without a seat is
// refused with 0.
int OnPlayerReady(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto player = ReadRoomPlayerReady(body, length);
  if (!player) return 0;
  int seat = frame.FindSeatByUserId(player->low, player->high);
  if (seat < 0 || seat >= frame.GetSeatCount()) return 0;
  frame.SetSeatReady(static_cast<std::uint8_t>(seat));
  SetStatus(frame, player->UserId(), ViewTableState(frame) == TABLE_STATE_WATCH ? kStatusWatching : kStatusReady);
  return 1;
}

// Free seats (id 0) are skipped, so only seated players turn to playing in the list. The view's
// table state is set before OnGameStarted, so the callback already sees a running game.
int OnGameStarted(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto playing = ReadRoomPlayingFlag(body, length);
  if (!playing) return 0;
  frame.m_bPlaying = *playing != 0 ? 1 : 0;
  for (int i = 0; i < frame.m_nSeatCount && frame.m_pSeatRecords != nullptr; ++i) {
    if (frame.m_pSeatRecords[i].userId != 0) SetStatus(frame, frame.m_pSeatRecords[i].userId, kStatusPlaying);
  }
  if (frame.m_pGameView != nullptr) {
    frame.m_pGameView->SetTableState(TABLE_STATE_PLAYING);
    frame.m_pGameView->OnGameStarted();
  }
  return 1;
}

int OnPlayingFlag(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto playing = ReadRoomPlayingFlag(body, length);
  if (!playing) return 0;
  // Any nonzero value is stored as 1. Unlike OnGameStarted, this touches neither the list nor the
  // view.
  frame.m_bPlaying = *playing != 0 ? 1 : 0;
  return 1;
}

int OnServerVersion(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto version = ReadRoomServerVersion(body, length);
  if (!version) return 0;
  // A mismatch only warns; the message still counts as handled and the session goes on. The line
  // names the higher of the two: client 5 and server 7 print 7, and client 7 and server 5 print 7
  // as well.
  if (*version != CLIENT_VERSION) {
    frame.AddSystemMessage(FormatText("警告:客户端于服务端版本不同，最新版本为%u", std::max(*version, CLIENT_VERSION)),
                           kWarningLine);
  }
  return 1;
}

int OnReinit(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto seat = ReadRoomReinit(body, length);
  if (!seat) return 0;
  // The launch data goes in first and the packet's seat last, so the seat from the server is what
  // the view ends up with.
  frame.ApplyLaunchData();
  if (frame.m_pGameView != nullptr) frame.m_pGameView->SetOwnSeat(*seat);
  return 1;
}

int OnStartCountdown(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto countdown = ReadRoomStartCountdown(body, length);
  if (!countdown) return 0;
  // A seat the table does not have would show as the own seat.
  if (countdown->seat >= frame.GetSeatCount()) {
    g_droppedCountdowns.Log("start countdown for seat %u dropped", countdown->seat);
    return 0;
  }
  if (frame.m_pGameView != nullptr) {
    frame.m_pGameView->SetStartCountdownSeat(frame.SeatToLocal(countdown->seat), countdown->seconds);
  }
  return 1;
}

int OnChatLine(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto chat = ReadRoomChatLine(body, length);
  if (!chat) return 0;
  TextBuffer line;
  std::uint32_t kind = kPlainLine;
  // Type 2 is a player's line with the speaker's name in front, loud when the flag is set. Other
  // types show the bare text with a line break; of these, type 1 takes the server colour.
  if (chat->type == 2) {
    line.Format("%s说道:%s", chat->name1.c_str(), chat->text.c_str());
    kind = chat->flag != 0 ? kLoudSpokenLine : kSpokenLine;
  } else {
    line.Format("%s\n", chat->text.c_str());
    if (chat->type == 1) kind = kServerLine;
  }
  frame.AddSystemMessage(line.c_str(), kind);
  return 1;
}

// Plays the phrase's movie over the seat of the one who sent it. Every missing part, including a
// phrase without a movie, ends it silently, and OnEmote still goes on to the spoken part.
void PlayEmoteAnimation(GameFrame& frame, const SeatRecord& record, const RoomEmote& emote) {
  if (frame.m_lpEmoteUI == nullptr || frame.m_pSayFlash == nullptr || frame.m_pGameView == nullptr) return;
  const char* movie = frame.m_lpEmoteUI->GetPhraseAnimation(emote.voiceSet, emote.phrase);
  if (movie == nullptr) return;
  std::int32_t rect[4] = {};
  // The rectangle is left, top, right, bottom: {100, 50, 180, 110} gives a size of 80 by 60 placed
  // at 100, 50. It starts as zeros, so it has defined values if the view leaves it alone.
  frame.m_pGameView->GetSeatEmoteRect(record, rect);
  frame.m_pSayFlash->SetSize(rect[2] - rect[0], rect[3] - rect[1]);
  frame.m_pSayFlash->MoveTo(rect[0], rect[1]);
  frame.m_pSayFlash->Show(true);
  frame.m_pSayFlash->Play(MakePath(movie), 1, true, false);
}

void SayEmotePhrase(GameFrame& frame, const SeatRecord& record, const RoomEmote& emote) {
  if (frame.m_lpEmoteUI == nullptr) return;
  VoicePhrase phrase;
  frame.m_lpEmoteUI->GetPhrase(&phrase, emote.voiceSet, emote.phrase);
  // An empty phrase text means that there is nothing to say, and then the sound is left out too.
  if (phrase.say[0] == '\0') return;
  TextBuffer line;
  line.Format("%s说道:%s", record.name, phrase.say);
  frame.AddSystemMessage(line.c_str(), kSpokenLine);
  frame.PlaySound(phrase.oggRes, 100, 0, 1.0f, false);
}

int OnEmote(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto emote = ReadRoomEmote(body, length);
  if (!emote) return 0;
  // Seats travel one higher than they are, so 3 means seat 2. A 0 wraps to 255, which
  // GetPlayerBySeat answers with null on smaller tables. An emote for no seat counts as handled
  // and shows nothing.
  const SeatRecord* found = frame.GetPlayerBySeat(static_cast<std::uint8_t>(emote->seatPlusOne - 1));
  if (found == nullptr) return 1;
  // The view and the sound may change the seats; the emote keeps the record it was for.
  SeatRecord record = *found;
  PlayEmoteAnimation(frame, record, *emote);
  if (emote->kind == kSpokenEmote) SayEmotePhrase(frame, record, *emote);
  return 1;
}

// The two intervals are in seconds and are only stored here; a body of the wrong size leaves the
// former limits in force.
int OnFloodLimits(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto limits = ReadRoomFloodLimits(body, length);
  if (!limits) return 0;
  frame.m_nChatInterval = limits->chatSeconds;
  frame.m_nEmoteInterval = limits->emoteSeconds;
  return 1;
}

int OnTableBlock(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto block = ReadRoomTableBlock(body, length);
  if (!block) return 0;
  if (frame.m_pGameView != nullptr) frame.m_pGameView->SetTableBlock(*block);
  return 1;
}

int OnShowStart(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto show = ReadRoomShowStart(body, length);
  if (!show) return 0;
  // A message that does not ask for the button leaves it as it is; it never hides it.
  if (show->Shows() && frame.m_pGameView != nullptr) frame.m_pGameView->ShowStartButton(1);
  return 1;
}

void EnableForAddress(uiButton* button, const std::string& address) {
  if (button != nullptr) button->Enable(!address.empty());
}

int OnWebUrl(GameFrame& frame, const std::uint8_t* body, std::uint32_t length) {
  auto web = ReadRoomWebUrl(body, length);
  if (!web) return 0;
  // Only absolute http and https addresses are kept; anything else counts as none.
  std::string url = IsAcceptedWebAddress(web->url.c_str()) ? web->url : std::string();
  if (!web->url.empty() && url.empty()) g_refusedAddresses.Log("web address of kind %u refused", web->kind);
  if (frame.m_pGameView != nullptr) frame.m_pGameView->OnWebUrl(url, web->kind);
  std::string* const slots[] = {&frame.m_strAdUrl, &frame.m_strShopUrl, &frame.m_strPayUrl, &frame.m_strHelpUrl};
  if (web->kind < std::size(slots)) *slots[web->kind] = url;
  if (!frame.m_strAdUrl.empty()) frame.m_AdView.Navigate(frame.m_strAdUrl.c_str());
  EnableForAddress(frame.m_pFrameButton[ShopButton], frame.m_strShopUrl);
  EnableForAddress(frame.m_pFrameButton[PayButton], frame.m_strPayUrl);
  EnableForAddress(frame.m_pFrameButton[HelpButton], frame.m_strHelpUrl);
  return 1;
}

// Counts the message as handled, where a null entry in the table makes OnRoomMessage return 0.
int Ignore(GameFrame&, const std::uint8_t*, std::uint32_t) { return 1; }

// Ids 1 to 23; a null entry is not handled.
constexpr Handler kHandlers[RMSG_LAST_ROOM_ID] = {
    nullptr,           // 0
    OnChat,            // RMSG_CHAT
    OnTableInfo,       // RMSG_TABLE_INFO
    nullptr,           // 3
    OnPlayerEnter,     // RMSG_PLAYER_ENTER
    nullptr,           // 5
    nullptr,           // 6
    OnPlayerLeave,     // RMSG_PLAYER_LEAVE
    OnPlayerReady,     // RMSG_PLAYER_READY
    nullptr,           // 9
    OnGameStarted,     // RMSG_GAME_STARTED
    OnPlayingFlag,     // RMSG_PLAYING_FLAG
    OnServerVersion,   // RMSG_SERVER_VERSION
    OnReinit,          // RMSG_REINIT
    OnStartCountdown,  // RMSG_START_COUNTDOWN
    Ignore,            // 15
    Ignore,            // 16
    Ignore,            // 17
    OnChatLine,        // RMSG_CHAT_LINE
    OnEmote,           // RMSG_EMOTE
    OnFloodLimits,     // RMSG_FLOOD_LIMITS
    OnTableBlock,      // RMSG_TABLE_BLOCK
    OnShowStart,       // RMSG_SHOW_START
    OnWebUrl,          // RMSG_WEB_URL
};

}  // namespace

// Handles at most one packet a call. Id 0 and the id equal to RMSG_LAST_ROOM_ID match neither
// branch and are just taken off the queue.
void GameFrame::PumpRoomMessage() {
  std::uint16_t id = 0;
  std::uint16_t length = 0;
  const std::uint8_t* data = Peek(&id, &length);
  if (data == nullptr) return;
  if (id >= 1 && id < RMSG_LAST_ROOM_ID) {
    OnRoomMessage(id, data, length);
  } else if (id > RMSG_LAST_ROOM_ID) {
    ForwardToView(id, data, length);
  }
  // Taken off last, because data comes from Peek and the handler is still reading it until then.
  Pop();
}

int GameFrame::OnRoomMessage(std::uint16_t id, const std::uint8_t* body, std::uint32_t length) {
  // The id is tested before it indexes the table. An empty body may be null, but a null body with
  // a length is refused here, so handlers do not check for it.
  if (id >= RMSG_LAST_ROOM_ID || kHandlers[id] == nullptr || (body == nullptr && length != 0)) return 0;
  return kHandlers[id](*this, body, length);
}

void GameFrame::ForwardToView(std::uint16_t id, const std::uint8_t* body, std::uint16_t length) {
  if (m_pGameView != nullptr) m_pGameView->PostMessage(id, body, length);
}

void GameFrame::SetSeatReady(std::uint8_t seat) {
  // The record is changed before the view is told, so the view receives the ready state. A seat
  // out of range is ignored.
  if (seat >= m_nSeatCount || m_pSeatRecords == nullptr) return;
  m_pSeatRecords[seat].state = PLAYER_STATE_READY;
  if (m_pGameView != nullptr) m_pGameView->OnPlayerState(m_pSeatRecords[seat]);
}

// The frame's side of FrameServices: what the game view reaches through GetFrameServices.
#include <cstring>
#include <memory>
#include <new>

#include "engine/runtime.h"
#include "platform/window/window.h"
#include "room/frame/game_frame.h"
#include "room/frame/title_bar.h"
#include "room/frame/user_list.h"
#include "room/game_registration.h"
#include "room/game_view_base.h"
#include "room/packet_types.h"
#include "room/records.h"
#include "ui/button.h"
#include "ui/edit_ctrl.h"
#include "ui/text_ctrl.h"

namespace {

// The chat input line's size when it is made.
constexpr int kEditWidth = 144;
// With the width, the base that SetChatEditSizeAdjust adds its adjustment to.
constexpr int kEditHeight = 12;

// Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Colours are ARGB with full alpha. A kind not listed gives black, so a new kind still shows.
std::uint32_t SystemLineColour(std::uint32_t kind) {
  switch (kind) {
    case 0:
    case 5:
      return 0xFF433D32;
    case 1:
      return 0xFF966400;
    case 2:
    case 6:
      return 0xFFFF0000;
    case 3:
    case 4:
      return 0xFF0000FF;
    default:
      return 0xFF000000;
  }
}

// ---- seats ----

std::uint8_t GameFrame::OwnSeatForMapping() const {
  std::uint8_t own = m_pGameView != nullptr ? m_pGameView->GetOwnSeat() : 0;
  return static_cast<std::uint8_t>(own % m_nSeatCount);
}

// Rotates the local seat back to the table seat and looks that up. A local seat out of range is
// mapped to 0 by LocalToSeat, so it yields the record of seat 0.
SeatRecord* GameFrame::GetPlayerByLocalSeat(std::uint8_t local) {
  FrameServices* services = this;
  return services->GetPlayerBySeat(services->LocalToSeat(local));
}

// The pointer leads into the frame's own array, so its contents change with later messages; copy
// the record to keep it over calls that may change seats, as OnEmote does. Null for a seat out of
// range.
SeatRecord* GameFrame::GetPlayerBySeat(std::uint8_t seat) {
  return seat < m_nSeatCount && m_pSeatRecords != nullptr ? &m_pSeatRecords[seat] : nullptr;
}

// Turns table seats so that the own seat is local 0. With 4 seats and own seat 2, seat 1 gives (1
// - 2 + 4) % 4 = 3. Adding n keeps the value from going negative before the remainder. The range
// test also keeps a count of 0 away from the division.
std::uint8_t GameFrame::SeatToLocal(std::uint8_t seat) {
  if (seat >= m_nSeatCount) return 0;
  int n = m_nSeatCount;
  return static_cast<std::uint8_t>((seat - OwnSeatForMapping() + n) % n);
}

// Inverse of SeatToLocal: with 4 seats and own seat 2, local 3 gives (3 + 2) % 4 = 1.
std::uint8_t GameFrame::LocalToSeat(std::uint8_t local) {
  if (local >= m_nSeatCount) return 0;
  return static_cast<std::uint8_t>((local + OwnSeatForMapping()) % m_nSeatCount);
}

void GameFrame::SetSeatCount(std::uint8_t count) {
  std::uint8_t most = RegisteredSeats();
  m_nSeatCount = count == 0 || count > most ? most : count;
  CountPlayers();
}

std::uint8_t GameFrame::GetSeatCount() { return m_nSeatCount; }

std::uint32_t GameFrame::GetPlayerCount() { return m_nPlayerCount; }

void GameFrame::OnUserAdded() {}

// ---- the game and the connection ----

void GameFrame::SendReady() {
  // The id goes out with its high half in bytes 0 to 3 and the low half after it, the same order
  // as WriteRoomReady.
  std::uint8_t body[RMSG_PLAYER_READY_SIZE] = {};
  PutU32(body, m_LaunchData.userIdHigh);
  PutU32(body + 4, m_LaunchData.userIdLow);
  SendRoomReady(body);
}

std::uint32_t GameFrame::IsPlaying() { return m_bPlaying; }

void GameFrame::SetPlaying(std::uint32_t value) { m_bPlaying = value; }

void GameFrame::SendGameMsg(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
  // Checked before the length is cast to a signed 16-bit field and before the copy. A message
  // without data is allowed, and its pointer may then be null. A refused message is logged and
  // dropped, with no result for the caller.
  if (length > GameDataBody::kMaxData || (length > 0 && data == nullptr)) {
    EngineLog(LOG_INFO, "Game message %u of %u bytes not sent", id, length);
    return;
  }
  auto body = std::make_unique<GameDataBody>();
  body->id = id;
  body->length = static_cast<std::int16_t>(length);
  if (length > 0) std::memcpy(body->data, data, length);
  SendGameData(*body);
}

// The leave is sent before the quit message is posted, so the server is told first. QuitNow ends
// the loop without telling it.
void GameFrame::Quit() {
  SendLeave();
  platform::PostQuitMessage(0);
}

void GameFrame::QuitNow() { platform::PostQuitMessage(0); }

bool GameFrame::AddSystemMessage(const char* text, std::uint32_t kind) {
  return AppendChatLine(SystemLineColour(kind), text);
}

// ---- values the game sets ----

void GameFrame::SetReservedFlag(std::uint32_t value) { m_nReservedFlag = value; }

void GameFrame::SetForceMaximized(std::uint32_t value) { m_bForceMaximized = value; }

void GameFrame::SetGameId(std::uint32_t value) { m_nGameId = value; }

void GameFrame::SetMaximizeLock(std::uint32_t value) { m_bMaximizeLock = value; }

void GameFrame::SetReservedValue(std::uint32_t value) { m_nReservedValue = value; }

void GameFrame::Spare22(std::uint32_t) {}

// Reports 1 only if there is a title bar and it is not in the restored state; without a title bar
// the answer is 0.
std::uint32_t GameFrame::IsMaximized() {
  return m_pTitleBar != nullptr && m_pTitleBar->IsRestored() == 0 ? 1 : 0;
}

// ---- the frame's controls ----

GUI* GameFrame::GetFrameButton(std::int32_t id) {
  // The range test guards the array index. The say button is held in its own member, outside the
  // array, and answers to the last slot number instead. Any other id gives null.
  if (id >= SetUpButton && id <= MinButton) return m_pFrameButton[id];
  return id == static_cast<std::int32_t>(kFrameButtonSlots) - 1 ? m_lpSayButton : nullptr;
}

GUI* GameFrame::GetFrameControl(std::int32_t id) { return id == 2 ? m_lpEditCtrl : nullptr; }

GUI* GameFrame::GetFrameSkin(std::int32_t id) { return id == 14 ? m_lpFrameChatInput : nullptr; }

GUI* GameFrame::GetChatEdit() { return m_lpEditCtrl; }

void GameFrame::CreateLogo(const char* texture, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height) {
  GUI* logo = new (std::nothrow) GUI();
  // The new logo is built and attached completely before the old one is touched, so a failure
  // leaves the former logo in place. Deleting is fine for a null pointer too, which covers a
  // failed allocation.
  if (logo == nullptr || !logo->CreateFromTexture("LOGO", texture, x, y, width, height, this, 0) ||
      !AddChild(logo, 0, 0)) {
    delete logo;
    EngineLog(LOG_INFO, "创建logo失败");
    return;
  }
  // The logo is only a picture and must not take input meant for what lies under it.
  logo->EnableInput(false);
  // A logo made before gives way to the new one.
  if (m_pLogo != nullptr) m_pLogo->RemoveFromParent(true);
  m_pLogo = logo;
}

void GameFrame::SetRoomNameColor(std::uint32_t argb) {
  if (m_pRoomName != nullptr) m_pRoomName->SetColor(argb);
}

void GameFrame::SetRoomNameText(const char* text) {
  if (m_pRoomName != nullptr) m_pRoomName->SetText(text);
}

void GameFrame::SetRoomNamePos(std::int32_t x, std::int32_t y) {
  if (m_pRoomName != nullptr) m_pRoomName->MoveTo(x, y);
}

// This and the other list setters have an effect only once the list exists; a value given earlier
// is dropped, not remembered.
void GameFrame::SetUserListListOffset(std::int32_t x, std::int32_t y) {
  if (m_pPlayerList != nullptr) m_pPlayerList->SetListOffset(x, y);
}

void GameFrame::SetUserListListInset(std::int32_t width, std::int32_t height) {
  if (m_pPlayerList != nullptr) m_pPlayerList->SetListSizeAdjust(width, height);
}

void GameFrame::SetUserListHScrollOffset(std::int32_t x, std::int32_t y) {
  if (m_pPlayerList != nullptr) m_pPlayerList->SetHScrollOffset(x, y);
}

void GameFrame::SetUserListHScrollInset(std::int32_t width, std::int32_t height) {
  if (m_pPlayerList != nullptr) m_pPlayerList->SetHScrollSizeAdjust(width, height);
}

void GameFrame::SetUserListVScrollOffset(std::int32_t x, std::int32_t y) {
  if (m_pPlayerList != nullptr) m_pPlayerList->SetVScrollOffset(x, y);
}

void GameFrame::SetUserListVScrollInset(std::int32_t width, std::int32_t height) {
  if (m_pPlayerList != nullptr) m_pPlayerList->SetVScrollSizeAdjust(width, height);
}

// Only stored; nothing is moved or resized at this point. The size adjustment below works the same
// way.
void GameFrame::SetAdViewOffset(std::int32_t x, std::int32_t y) { m_ptAdOffset = {x, y}; }

void GameFrame::SetAdViewSizeAdjust(std::int32_t width, std::int32_t height) { m_szAdAdjust = {width, height}; }

void GameFrame::SetChatEditOffset(std::int32_t x, std::int32_t y) { m_ptEditOffset = {x, y}; }

// Stored, and applied at once if the edit line exists. The values are added to the base size and
// may be negative: -20 and 4 give 124 by 16.
void GameFrame::SetChatEditSizeAdjust(std::int32_t width, std::int32_t height) {
  m_szEditAdjust = {width, height};
  if (m_lpEditCtrl != nullptr) m_lpEditCtrl->SetSize(kEditWidth + width, kEditHeight + height);
}

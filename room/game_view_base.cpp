/*
 * Queues copies of game messages and hands them to the derived view one at a time, holds the
 * values pushed into the view, and passes the view's own requests on to the registered frame
 * services. PostMessage fills a node and appends it; DispatchOne takes the oldest, runs
 * OnGameMessage and keeps the node as a spare for a later post. The two lists are not locked, so
 * posting and dispatching must stay on one thread. The event hooks have mostly empty bodies, and
 * the forwarders look the services up on each call.
 */
#include "room/game_view_base.h"

#include <cstring>
#include <utility>

#include "engine/runtime.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "room/frame_services.h"

GameViewBase::GameViewBase() = default;

GameViewBase::~GameViewBase() = default;

bool GameViewBase::Create(const char* name, int width, int height) {
  return GUI::Create(name, width, height, nullptr, 0);
}

// Like the other empty hooks below, this lets a game view override just the events it needs;
// OnGameMessage is the one operation it must supply.
void GameViewBase::SetStartCountdownSeat(std::uint8_t, std::uint32_t) {}

void GameViewBase::OnGameTimer(std::uint32_t, std::uint32_t) {}

std::int32_t GameViewBase::OnFrameInit() { return 1; }

std::int32_t GameViewBase::CanQuit() { return 1; }

void GameViewBase::OnSetup() {}

void GameViewBase::OpenUrl(const char*) {}

void GameViewBase::OnGameStarted() {}

void GameViewBase::OnClearDeskUI() {}

void GameViewBase::OnPlayerEnter(SeatRecord, std::uint32_t) {}

void GameViewBase::OnPlayerLeave(SeatRecord, std::uint32_t) {}

void GameViewBase::OnPlayerUpdate(SeatRecord) {}

void GameViewBase::OnPlayerState(SeatRecord) {}

// All four edges become 0 whatever the record holds, so a caller that passes an uninitialised
// array still gets a defined, empty rectangle.
void GameViewBase::GetSeatEmoteRect(SeatRecord, std::int32_t rect[4]) {
  for (int i = 0; i < 4; ++i) rect[i] = 0;
}

// Quit is called after MessageBox returns, and the services are looked up only then, so the
// pointer is the one registered at that moment. Null texts are shown as empty strings.
void GameViewBase::OnNotice(const char* caption, const char* text) {
  platform::MessageBox(GetWindowHandle(), text != nullptr ? text : "", caption != nullptr ? caption : "",
                       platform::MB_OK);
  if (FrameServices* services = GetFrameServices()) services->Quit();
}

void GameViewBase::OnWebUrl(std::string, std::uint32_t) {}

void GameViewBase::ShowStartButton(std::uint32_t) {}

void GameViewBase::ResetSeats() {}

// The bytes are copied into the node, so the caller may reuse its buffer at once. Exactly kMaxData
// bytes are accepted, one more is refused. A message without a payload is refused too and never
// reaches OnGameMessage.
std::int32_t GameViewBase::PostMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
  if (length == 0 || data == nullptr) return 0;
  if (length > GameMessage::kMaxData) {
    EngineLog(LOG_INFO, "Game message %u of %u bytes refused: larger than %u", id, length, GameMessage::kMaxData);
    return 0;
  }
  std::unique_ptr<GameMessage> node;
  if (freeList_.empty()) {
    node = std::make_unique<GameMessage>();
  } else {
    // Moving leaves a null pointer at the back of the list, which pop_back then removes. The node
    // is reset before it is filled, so a short message does not carry the tail of a longer one
    // that used the node earlier.
    node = std::move(freeList_.back());
    freeList_.pop_back();
    *node = GameMessage{};
  }
  node->id = id;
  node->length = length;
  std::memcpy(node->data, data, length);
  queue_.push_back(std::move(node));
  return 1;
}

// Answers 1 whether a message was delivered, held back or absent, so the result cannot be used to
// drain the queue. With A and B queued, and A's handler posting C, this call delivers only A and
// leaves B, C in that order. If A's handler sets hold_, B stays queued until ResumeDispatch.
std::int32_t GameViewBase::DispatchOne() {
  if (hold_ != 0 || queue_.empty()) return 1;
  // Off the queue before the game runs, which may post further messages.
  std::unique_ptr<GameMessage> node = std::move(queue_.front());
  // The move above left a null at the front. It has to go before OnGameMessage runs, or a nested
  // DispatchOne would pick up the null and dereference it.
  queue_.pop_front();
  OnGameMessage(node->id, node->data, node->length);
  // The node becomes a spare only after the handler returns; earlier, a PostMessage from inside
  // the handler could overwrite the data being read. The handler must therefore copy whatever it
  // wants to keep, since a later post may reuse the node.
  freeList_.push_back(std::move(node));
  return 1;
}

// Delivers nothing by itself; the next DispatchOne does. hold_ is a flag and not a counter, so one
// call releases the queue however often it was set.
void GameViewBase::ResumeDispatch() { hold_ = 0; }

void GameViewBase::SetTableState(std::uint8_t state) { tableState_ = state; }

std::uint8_t GameViewBase::GetTableState() const { return tableState_; }

void GameViewBase::SetOwnSeat(std::uint8_t seat) { ownSeat_ = seat; }

std::uint8_t GameViewBase::GetOwnSeat() const { return ownSeat_; }

// Clearing the whole buffer first supplies the terminator after a copy of at most 255 bytes. A
// 300-byte name keeps 255 bytes, or 254 when byte 255 would be the first half of a double-byte
// character. The name must not point into ownName_, as the pointer from GetOwnName does, because
// it is wiped before the copy.
void GameViewBase::SetOwnName(const char* name) {
  std::memset(ownName_, 0, sizeof ownName_);
  if (name != nullptr) std::memcpy(ownName_, name, platform::gbk::CutAtBoundary(name, kOwnNameSize - 1));
}

const char* GameViewBase::GetOwnName() const { return ownName_; }

void GameViewBase::SetOwnUserId(std::uint64_t id) { ownUserId_ = id; }

std::uint64_t GameViewBase::GetOwnUserId() const { return ownUserId_; }

void GameViewBase::SetOwnMale(std::uint8_t male) { ownMale_ = male; }

std::uint8_t GameViewBase::IsOwnMale() const { return ownMale_; }

void GameViewBase::SetTableInfo(TableInfo info) { tableInfo_ = info; }

// Refers to the member itself, so a holder of the reference sees the contents change with the next
// SetTableInfo; copy it to keep a snapshot.
const GameViewBase::TableInfo& GameViewBase::GetTableInfo() const { return tableInfo_; }

void GameViewBase::SetTableBlock(TableBlock block) { tableBlock_ = block; }

const GameViewBase::TableBlock& GameViewBase::GetTableBlock() const { return tableBlock_; }

// False covers both missing services and a line that the services declined.
bool GameViewBase::AddSystemMessage(const char* text, std::uint32_t kind) {
  FrameServices* services = GetFrameServices();
  return services != nullptr && services->AddSystemMessage(text, kind);
}

// The pointer is fetched anew for each call and not cached, here and in the forwarders below,
// because the frame withdraws its registration when it is destroyed. A value set while no services
// are registered is dropped, not stored for later.
void GameViewBase::SetForceMaximized(std::uint32_t value) {
  if (FrameServices* services = GetFrameServices()) services->SetForceMaximized(value);
}

void GameViewBase::SetGameId(std::uint32_t value) {
  if (FrameServices* services = GetFrameServices()) services->SetGameId(value);
}

void GameViewBase::SetMaximizeLock(std::uint32_t value) {
  if (FrameServices* services = GetFrameServices()) services->SetMaximizeLock(value);
}

void GameViewBase::SetReservedValue(std::uint32_t value) {
  if (FrameServices* services = GetFrameServices()) services->SetReservedValue(value);
}

void GameViewBase::SetRoomNameColor(std::uint32_t argb) {
  if (FrameServices* services = GetFrameServices()) services->SetRoomNameColor(argb);
}

void GameViewBase::Spare22(std::uint32_t value) {
  if (FrameServices* services = GetFrameServices()) services->Spare22(value);
}

// Null means either that no services are registered or that they have no button for this id, so
// callers must test the result.
GUI* GameViewBase::GetFrameButton(std::int32_t id) {
  FrameServices* services = GetFrameServices();
  return services != nullptr ? services->GetFrameButton(id) : nullptr;
}

GUI* GameViewBase::GetFrameControl(std::int32_t id) {
  FrameServices* services = GetFrameServices();
  return services != nullptr ? services->GetFrameControl(id) : nullptr;
}

GUI* GameViewBase::GetFrameSkin(std::int32_t id) {
  FrameServices* services = GetFrameServices();
  return services != nullptr ? services->GetFrameSkin(id) : nullptr;
}

GUI* GameViewBase::GetChatEdit() {
  FrameServices* services = GetFrameServices();
  return services != nullptr ? services->GetChatEdit() : nullptr;
}

void GameViewBase::CreateLogo(const char* texture, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height) {
  if (FrameServices* services = GetFrameServices()) services->CreateLogo(texture, x, y, width, height);
}

void GameViewBase::SetRoomNameText(const char* text) {
  if (FrameServices* services = GetFrameServices()) services->SetRoomNameText(text);
}

void GameViewBase::SetRoomNamePos(std::int32_t x, std::int32_t y) {
  if (FrameServices* services = GetFrameServices()) services->SetRoomNamePos(x, y);
}

void GameViewBase::SetUserListListOffset(std::int32_t x, std::int32_t y) {
  if (FrameServices* services = GetFrameServices()) services->SetUserListListOffset(x, y);
}

void GameViewBase::SetUserListListInset(std::int32_t width, std::int32_t height) {
  if (FrameServices* services = GetFrameServices()) services->SetUserListListInset(width, height);
}

void GameViewBase::SetUserListHScrollOffset(std::int32_t x, std::int32_t y) {
  if (FrameServices* services = GetFrameServices()) services->SetUserListHScrollOffset(x, y);
}

void GameViewBase::SetUserListHScrollInset(std::int32_t width, std::int32_t height) {
  if (FrameServices* services = GetFrameServices()) services->SetUserListHScrollInset(width, height);
}

void GameViewBase::SetUserListVScrollOffset(std::int32_t x, std::int32_t y) {
  if (FrameServices* services = GetFrameServices()) services->SetUserListVScrollOffset(x, y);
}

void GameViewBase::SetUserListVScrollInset(std::int32_t width, std::int32_t height) {
  if (FrameServices* services = GetFrameServices()) services->SetUserListVScrollInset(width, height);
}

void GameViewBase::SetAdViewOffset(std::int32_t x, std::int32_t y) {
  if (FrameServices* services = GetFrameServices()) services->SetAdViewOffset(x, y);
}

void GameViewBase::SetAdViewSizeAdjust(std::int32_t width, std::int32_t height) {
  if (FrameServices* services = GetFrameServices()) services->SetAdViewSizeAdjust(width, height);
}

void GameViewBase::SetChatEditOffset(std::int32_t x, std::int32_t y) {
  if (FrameServices* services = GetFrameServices()) services->SetChatEditOffset(x, y);
}

void GameViewBase::SetChatEditSizeAdjust(std::int32_t width, std::int32_t height) {
  if (FrameServices* services = GetFrameServices()) services->SetChatEditSizeAdjust(width, height);
}

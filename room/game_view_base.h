// The base of a game's view: the control that the room frame creates through the registered
// factory. It queues the game messages the frame takes from the connection and hands them to
// the game one per frame, receives the room's events through the slots from 40 on, keeps the
// values about the own player and the table that the frame pushes, and forwards a few calls
// to the frame's services.
//
// UI thread only: the frame posts and dispatches in the same update.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "room/net_client.h"
#include "room/seat_record.h"
#include "ui/gui/gui.h"

// The view's table state.
inline constexpr std::uint8_t TABLE_STATE_IDLE = 0;
inline constexpr std::uint8_t TABLE_STATE_SEATED = 1;
inline constexpr std::uint8_t TABLE_STATE_PLAYING = 3;
inline constexpr std::uint8_t TABLE_STATE_WATCH = 5;

class GameViewBase : public GUI {
 public:
  static constexpr std::size_t kOwnNameSize = 256;
  using TableInfo = std::array<std::uint8_t, 16>;
  using TableBlock = std::array<std::uint8_t, 166>;

  GameViewBase();

  // ---- virtual operations, from slot 40 on (slot 1 is the destructor) ----
  // slot 1: frees every queued and spare message.
  ~GameViewBase() override;
  // slot 40: one game message; the result is not looked at.
  virtual std::int32_t OnGameMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) = 0;
  // slot 41: GUI::Create (name, width, height, no owner, 0).
  virtual bool Create(const char* name, int width, int height);
  // slot 42
  virtual void SetStartCountdownSeat(std::uint8_t localSeat, std::uint32_t seconds);
  // slot 43: a game timer's tick, once a second.
  virtual void OnGameTimer(std::uint32_t id, std::uint32_t secondsLeft);
  // slot 44: after the frame pushed the launch values; the frame's initialisation result. 1.
  virtual std::int32_t OnFrameInit();
  // slot 45: 1 when the window may close. 1.
  virtual std::int32_t CanQuit();
  // slot 46
  virtual void OnSetup();
  // slot 47
  virtual void OpenUrl(const char* url);
  // slot 48
  virtual void OnGameStarted();
  // slot 49
  virtual void OnClearDeskUI();
  // slot 50: a player takes a free seat, or a watcher enters.
  virtual void OnPlayerEnter(SeatRecord record, std::uint32_t isSelf);
  // slot 51
  virtual void OnPlayerLeave(SeatRecord record, std::uint32_t isSelf);
  // slot 52: the player of an occupied seat entered again.
  virtual void OnPlayerUpdate(SeatRecord record);
  // slot 53: the player got ready.
  virtual void OnPlayerState(SeatRecord record);
  // slot 54: where the seat's emote plays (left, top, right, bottom); empty here.
  virtual void GetSeatEmoteRect(SeatRecord record, std::int32_t rect[4]);
  // slot 55: a message box with the notice on the view's window, then the frame quits.
  virtual void OnNotice(const char* caption, const char* text);
  // slot 56
  virtual void OnWebUrl(std::string url, std::uint32_t kind);
  // slot 57
  virtual void ShowStartButton(std::uint32_t show);
  // slot 58: the own player left; every seat is empty.
  virtual void ResetSeats();

  // ---- the game message queue ----
  // 1 queued; 0 for length 0, null data, or more than GameMessage::kMaxData bytes (logged).
  std::int32_t PostMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length);
  // Hands the oldest message to slot 40 unless dispatch is held; always 1.
  std::int32_t DispatchOne();
  void ResumeDispatch();

  // ---- values the frame pushes ----
  void SetTableState(std::uint8_t state);
  std::uint8_t GetTableState() const;
  void SetOwnSeat(std::uint8_t seat);
  std::uint8_t GetOwnSeat() const;
  // At most 255 bytes, cut at a character boundary; null clears it.
  void SetOwnName(const char* name);
  const char* GetOwnName() const;
  void SetOwnUserId(std::uint64_t id);
  std::uint64_t GetOwnUserId() const;
  void SetOwnMale(std::uint8_t male);
  std::uint8_t IsOwnMale() const;
  void SetTableInfo(TableInfo info);
  const TableInfo& GetTableInfo() const;
  void SetTableBlock(TableBlock block);
  const TableBlock& GetTableBlock() const;

  // ---- forwarded to the frame's services; without them nothing happens (false, null) ----
  bool AddSystemMessage(const char* text, std::uint32_t kind);
  void SetForceMaximized(std::uint32_t value);
  void SetGameId(std::uint32_t value);
  void SetMaximizeLock(std::uint32_t value);
  void SetReservedValue(std::uint32_t value);
  void SetRoomNameColor(std::uint32_t argb);
  void Spare22(std::uint32_t value);
  GUI* GetFrameButton(std::int32_t id);
  GUI* GetFrameControl(std::int32_t id);
  GUI* GetFrameSkin(std::int32_t id);
  GUI* GetChatEdit();
  void CreateLogo(const char* texture, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void SetRoomNameText(const char* text);
  void SetRoomNamePos(std::int32_t x, std::int32_t y);
  void SetUserListListOffset(std::int32_t x, std::int32_t y);
  void SetUserListListInset(std::int32_t width, std::int32_t height);
  void SetUserListHScrollOffset(std::int32_t x, std::int32_t y);
  void SetUserListHScrollInset(std::int32_t width, std::int32_t height);
  void SetUserListVScrollOffset(std::int32_t x, std::int32_t y);
  void SetUserListVScrollInset(std::int32_t width, std::int32_t height);
  void SetAdViewOffset(std::int32_t x, std::int32_t y);
  void SetAdViewSizeAdjust(std::int32_t width, std::int32_t height);
  void SetChatEditOffset(std::int32_t x, std::int32_t y);
  void SetChatEditSizeAdjust(std::int32_t width, std::int32_t height);

 protected:
  // While nonzero DispatchOne delivers nothing; a game view may set it to hold messages back
  // until its animations are done, ResumeDispatch clears it.
  std::uint8_t hold_ = 0;

 private:
  // Oldest first; delivered nodes wait in freeList_ for reuse and are freed with the view.
  std::deque<std::unique_ptr<GameMessage>> queue_;
  std::vector<std::unique_ptr<GameMessage>> freeList_;
  std::uint8_t tableState_ = TABLE_STATE_IDLE;
  std::uint8_t ownSeat_ = 0;
  char ownName_[kOwnNameSize] = {};
  std::uint64_t ownUserId_ = 0;
  std::uint8_t ownMale_ = 0;
  TableInfo tableInfo_ = {};
  TableBlock tableBlock_ = {};
};

// The interface through which a game view reaches the room frame: seat records and the seat
// mapping, game timers, system lines, sending game messages, quitting, and hooks into the
// frame's controls and layout. The room frame implements it and registers itself; the game
// reaches it with GetFrameServices. Operations in slot order, slot numbers in the comments.
//
// UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "room/seat_record.h"

class GUI;

class FrameServices {
 public:
  FrameServices() = default;
  FrameServices(const FrameServices&) = delete;
  FrameServices& operator=(const FrameServices&) = delete;

  // 0: GetPlayerBySeat (LocalToSeat (local)), both through these slots.
  virtual SeatRecord* GetPlayerByLocalSeat(std::uint8_t local) = 0;
  // 1: the record of an absolute seat; null when seat is not below the seat count.
  virtual SeatRecord* GetPlayerBySeat(std::uint8_t seat) = 0;
  // 2: called after an entering player was added; does nothing.
  virtual void OnUserAdded() = 0;
  // 3: sends the own player's ready message.
  virtual void SendReady() = 0;
  // 4: nonzero while a game is running.
  virtual std::uint32_t IsPlaying() = 0;
  // 5: starts, restarts or (seconds 0) stops game timer id; 1 done, 0 not.
  virtual std::int32_t SetGameTimer(std::uint32_t id, std::uint32_t seconds) = 0;
  // 6: the seat count; 0 or above the registered maximum gives the maximum.
  virtual void SetSeatCount(std::uint8_t count) = 0;
  // 7: stores a value nothing reads.
  virtual void SetReservedFlag(std::uint32_t value) = 0;
  // 8
  virtual std::uint8_t GetSeatCount() = 0;
  // 9: the number of seated players.
  virtual std::uint32_t GetPlayerCount() = 0;
  // 10: absolute seat to the view's local seat (the own seat is local 0); 0 when out of range.
  virtual std::uint8_t SeatToLocal(std::uint8_t seat) = 0;
  // 11: local seat to absolute seat; 0 when out of range.
  virtual std::uint8_t LocalToSeat(std::uint8_t local) = 0;
  // 12: a chat-view line in the colour of its kind; true when text is not null.
  virtual bool AddSystemMessage(const char* text, std::uint32_t kind) = 0;
  // 13: sends the leave packet, then posts the quit message.
  virtual void Quit() = 0;
  // 14: sends the leave packet and starts the auto-close countdown.
  virtual void StartAutoClose(std::uint32_t seconds) = 0;
  // 15: 1 when the window fills the work area.
  virtual std::uint32_t IsMaximized() = 0;
  // 16: sends a game message to the server.
  virtual void SendGameMsg(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) = 0;
  // 17: read once, while the frame is built.
  virtual void SetForceMaximized(std::uint32_t value) = 0;
  // 18: the game version sent at the start of a connection.
  virtual void SetGameId(std::uint32_t value) = 0;
  // 19
  virtual void SetMaximizeLock(std::uint32_t value) = 0;
  // 20: stores a value nothing reads.
  virtual void SetReservedValue(std::uint32_t value) = 0;
  // 21: the room name's text colour (ARGB).
  virtual void SetRoomNameColor(std::uint32_t argb) = 0;
  // 22: does nothing.
  virtual void Spare22(std::uint32_t value) = 0;
  // 23: frame buttons 1 to 10, the quick-phrase button for 11; null otherwise.
  virtual GUI* GetFrameButton(std::int32_t id) = 0;
  // 24: the chat input line for 2; null otherwise.
  virtual GUI* GetFrameControl(std::int32_t id) = 0;
  // 25: the image behind the chat input line for 14; null otherwise.
  virtual GUI* GetFrameSkin(std::int32_t id) = 0;
  // 26: the chat input line.
  virtual GUI* GetChatEdit() = 0;
  // 27: a logo image cut from a texture resource, placed in the title band.
  virtual void CreateLogo(const char* texture, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height) = 0;
  // 28: posts the quit message without the leave packet.
  virtual void QuitNow() = 0;
  // 29
  virtual void SetPlaying(std::uint32_t value) = 0;
  // 30: the room name's text.
  virtual void SetRoomNameText(const char* text) = 0;
  // 31: moves the room name.
  virtual void SetRoomNamePos(std::int32_t x, std::int32_t y) = 0;
  // 32 to 37: the player list's layout adjustments.
  virtual void SetUserListListOffset(std::int32_t x, std::int32_t y) = 0;
  virtual void SetUserListListInset(std::int32_t width, std::int32_t height) = 0;
  virtual void SetUserListHScrollOffset(std::int32_t x, std::int32_t y) = 0;
  virtual void SetUserListHScrollInset(std::int32_t width, std::int32_t height) = 0;
  virtual void SetUserListVScrollOffset(std::int32_t x, std::int32_t y) = 0;
  virtual void SetUserListVScrollInset(std::int32_t width, std::int32_t height) = 0;
  // 38, 39: the advertisement view's offset and size adjustment, used by the next layout.
  virtual void SetAdViewOffset(std::int32_t x, std::int32_t y) = 0;
  virtual void SetAdViewSizeAdjust(std::int32_t width, std::int32_t height) = 0;
  // 40: the chat input line's offset, used by the next layout.
  virtual void SetChatEditOffset(std::int32_t x, std::int32_t y) = 0;
  // 41: the chat input line's size adjustment, applied at once.
  virtual void SetChatEditSizeAdjust(std::int32_t width, std::int32_t height) = 0;

 protected:
  // Not deleted through the interface: the frame owns itself.
  ~FrameServices() = default;
};

// The registered services, null while there are none.
FrameServices* GetFrameServices();
// The frame registers itself when it is constructed and passes null when it is destroyed.
void RegisterFrameServices(FrameServices* services);

// printf-style formatting into one buffer shared by the whole process; answers the buffer.
// Each call replaces the previous text (which may be one of the arguments). A text that does
// not fit is cut at a character boundary and logged.
inline constexpr std::size_t kFormatTextSize = 10240;
char* FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

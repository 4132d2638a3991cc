// The bodies of the room messages: readers for what the server sends and writers for what
// the client sends. A fixed-size body is read only when its length is exactly the message's
// size; a reader answers nothing otherwise. Texts are taken up to their terminator within
// their fields.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "room/packet_types.h"
#include "room/seat_record.h"

struct RoomChat {
  std::uint8_t flags = 0;
  std::uint32_t argb = 0;
  std::string name;  // at most 64 bytes
  std::string text;  // at most 256 bytes
};

// The id words of leave and ready messages.
struct RoomPlayerId {
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  std::uint64_t UserId() const { return MakeUserId(high, low); }
};

struct RoomTableInfo {
  std::uint16_t tableNo = 0;
  std::array<std::uint8_t, RMSG_TABLE_INFO_SIZE> block = {};
};

struct RoomStartCountdown {
  std::uint8_t seat = 0;  // absolute
  std::uint32_t seconds = 0;
};

// RMSG_CHAT_LINE: type 1 a server line, 2 a spoken line of name1, others a plain line.
struct RoomChatLine {
  static constexpr std::size_t kMaxName = 50;
  static constexpr std::size_t kMaxText = 1023;

  std::uint8_t type = 0;
  std::string name1;
  std::string name2;
  std::string text;
  std::uint8_t flag = 0;
};

struct RoomEmote {
  std::uint8_t kind = 0;
  std::uint8_t seatPlusOne = 0;  // absolute seat counted from 1
  std::uint8_t voiceSet = 0;
  std::uint8_t phrase = 0;
};

struct RoomFloodLimits {
  std::int32_t chatSeconds = 0;
  std::int32_t emoteSeconds = 0;
};

struct RoomShowStart {
  std::uint32_t first = 0;  // the u32 at 8
  std::uint32_t second = 0; // the u32 at 12
  bool Shows() const { return (first & 1) != 0 && (second & 1) != 0; }
};

struct RoomWebUrl {
  std::uint32_t kind = 0;  // 0 advertisement, 1 shop, 2 pay, 3 help
  std::string url;         // at most 256 bytes
};

std::optional<RoomChat> ReadRoomChat(const std::uint8_t* body, std::uint32_t length);
std::optional<RoomTableInfo> ReadRoomTableInfo(const std::uint8_t* body, std::uint32_t length);
std::optional<UserInfo> ReadRoomPlayerEnter(const std::uint8_t* body, std::uint32_t length);
std::optional<RoomPlayerId> ReadRoomPlayerLeave(const std::uint8_t* body, std::uint32_t length);
std::optional<RoomPlayerId> ReadRoomPlayerReady(const std::uint8_t* body, std::uint32_t length);
// RMSG_GAME_STARTED and RMSG_PLAYING_FLAG: the playing flag.
std::optional<std::uint32_t> ReadRoomPlayingFlag(const std::uint8_t* body, std::uint32_t length);
std::optional<std::uint32_t> ReadRoomServerVersion(const std::uint8_t* body, std::uint32_t length);
// RMSG_REINIT: the own seat.
std::optional<std::uint8_t> ReadRoomReinit(const std::uint8_t* body, std::uint32_t length);
std::optional<RoomStartCountdown> ReadRoomStartCountdown(const std::uint8_t* body, std::uint32_t length);
// Variable size: refused when a length overruns its field or a byte lies past the body.
std::optional<RoomChatLine> ReadRoomChatLine(const std::uint8_t* body, std::uint32_t length);
std::optional<RoomEmote> ReadRoomEmote(const std::uint8_t* body, std::uint32_t length);
std::optional<RoomFloodLimits> ReadRoomFloodLimits(const std::uint8_t* body, std::uint32_t length);
std::optional<std::array<std::uint8_t, RMSG_TABLE_BLOCK_SIZE>> ReadRoomTableBlock(const std::uint8_t* body,
                                                                                  std::uint32_t length);
std::optional<RoomShowStart> ReadRoomShowStart(const std::uint8_t* body, std::uint32_t length);
std::optional<RoomWebUrl> ReadRoomWebUrl(const std::uint8_t* body, std::uint32_t length);

// The client's chat line: flags 4, the name empty (the server fills it in), the text cut
// to the 254 bytes it may hold.
std::array<std::uint8_t, RMSG_CHAT_SIZE> WriteRoomChat(std::uint32_t argb, const std::string& text);
// {3, own seat + 1, 0, voice set, phrase}.
std::array<std::uint8_t, RMSG_EMOTE_SIZE> WriteRoomEmote(std::uint8_t ownSeat, std::uint8_t voiceSet,
                                                        std::uint8_t phrase);
// {id high, id low, 0}.
std::array<std::uint8_t, RMSG_PLAYER_READY_SIZE> WriteRoomReady(std::uint32_t high, std::uint32_t low);

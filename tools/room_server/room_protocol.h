// Packet types, room message ids and the bodies the local room server writes and reads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/room_server/wire.h"

namespace room_protocol {

using wire::Bytes;

// Packet types.
inline constexpr std::uint16_t kHello = 1;
inline constexpr std::uint16_t kKeepAlive = 2;
inline constexpr std::uint16_t kHelloAck = 11;
inline constexpr std::uint16_t kSessionKey = 12;
inline constexpr std::uint16_t kSystemMessage = 107;
inline constexpr std::uint16_t kGameId = 113;
inline constexpr std::uint16_t kVersionResult = 114;
inline constexpr std::uint16_t kLogin = 11100;
inline constexpr std::uint16_t kLeave = 11101;
inline constexpr std::uint16_t kLoginError = 11103;
inline constexpr std::uint16_t kNotice = 11104;
inline constexpr std::uint16_t kGameData = 11200;
inline constexpr std::uint16_t kGameDataUp = 11201;

inline constexpr std::size_t kLoginSize = 44;
inline constexpr std::size_t kMaxGameData = 3072;  // the largest body a game-data packet carries

// Room messages inside game data.
inline constexpr std::uint16_t kChat = 1;
inline constexpr std::uint16_t kTableInfo = 2;
inline constexpr std::uint16_t kPlayerEnter = 4;
inline constexpr std::uint16_t kPlayerLeave = 7;
inline constexpr std::uint16_t kPlayerReady = 8;
inline constexpr std::uint16_t kGameStarted = 10;
inline constexpr std::uint16_t kPlayingFlag = 11;
inline constexpr std::uint16_t kServerVersion = 12;
inline constexpr std::uint16_t kStartCountdown = 14;
inline constexpr std::uint16_t kChatLine = 18;
inline constexpr std::uint16_t kEmote = 19;
inline constexpr std::uint16_t kFloodLimits = 20;
inline constexpr std::uint16_t kShowStart = 22;
inline constexpr std::uint16_t kWebUrl = 23;

inline constexpr std::size_t kChatSize = 331;
inline constexpr std::size_t kUserInfoSize = 322;
inline constexpr std::size_t kPlayerLeaveSize = 72;
inline constexpr std::size_t kReadySize = 12;
inline constexpr std::size_t kEmoteSize = 5;
inline constexpr std::size_t kChatTextField = 256;

inline constexpr std::int16_t kStateWatch = 5;
inline constexpr std::uint32_t kMemberColour = 0xFFFF0000;
inline constexpr std::uint32_t kPlainColour = 0xFF000000;

// A player as the room announces it (texts GBK).
struct Player {
  std::uint64_t id = 0;
  std::string name;
  bool male = true;
  bool member = false;
  std::int64_t wealth = 0;
  std::int64_t points = 0;
  std::uint32_t wins = 0, losses = 0, draws = 0, escapes = 0;
  std::int16_t state = 0;  // kStateWatch: watching
  std::int16_t seat = 0;
};

Bytes UserInfo(const Player& player);
// The id words of a leave or ready message (high word first).
Bytes PlayerLeave(std::uint64_t id);
Bytes PlayerReady(std::uint64_t id);
// The id of a leave, ready or user-info body from its first two words.
std::uint64_t IdOf(const Bytes& body);

Bytes Chat(std::uint32_t colour, std::string_view name, std::string_view text);
// The text of a chat body, up to its terminator within its field.
std::string ChatText(const Bytes& body);

Bytes TableInfo(std::uint16_t table);
Bytes FloodLimits(std::int32_t chatSeconds, std::int32_t emoteSeconds);
Bytes WebUrl(std::uint32_t kind, std::string_view url);
Bytes StartCountdown(std::uint8_t seat, std::uint32_t seconds);
Bytes Flag(std::uint32_t value);
Bytes ShowStart();
// type 1 a system line, 2 "name1 said: text" (kind by flag), others a plain line.
Bytes ChatLine(std::uint8_t type, std::string_view name1, std::string_view name2, std::string_view text,
               std::uint8_t flag);

// Packet payloads.
Bytes SystemMessage(std::string_view text);
Bytes Notice(std::string_view caption, std::string_view text);
Bytes VersionResult(std::uint8_t result, std::uint32_t serverVersion);
Bytes GameData(std::uint16_t id, const Bytes& body);

struct Login {
  std::string credential;
  std::uint32_t idHigh = 0, idLow = 0, loginValue = 0;
  std::uint64_t id() const { return (std::uint64_t{idHigh} << 32) | idLow; }
};
bool ReadLogin(const Bytes& payload, Login* out);

struct GameMessage {
  std::uint16_t id = 0;
  Bytes body;
};
// A game-data payload whose length field matches what follows.
bool ReadGameData(const Bytes& payload, GameMessage* out);

}  // namespace room_protocol

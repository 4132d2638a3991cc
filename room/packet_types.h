// Packet types of the room connection and the ids of the room messages that travel inside
// game-data packets. Game messages use ids above RMSG_LAST_ROOM_ID.
#pragma once
#include <cstdint>

inline constexpr std::uint16_t PKT_HELLO = 1;            // both ways: client u32 1, server any
inline constexpr std::uint16_t PKT_KEEPALIVE = 2;        // client: u16 1
inline constexpr std::uint16_t PKT_HELLO_ACK = 11;       // client: empty
inline constexpr std::uint16_t PKT_SESSION_KEY = 12;     // server: SessionKeyRecord
inline constexpr std::uint16_t PKT_SYSTEM_MESSAGE = 107; // server: SystemMessage
inline constexpr std::uint16_t PKT_GAME_ID = 113;        // client: u32 game version
inline constexpr std::uint16_t PKT_VERSION_RESULT = 114; // server: VersionResult
inline constexpr std::uint16_t PKT_LISTS = 11051;        // server: ListsRecord
inline constexpr std::uint16_t PKT_LOGIN = 11100;        // client: LoginRecord
inline constexpr std::uint16_t PKT_LEAVE = 11101;        // client: empty
inline constexpr std::uint16_t PKT_LOGIN_ERROR = 11103;  // server: u8 code
inline constexpr std::uint16_t PKT_NOTICE = 11104;       // server: NoticeRecord
inline constexpr std::uint16_t PKT_GAME_DATA = 11200;    // server: GameDataBody
inline constexpr std::uint16_t PKT_GAME_DATA_UP = 11201; // client: GameDataBody

inline constexpr std::uint16_t RMSG_CHAT = 1;
inline constexpr std::uint16_t RMSG_TABLE_INFO = 2;
inline constexpr std::uint16_t RMSG_PLAYER_ENTER = 4;
inline constexpr std::uint16_t RMSG_PLAYER_LEAVE = 7;
inline constexpr std::uint16_t RMSG_PLAYER_READY = 8;
inline constexpr std::uint16_t RMSG_GAME_STARTED = 10;
inline constexpr std::uint16_t RMSG_PLAYING_FLAG = 11;
inline constexpr std::uint16_t RMSG_SERVER_VERSION = 12;
inline constexpr std::uint16_t RMSG_REINIT = 13;
inline constexpr std::uint16_t RMSG_START_COUNTDOWN = 14;
inline constexpr std::uint16_t RMSG_CHAT_LINE = 18;
inline constexpr std::uint16_t RMSG_EMOTE = 19;
inline constexpr std::uint16_t RMSG_FLOOD_LIMITS = 20;
inline constexpr std::uint16_t RMSG_TABLE_BLOCK = 21;
inline constexpr std::uint16_t RMSG_SHOW_START = 22;
inline constexpr std::uint16_t RMSG_WEB_URL = 23;
inline constexpr std::uint16_t RMSG_LAST_ROOM_ID = 24;

// Body sizes of the fixed-size room messages.
inline constexpr std::uint16_t RMSG_CHAT_SIZE = 331;
inline constexpr std::uint16_t RMSG_TABLE_INFO_SIZE = 16;
inline constexpr std::uint16_t RMSG_PLAYER_ENTER_SIZE = 322;
inline constexpr std::uint16_t RMSG_PLAYER_LEAVE_SIZE = 72;
inline constexpr std::uint16_t RMSG_PLAYER_READY_SIZE = 12;
inline constexpr std::uint16_t RMSG_GAME_STARTED_SIZE = 4;
inline constexpr std::uint16_t RMSG_PLAYING_FLAG_SIZE = 4;
inline constexpr std::uint16_t RMSG_SERVER_VERSION_SIZE = 4;
inline constexpr std::uint16_t RMSG_REINIT_SIZE = 2;
inline constexpr std::uint16_t RMSG_START_COUNTDOWN_SIZE = 9;
inline constexpr std::uint16_t RMSG_EMOTE_SIZE = 5;
inline constexpr std::uint16_t RMSG_FLOOD_LIMITS_SIZE = 8;
inline constexpr std::uint16_t RMSG_TABLE_BLOCK_SIZE = 166;
inline constexpr std::uint16_t RMSG_SHOW_START_SIZE = 16;
inline constexpr std::uint16_t RMSG_WEB_URL_SIZE = 260;

// The client's version, which the server may report as differing.
inline constexpr std::uint32_t CLIENT_VERSION = 2012060501;

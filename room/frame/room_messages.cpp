/*
 * Turns room message bodies into typed values and builds the bodies that the client sends.
 * Fixed-size bodies must match their size exactly before any byte is read, while the chat line is
 * read piece by piece from a bounded stream. A body that fails these checks yields no value, which
 * the handlers take as a refusal. Numbers are little-endian, and texts end at the first zero byte
 * or at the end of their field.
 */
#include "room/frame/room_messages.h"

#include <algorithm>
#include <cstring>

#include "platform/gbk.h"
#include "room/bios.h"

namespace {

// The chat body's layout in bytes. The name fills 11 to 74 and the text 75 to 330, so moving one
// offset shifts the ones after it.
constexpr std::size_t kChatFlags = 0;
constexpr std::size_t kChatColour = 7;
constexpr std::size_t kChatName = 11;
constexpr std::size_t kChatNameSize = 64;
constexpr std::size_t kChatText = 75;
constexpr std::size_t kChatTextSize = 256;
// The client leaves the text field's last two bytes zero.
constexpr std::size_t kMaxSentChat = 254;
constexpr std::uint8_t kSentChatFlags = 4;
constexpr std::uint8_t kSentEmoteKind = 3;
constexpr std::size_t kWebUrlText = 4;
constexpr std::size_t kWebUrlSize = 256;

// Built byte by byte, so the value may start at any address and the machine's byte order does not
// matter. The bytes 2C 01 give 0x012C, which is 300.
template <typename T>
T Le(const std::uint8_t* p) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value = static_cast<T>(value | static_cast<T>(static_cast<std::uint64_t>(p[i]) << (8 * i)));
  }
  return value;
}

// Inverse of Le. The value is widened to 64 bits first, so that the shift is valid for each type
// used.
template <typename T>
void PutLe(std::uint8_t* p, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

// A field filled to its last byte has no terminator; strnlen then stops at size instead of running
// into the next field.
std::string Field(const std::uint8_t* p, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(p);
  return std::string(text, strnlen(text, size));
}

// A length-prefixed piece of RMSG_CHAT_LINE, refused above max; past the body it throws.
bool ReadPiece(ibios& in, std::size_t length, std::size_t max, std::string& out) {
  // Tested before the resize, so the sender's number cannot set how much memory is taken.
  if (length > max) return false;
  out.resize(length);
  // The full length is consumed even if a zero byte comes earlier, so the next prefix is read from
  // the right place: length 5 with "ab", a zero and "cd" moves on 5 bytes and keeps "ab".
  in.Read(out.data(), static_cast<std::int32_t>(length));
  // Taken up to a terminator, as the field it is copied into would hold it.
  out.resize(strnlen(out.c_str(), length));
  return true;
}

}  // namespace

std::optional<RoomChat> ReadRoomChat(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_CHAT_SIZE) return std::nullopt;
  RoomChat chat;
  chat.flags = body[kChatFlags];
  chat.argb = Le<std::uint32_t>(body + kChatColour);
  chat.name = Field(body + kChatName, kChatNameSize);
  chat.text = Field(body + kChatText, kChatTextSize);
  return chat;
}

std::optional<RoomTableInfo> ReadRoomTableInfo(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_TABLE_INFO_SIZE) return std::nullopt;
  RoomTableInfo info;
  info.tableNo = Le<std::uint16_t>(body + 8);
  // The block is the complete body, so it still contains the table number taken from bytes 8 and
  // 9.
  std::copy_n(body, RMSG_TABLE_INFO_SIZE, info.block.begin());
  return info;
}

std::optional<UserInfo> ReadRoomPlayerEnter(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_PLAYER_ENTER_SIZE) return std::nullopt;
  UserInfo user;
  ibios in(body, length);
  in >> user;
  return user;
}

std::optional<RoomPlayerId> ReadRoomPlayerLeave(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_PLAYER_LEAVE_SIZE) return std::nullopt;
  return RoomPlayerId{Le<std::uint32_t>(body), Le<std::uint32_t>(body + 4)};
}

std::optional<RoomPlayerId> ReadRoomPlayerReady(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_PLAYER_READY_SIZE) return std::nullopt;
  return RoomPlayerId{Le<std::uint32_t>(body), Le<std::uint32_t>(body + 4)};
}

std::optional<std::uint32_t> ReadRoomPlayingFlag(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_PLAYING_FLAG_SIZE) return std::nullopt;
  return Le<std::uint32_t>(body);
}

std::optional<std::uint32_t> ReadRoomServerVersion(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_SERVER_VERSION_SIZE) return std::nullopt;
  return Le<std::uint32_t>(body);
}

std::optional<std::uint8_t> ReadRoomReinit(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_REINIT_SIZE) return std::nullopt;
  return body[0];
}

// One byte of seat, then the seconds from offset 1, an unaligned place that Le can read. The seat
// is not checked against the table here; OnStartCountdown does that.
std::optional<RoomStartCountdown> ReadRoomStartCountdown(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_START_COUNTDOWN_SIZE) return std::nullopt;
  return RoomStartCountdown{body[0], Le<std::uint32_t>(body + 1)};
}

// The only reader without a fixed size: type, two names with 8-bit lengths, a text with a 16-bit
// length, and the flag. A body that ends early makes the stream throw, which is caught here and
// becomes a refusal like the others.
std::optional<RoomChatLine> ReadRoomChatLine(const std::uint8_t* body, std::uint32_t length) {
  RoomChatLine line;
  ibios in(body, length);
  try {
    std::uint8_t length1 = 0;
    std::uint8_t length2 = 0;
    std::int16_t length3 = 0;
    in >> line.type >> length1;
    if (!ReadPiece(in, length1, RoomChatLine::kMaxName, line.name1)) return std::nullopt;
    in >> length2;
    if (!ReadPiece(in, length2, RoomChatLine::kMaxName, line.name2)) return std::nullopt;
    in >> length3;
    // The length is signed in the packet, and a negative one is refused before the cast would turn
    // it into a huge size.
    if (length3 < 0 || !ReadPiece(in, static_cast<std::size_t>(length3), RoomChatLine::kMaxText, line.text)) {
      return std::nullopt;
    }
    in >> line.flag;
  } catch (const biosexception&) {
    return std::nullopt;
  }
  return line;
}

std::optional<RoomEmote> ReadRoomEmote(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_EMOTE_SIZE) return std::nullopt;
  // Byte 2 is passed over; WriteRoomEmote fills it with 0.
  return RoomEmote{body[0], body[1], body[3], body[4]};
}

std::optional<RoomFloodLimits> ReadRoomFloodLimits(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_FLOOD_LIMITS_SIZE) return std::nullopt;
  return RoomFloodLimits{Le<std::int32_t>(body), Le<std::int32_t>(body + 4)};
}

std::optional<std::array<std::uint8_t, RMSG_TABLE_BLOCK_SIZE>> ReadRoomTableBlock(const std::uint8_t* body,
                                                                                  std::uint32_t length) {
  if (length != RMSG_TABLE_BLOCK_SIZE) return std::nullopt;
  std::array<std::uint8_t, RMSG_TABLE_BLOCK_SIZE> block;
  std::copy_n(body, RMSG_TABLE_BLOCK_SIZE, block.begin());
  return block;
}

std::optional<RoomShowStart> ReadRoomShowStart(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_SHOW_START_SIZE) return std::nullopt;
  // The first 8 bytes of the body are not read.
  return RoomShowStart{Le<std::uint32_t>(body + 8), Le<std::uint32_t>(body + 12)};
}

std::optional<RoomWebUrl> ReadRoomWebUrl(const std::uint8_t* body, std::uint32_t length) {
  if (length != RMSG_WEB_URL_SIZE) return std::nullopt;
  return RoomWebUrl{Le<std::uint32_t>(body), Field(body + kWebUrlText, kWebUrlSize)};
}

// Everything not set here stays zero, including the name field and the end of the text.
std::array<std::uint8_t, RMSG_CHAT_SIZE> WriteRoomChat(std::uint32_t argb, const std::string& text) {
  std::array<std::uint8_t, RMSG_CHAT_SIZE> body = {};
  body[kChatFlags] = kSentChatFlags;
  PutLe(body.data() + kChatColour, argb);
  // Cut between characters, so a two-byte one is never sent by half: if it would occupy bytes 253
  // and 254, counted from 0, the text ends after 253 bytes.
  std::size_t length = platform::gbk::CutAtBoundary(text, kMaxSentChat);
  std::copy_n(text.begin(), length, body.begin() + kChatText);
  return body;
}

// The seat is sent one higher, so seat 0 goes out as 1; OnEmote subtracts it again.
std::array<std::uint8_t, RMSG_EMOTE_SIZE> WriteRoomEmote(std::uint8_t ownSeat, std::uint8_t voiceSet,
                                                        std::uint8_t phrase) {
  return {kSentEmoteKind, static_cast<std::uint8_t>(ownSeat + 1), 0, voiceSet, phrase};
}

// High half first, each half little-endian: high 1 and low 2 give 01 00 00 00 02 00 00 00.
std::array<std::uint8_t, RMSG_PLAYER_READY_SIZE> WriteRoomReady(std::uint32_t high, std::uint32_t low) {
  std::array<std::uint8_t, RMSG_PLAYER_READY_SIZE> body = {};
  PutLe(body.data(), high);
  PutLe(body.data() + 4, low);
  return body;
}

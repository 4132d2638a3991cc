/*
 * Builds the bodies of room messages and the payloads of packets with wire::Writer, and takes
 * apart those that come in with wire::Reader. Fixed layouts are filled with zeros up to the sizes
 * the header declares, so a changed field means a changed filler. A room message is built in two
 * layers: its body first, then GameData puts the id and length before it, which ReadGameData
 * undoes. No state is kept between calls, and text limits count bytes, not characters.
 */
#include "tools/room_server/room_protocol.h"

#include <algorithm>

namespace room_protocol {

using wire::Reader;
using wire::Writer;

namespace {

// The size includes the 8 id bytes and must be at least 8, or the unsigned subtraction wraps. A
// leave message of 72 gets 64 zeros, a ready message of 12 gets 4.
Bytes IdWords(std::uint64_t id, std::size_t size) {
  Writer out;
  out.U32(id >> 32).U32(id & 0xFFFFFFFFu);
  out.Zeros(size - 8);
  return out.Take();
}

}  // namespace

Bytes UserInfo(const Player& p) {
  Writer out;
  out.U32(p.id >> 32).U32(p.id & 0xFFFFFFFFu).Text(p.name, 64).Zeros(64);
  out.U8(p.male ? 1 : 0).U32(p.member ? 1 : 0).Zeros(24);
  out.U32(0).Zeros(14);                                             // value a
  out.U64(static_cast<std::uint64_t>(p.wealth)).U64(static_cast<std::uint64_t>(p.points));
  out.U32(0).Zeros(4).U32(0);                                       // values c and b
  out.U32(p.wins).U32(p.losses).U32(p.draws).U32(p.escapes);
  out.U16(static_cast<std::uint16_t>(p.state)).U16(static_cast<std::uint16_t>(p.seat));
  // 231 is the sum of the fields above: 136 up to the second 64-byte field, 165 after the flags,
  // 183 after value a, 199 after the two U64, 211 after c and b, 227 after the four counts, 231
  // after state and seat. A field added above must be added to it.
  out.Zeros(kUserInfoSize - 231);
  return out.Take();
}

Bytes PlayerLeave(std::uint64_t id) { return IdWords(id, kPlayerLeaveSize); }
Bytes PlayerReady(std::uint64_t id) { return IdWords(id, kReadySize); }

std::uint64_t IdOf(const Bytes& body) {
  Reader in(body);
  // Read in a statement of its own, because the order in which two reads within one expression run
  // is not fixed.
  std::uint64_t high = in.U32();
  return (high << 32) | in.U32();
}

Bytes Chat(std::uint32_t colour, std::string_view name, std::string_view text) {
  Writer out;
  out.U8(4).U8(0).U8(0).U32(0).U32(colour).Text(name, 64).Text(text, kChatTextField);
  return out.Take();
}

std::string ChatText(const Bytes& body) {
  Reader in(body);
  // Skips what Chat writes before the text: 3 single bytes, two U32 and the 64-byte name, 3 + 8 +
  // 64 = 75.
  in.Raw(75);
  return in.Text(kChatTextField);
}

Bytes TableInfo(std::uint16_t table) {
  Writer out;
  out.Zeros(8).U16(table).Zeros(6);
  return out.Take();
}

Bytes FloodLimits(std::int32_t chatSeconds, std::int32_t emoteSeconds) {
  Writer out;
  out.U32(static_cast<std::uint32_t>(chatSeconds)).U32(static_cast<std::uint32_t>(emoteSeconds));
  return out.Take();
}

Bytes WebUrl(std::uint32_t kind, std::string_view url) {
  Writer out;
  out.U32(kind).Text(url, 256);
  return out.Take();
}

Bytes StartCountdown(std::uint8_t seat, std::uint32_t seconds) {
  Writer out;
  out.U8(seat).U32(seconds).Zeros(4);
  return out.Take();
}

Bytes Flag(std::uint32_t value) { return Writer().U32(value).Take(); }

Bytes ShowStart() {
  Writer out;
  out.Zeros(8).U32(1).U32(1);
  return out.Take();
}

Bytes ChatLine(std::uint8_t type, std::string_view name1, std::string_view name2, std::string_view text,
               std::uint8_t flag) {
  Writer out;
  out.U8(type).ShortString(name1.substr(0, 50)).ShortString(name2.substr(0, 50));
  std::string_view cut = text.substr(0, 1023);
  out.U16(cut.size()).Raw(Bytes(cut.begin(), cut.end())).U8(flag);
  return out.Take();
}

Bytes SystemMessage(std::string_view text) {
  std::string_view cut = text.substr(0, 500);
  Writer out;
  out.U8(0).U32(0).U32(0).U32(0);
  // The first length byte tells the two forms apart: 244 bytes go as a short string, while 245
  // bytes go as the marker 255, a U16 length and the text.
  if (cut.size() <= 244) {
    out.ShortString(cut);
  } else {
    out.U8(255).U16(cut.size()).Raw(Bytes(cut.begin(), cut.end()));
  }
  return out.Take();
}

Bytes Notice(std::string_view caption, std::string_view text) {
  Writer out;
  out.U8(0).ShortString(caption.substr(0, 100)).ShortString(text.substr(0, 250));
  out.U32(48).U8(10).U32(0).ShortString("").U8(0);
  return out.Take();
}

Bytes VersionResult(std::uint8_t result, std::uint32_t serverVersion) {
  Writer out;
  out.U8(result).U32(serverVersion);
  // Only results 1 to 3 carry a notice; for the others the payload ends after the server version.
  if (result >= 1 && result <= 3) out.Raw(Notice("Room server", "version result " + std::to_string(result)));
  return out.Take();
}

Bytes GameData(std::uint16_t id, const Bytes& body) {
  Writer out;
  out.U16(id).U16(body.size()).Raw(body);
  return out.Take();
}

// The exact size is demanded first: 32 bytes of text and three U32 make 44.
bool ReadLogin(const Bytes& payload, Login* out) {
  if (payload.size() != kLoginSize) return false;
  Reader in(payload);
  out->credential = in.Text(32);
  out->idHigh = in.U32();
  out->idLow = in.U32();
  out->loginValue = in.U32();
  return in.ok();
}

bool ReadGameData(const Bytes& payload, GameMessage* out) {
  Reader in(payload);
  out->id = in.U16();
  std::size_t length = in.U16();
  // The length must match the rest exactly, so bytes left over are refused just as missing ones
  // are. The id is already written by then, so out is of use only when the answer is true.
  if (!in.ok() || length > kMaxGameData || in.remaining() != length) return false;
  out->body = in.Raw(length);
  return in.ok();
}

}  // namespace room_protocol

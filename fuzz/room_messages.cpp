// Every room message reader on the same bytes: each reads within the body or refuses it, and
// what it reads stays within its fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "room/frame/room_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 16) return 0;
  auto length = static_cast<std::uint32_t>(size);
  if (auto chat = ReadRoomChat(data, length); chat && (chat->name.size() > 64 || chat->text.size() > 256)) {
    std::abort();
  }
  if (auto line = ReadRoomChatLine(data, length)) {
    if (line->name1.size() > RoomChatLine::kMaxName || line->name2.size() > RoomChatLine::kMaxName ||
        line->text.size() > RoomChatLine::kMaxText) {
      std::abort();
    }
  }
  if (auto url = ReadRoomWebUrl(data, length); url && url->url.size() > 256) std::abort();
  ReadRoomTableInfo(data, length);
  ReadRoomPlayerEnter(data, length);
  ReadRoomPlayerLeave(data, length);
  ReadRoomPlayerReady(data, length);
  ReadRoomPlayingFlag(data, length);
  ReadRoomServerVersion(data, length);
  ReadRoomReinit(data, length);
  ReadRoomStartCountdown(data, length);
  ReadRoomEmote(data, length);
  ReadRoomFloodLimits(data, length);
  ReadRoomTableBlock(data, length);
  ReadRoomShowStart(data, length);
  return 0;
}

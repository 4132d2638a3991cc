// The room server's script: a sequence of messages it sends a seated player, one per line.
//   # comment, blank lines ignored
//   <delay_ms> <id> <hex>            a game-data message (room ids 1 to 23, game ids above 24)
//   <delay_ms> packet <type> <hex>   a packet of any type with that payload
//   <delay_ms> close                 the server ends the connection
//   <delay_ms> system TEXT           a system line (packet 107)
//   <delay_ms> notice CAPTION|TEXT   a notice (packet 11104)
//   <delay_ms> enter ID SEAT NAME    a player's entry; SEAT 0 to 3, or "watch"
//   <delay_ms> leave ID              a player leaves
//   <delay_ms> chat NAME|TEXT        a chat line from NAME
// The delay counts from the previous step (the first from the player's seating); hex is the
// body, pairs of hex digits, spaces allowed, "-" or nothing for an empty body. Texts are
// UTF-8 in the script and GBK on the wire.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScriptStep {
  enum class Kind { kGameData, kPacket, kClose };
  std::uint32_t delayMs = 0;
  Kind kind = Kind::kGameData;
  std::uint16_t code = 0;  // message id or packet type
  std::vector<std::uint8_t> body;
};

// Parses the text; false with *error ("line N: ...") on the first bad line.
bool ParseRoomScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);
bool LoadRoomScript(const std::string& file, std::vector<ScriptStep>* steps, std::string* error);

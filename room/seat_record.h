// The player records of the room: UserInfo, a player's public data as the server sends it
// when the player enters, and SeatRecord, the frame's record of one seat or watcher, which
// the game view receives by value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "room/bios.h"

// SeatRecord::state values.
inline constexpr std::uint32_t PLAYER_STATE_READY = 2;
inline constexpr std::uint32_t PLAYER_STATE_WATCH = 5;

// User ids are two u32 words on the wire, the high half first.
constexpr std::uint64_t MakeUserId(std::uint32_t a, std::uint32_t b) {
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

// The 322-byte player record. The bytes the client does not read are skipped, not kept.
struct UserInfo {
  static constexpr std::uint32_t kSize = 322;
  static constexpr std::size_t kNicknameSize = 64;

  std::uint32_t userIdHigh = 0;
  std::uint32_t userIdLow = 0;
  // The 64 bytes up to their terminator, always terminated, never ending in half a character.
  char nickname[kNicknameSize + 1] = {};
  std::int8_t sex = 0;                    // nonzero male
  std::uint32_t member = 0;               // 1 member
  std::uint32_t valueA = 0;
  std::int64_t wealth = 0;
  std::int64_t points = 0;
  std::uint32_t valueC = 0;
  std::uint32_t valueB = 0;
  std::uint32_t wins = 0;
  std::uint32_t losses = 0;
  std::uint32_t draws = 0;
  std::uint32_t escapes = 0;
  std::int16_t state = 0;  // PLAYER_STATE_WATCH: watching, anything else seated
  std::int16_t seat = 0;   // absolute seat, from 0

  std::uint64_t UserId() const { return MakeUserId(userIdHigh, userIdLow); }
};

// Reads exactly UserInfo::kSize bytes; a shorter payload throws biosexception {1}, leaving
// the fields read before it.
ibios& operator>>(ibios& in, UserInfo& r);

struct SeatRecord {
  static constexpr std::size_t kNameSize = 264;

  char name[kNameSize] = {};
  std::uint64_t userId = 0;  // 0: a free seat
  std::uint8_t seat = 0;     // absolute seat
  std::uint8_t member = 0;
  std::int32_t male = 0;
  std::uint32_t valueA = 0;
  std::uint32_t valueB = 0;
  std::uint32_t points = 0;  // low 32 bits of UserInfo::points
  std::uint32_t wealth = 0;  // low 32 bits of UserInfo::wealth
  std::uint32_t valueC = 0;
  std::uint32_t zero1 = 0;  // always 0
  std::uint32_t zero2 = 0;  // always 0
  std::uint32_t wins = 0;
  std::uint32_t losses = 0;
  std::uint32_t draws = 0;
  std::uint32_t escapes = 0;
  std::uint32_t state = 0;  // PLAYER_STATE_*, else 0

  // Every field from u except state, which the frame keeps; the two zero words become 0.
  void Fill(const UserInfo& u);
};

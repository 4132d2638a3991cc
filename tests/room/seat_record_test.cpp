#include "room/seat_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A UserInfo body written field by field at its offsets; the unread bytes are 0xEE.
struct UserBytes {
  // With this filler, a field read from a wrong offset picks up 0xEE bytes instead of a harmless
  // zero.
  std::vector<std::uint8_t> v = std::vector<std::uint8_t>(UserInfo::kSize, 0xEE);

  // Writes the low width bytes of x, lowest first: put(229, 0x0102, 2) stores 02 01. Returning the
  // object lets the calls be chained. The range is not checked, so at + width must stay within the
  // record.
  UserBytes& put(std::size_t at, std::uint64_t x, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
    return *this;
  }
  // Clears the whole field first, so a shorter text is followed by zeros. The text must not be
  // longer than the field; one that fills it has no terminator.
  UserBytes& text(std::size_t at, const std::string& s, std::size_t field) {
    std::memset(&v[at], 0, field);
    std::memcpy(&v[at], s.data(), s.size());
    return *this;
  }
};

// The values differ from field to field so that a mix-up shows. Some are wider than their place in
// SeatRecord, such as member 0x101 and seat 0x0102, and others are negative, to make narrowing and
// signs visible.
UserBytes SampleUser() {
  UserBytes b;
  // The high half of the id comes first in the message, although the bytes within each half run
  // from the lowest up.
  b.put(0, 0x12345678, 4).put(4, 0x80000001, 4).text(8, "玩家一", 64);
  b.put(136, 0xFF, 1).put(137, 0x101, 4).put(165, 11, 4);
  b.put(183, static_cast<std::uint64_t>(-5000000000LL), 8).put(191, 0x0000000700000009ULL, 8);
  b.put(199, 13, 4).put(207, 12, 4).put(211, 21, 4).put(215, 22, 4).put(219, 23, 4).put(223, 24, 4);
  b.put(227, 5, 2).put(229, 0x0102, 2);
  return b;
}

// Hands back the number of unread bytes through left if the caller asks for it. When the message
// is too short, the exception passes through to the caller and left keeps its old value.
UserInfo Decode(const std::vector<std::uint8_t>& bytes, std::int32_t* left = nullptr) {
  ibios in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  UserInfo u;
  in >> u;
  if (left != nullptr) *left = in.Remaining();
  return u;
}

// A low half with its top bit set must not spill into the high half: 0 and 0x80000000 give
// 0x80000000, not 0xFFFFFFFF80000000.
TEST(MakeUserId, HighWordFirstBothUnsigned) {
  EXPECT_EQ(MakeUserId(1, 0), 0x100000000ULL);
  EXPECT_EQ(MakeUserId(0, 0x80000000u), 0x80000000ULL);
  EXPECT_EQ(MakeUserId(0xFFFFFFFFu, 0xFFFFFFFFu), ~0ULL);
  EXPECT_EQ(MakeUserId(0x12345678, 0x9ABCDEF0u), 0x123456789ABCDEF0ULL);
}

TEST(UserInfo, DecodesEveryFieldAtItsOffsetAndConsumesTheWholeRecord) {
  // Starts at -1, so a 0 afterwards can only come from the decoding.
  std::int32_t left = -1;
  UserInfo u = Decode(SampleUser().v, &left);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(u.userIdHigh, 0x12345678u);
  EXPECT_EQ(u.userIdLow, 0x80000001u);
  EXPECT_EQ(u.UserId(), 0x1234567880000001ULL);
  EXPECT_STREQ(u.nickname, "玩家一");
  // The byte 0xFF is read as signed.
  EXPECT_EQ(u.sex, -1);
  EXPECT_EQ(u.member, 0x101u);
  EXPECT_EQ(u.valueA, 11u);
  EXPECT_EQ(u.wealth, -5000000000LL);
  EXPECT_EQ(u.points, 0x0000000700000009LL);
  EXPECT_EQ(u.valueC, 13u);
  EXPECT_EQ(u.valueB, 12u);
  EXPECT_EQ(u.wins, 21u);
  EXPECT_EQ(u.losses, 22u);
  EXPECT_EQ(u.draws, 23u);
  EXPECT_EQ(u.escapes, 24u);
  EXPECT_EQ(u.state, 5);
  EXPECT_EQ(u.seat, 0x0102);
}

TEST(UserInfo, LongerPayloadLeavesTheRestUnread) {
  std::vector<std::uint8_t> bytes = SampleUser().v;
  bytes.push_back(0);
  std::int32_t left = -1;
  Decode(bytes, &left);
  EXPECT_EQ(left, 1);
}

// At 231 bytes the last field, the seat at 229, is complete, yet decoding must still fail: the
// unread tail belongs to the record too.
TEST(UserInfo, ShortPayloadThrowsWhereverItEnds) {
  // Inside a read field, inside a skipped range, and one byte short of the unread tail.
  for (std::size_t size : {0u, 6u, 40u, 100u, 140u, 190u, 228u, 231u, 321u}) {
    std::vector<std::uint8_t> bytes = SampleUser().v;
    bytes.resize(size);
    try {
      Decode(bytes);
      ADD_FAILURE() << "no exception for " << size << " bytes";
    } catch (const biosexception& e) {
      EXPECT_EQ(e.code, 1) << size;
    }
  }
}

TEST(UserInfo, NicknameIsBoundedByItsField) {
  struct Case {
    std::vector<std::uint8_t> field;
    std::string expected;
  };
  std::vector<std::uint8_t> full(64, 'n');
  std::vector<std::uint8_t> embedded(64, 'z');
  std::memcpy(embedded.data(), "abc\0", 4);
  std::string wide;
  for (int i = 0; i < 32; ++i) wide += "中";
  // "a", 31 double-byte characters, and the lead byte of one that the field cut off.
  const std::string cutWide = "a" + wide.substr(0, 63);
  auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  const Case cases[] = {
      {full, std::string(64, 'n')},
      {embedded, "abc"},
      {std::vector<std::uint8_t>(64, 0), ""},
      {bytes(wide), wide},
      {bytes(cutWide), cutWide.substr(0, 63)},
      {bytes(std::string(63, 'n') + "\xD6"), std::string(63, 'n')},
  };
  for (const Case& c : cases) {
    UserBytes b = SampleUser();
    std::memcpy(&b.v[8], c.field.data(), 64);
    UserInfo u = Decode(b.v);
    EXPECT_EQ(std::string(u.nickname), c.expected);
    // The bytes after the field are read as the fields that follow, not as the name.
    EXPECT_EQ(u.sex, -1);
  }
}

TEST(SeatRecord, FillTakesEveryFieldButState) {
  UserInfo u = Decode(SampleUser().v);
  SeatRecord r;
  // The leftovers in the record show that Fill ends the name itself and clears both zero fields
  // instead of relying on a fresh object.
  std::memset(r.name, 'q', sizeof r.name);
  r.zero1 = 7;
  r.zero2 = 8;
  r.state = PLAYER_STATE_READY;
  r.Fill(u);
  EXPECT_STREQ(r.name, "玩家一");
  EXPECT_EQ(r.name[sizeof r.name - 1], '\0');
  EXPECT_EQ(r.userId, 0x1234567880000001ULL);
  // Seat and member keep only their low byte: 0x0102 becomes 0x02 and 0x101 becomes 0x01.
  EXPECT_EQ(r.seat, 0x02);
  EXPECT_EQ(r.member, 0x01);
  EXPECT_EQ(r.male, -1);
  EXPECT_EQ(r.valueA, 11u);
  EXPECT_EQ(r.valueB, 12u);
  EXPECT_EQ(r.valueC, 13u);
  EXPECT_EQ(r.points, 9u);
  // Only the low 32 bits are kept, so -5000000000 becomes 3589934592.
  EXPECT_EQ(r.wealth, static_cast<std::uint32_t>(-5000000000LL));
  EXPECT_EQ(r.zero1, 0u);
  EXPECT_EQ(r.zero2, 0u);
  EXPECT_EQ(r.wins, 21u);
  EXPECT_EQ(r.losses, 22u);
  EXPECT_EQ(r.draws, 23u);
  EXPECT_EQ(r.escapes, 24u);
  // The decoded state is 5, but the record keeps the state it had before Fill.
  EXPECT_EQ(r.state, PLAYER_STATE_READY);
}

// The longest name must fit with its terminator, and a seat of -1, sent as 0xFFFF, becomes 255 in
// the record.
TEST(SeatRecord, FillWithAFullNicknameAndANegativeSeat) {
  UserBytes b = SampleUser();
  std::memset(&b.v[8], 'n', 64);
  b.put(229, 0xFFFF, 2);
  SeatRecord r;
  r.Fill(Decode(b.v));
  EXPECT_EQ(std::string(r.name), std::string(64, 'n'));
  EXPECT_EQ(r.seat, 0xFF);
}

}  // namespace

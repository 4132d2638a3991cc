#include "room/seat_record.h"

#include <cstring>
#include <string_view>

#include "platform/gbk.h"

namespace {

// The wire's i64 as two u32 words, low first.
std::int64_t ReadInt64(ibios& in) {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  in >> low >> high;
  return static_cast<std::int64_t>(MakeUserId(high, low));
}

}  // namespace

ibios& operator>>(ibios& in, UserInfo& r) {
  in >> r.userIdHigh >> r.userIdLow;
  in.Read(r.nickname, UserInfo::kNicknameSize);
  r.nickname[UserInfo::kNicknameSize] = '\0';
  // A name that fills its field may end in the lead byte of a character the field cut off.
  std::size_t length = strnlen(r.nickname, UserInfo::kNicknameSize);
  r.nickname[platform::gbk::WholeLength(std::string_view(r.nickname, length))] = '\0';
  in.Seek(64, 1);
  in >> r.sex >> r.member;
  in.Seek(24, 1);
  in >> r.valueA;
  in.Seek(14, 1);
  r.wealth = ReadInt64(in);
  r.points = ReadInt64(in);
  in >> r.valueC;
  in.Seek(4, 1);
  in >> r.valueB >> r.wins >> r.losses >> r.draws >> r.escapes >> r.state >> r.seat;
  // The trailing bytes are not read, but they belong to the record: a short one is refused.
  return in.Seek(91, 1);
}

void SeatRecord::Fill(const UserInfo& u) {
  std::size_t length = strnlen(u.nickname, UserInfo::kNicknameSize);
  std::memcpy(name, u.nickname, length);
  std::memset(name + length, 0, sizeof name - length);
  userId = u.UserId();
  seat = static_cast<std::uint8_t>(u.seat);
  member = static_cast<std::uint8_t>(u.member);
  male = u.sex;
  valueA = u.valueA;
  valueB = u.valueB;
  points = static_cast<std::uint32_t>(u.points);
  wealth = static_cast<std::uint32_t>(u.wealth);
  valueC = u.valueC;
  zero1 = 0;
  zero2 = 0;
  wins = u.wins;
  losses = u.losses;
  draws = u.draws;
  escapes = u.escapes;
}

/*
 * Checks the room records in both directions: hand-built bytes are read through ibios into
 * records, and records are written through obios into buffers. Bytes and the small builders on top
 * of it shape the payloads, and Reader hides the record type so that one table can cover many
 * records. RunReader turns each row's result into an Outcome. The table separates biosexception
 * code 1 for bytes that run out, code 3 for a session key over 32 bytes, and agproexception code 2
 * for a count or length outside a record's limits. Further tests pin where values land, what a
 * failed read leaves behind and the exact bytes written.
 */
#include "room/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Little-endian payload builder.
struct Bytes {
  std::vector<std::uint8_t> v;
  // Keeps the low 8 bits and drops the rest; u16 and u32 rely on that to split a number without
  // masking.
  Bytes& u8(std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    return *this;
  }
  Bytes& u16(std::uint32_t x) { return u8(x).u8(x >> 8); }
  // Two u16 halves, low half first: 0x01020304 goes in as 04 03 02 01.
  Bytes& u32(std::uint32_t x) { return u16(x).u16(x >> 16); }
  Bytes& fill(std::size_t n, std::uint8_t c = 'x') {
    v.insert(v.end(), n, c);
    return *this;
  }
  // Short string form, one length byte and then filler. Keep n at 254 or less: 255 is the marker
  // that longStr starts with, and 256 would be written as 0.
  Bytes& str(std::size_t n) { return u8(static_cast<std::uint32_t>(n)).fill(n); }
  // Long form, the marker 255 and a 16-bit length: longStr(300) starts FF 2C 01, followed by 300
  // filler bytes.
  Bytes& longStr(std::size_t n) { return u8(255).u16(static_cast<std::uint32_t>(n)).fill(n); }
  // n must not exceed the current size, or the unsigned subtraction wraps and resize is asked for
  // a huge length.
  Bytes& cut(std::size_t n) {
    v.resize(v.size() - n);
    return *this;
  }
};

// kOther catches a biosexception with an unexpected code; no row asks for it, so it shows up as a
// mismatch.
enum class Outcome { kOk, kBios1, kBios3, kAgpro2, kOther };

// The three sizes vary while the numbers stay fixed. The whole is 14 bytes plus the strings, so
// Notice(3, 3, 3) has 23 and cutting one removes just the closing byte.
Bytes Notice(std::size_t caption, std::size_t text, std::size_t extra) {
  Bytes b;
  b.u8(1).str(caption).str(text).u32(7).u8(8).u32(9).str(extra).u8(10);
  return b;
}

// Puts a 13-byte header before the given bytes, which leaves the choice of short, long or broken
// length form to the caller.
Bytes System(Bytes text) {
  Bytes b;
  b.u8(1).u32(2).u32(3).u32(4);
  b.v.insert(b.v.end(), text.v.begin(), text.v.end());
  return b;
}

// Lists two and three are sent as interleaved pairs, not as one column after the other. Each
// column starts at its own hundred, so a value stored in the wrong slot is recognisable; with 99
// entries the 200s end at 298, still below the 300s.
Bytes Lists(std::size_t n1, std::size_t n2, std::size_t n3) {
  Bytes b;
  b.u8(1).u32(2).u32(3).u32(4).u8(static_cast<std::uint32_t>(n1));
  for (std::size_t i = 0; i < n1; ++i) b.u32(100 + static_cast<std::uint32_t>(i));
  b.u8(static_cast<std::uint32_t>(n2));
  for (std::size_t i = 0; i < n2; ++i) b.u32(200 + static_cast<std::uint32_t>(i)).u32(300 + static_cast<std::uint32_t>(i));
  b.u8(static_cast<std::uint32_t>(n3));
  for (std::size_t i = 0; i < n3; ++i) b.u32(400 + static_cast<std::uint32_t>(i)).u32(500 + static_cast<std::uint32_t>(i));
  return b;
}

// The declared length and the bytes really present are separate, so a row can promise more than it
// sends. A length of -1 is written as 0xFFFF.
Bytes GameData(std::int32_t length, std::size_t present) {
  Bytes b;
  b.u16(1025).u16(static_cast<std::uint32_t>(length)).fill(present);
  return b;
}

Bytes Key(std::size_t length, std::size_t present) {
  Bytes b;
  b.u8(static_cast<std::uint32_t>(length)).fill(present, 0x5A);
  return b;
}

Bytes Version(std::uint8_t result, const Bytes& notice) {
  Bytes b;
  b.u8(result).u32(2012060501);
  b.v.insert(b.v.end(), notice.v.begin(), notice.v.end());
  return b;
}

// A fresh record is made for each call and then dropped, so a row can observe just the exception
// or the bytes left over.
template <typename Record>
std::function<void(ibios&)> Reader() {
  return [](ibios& in) {
    Record r;
    in >> r;
  };
}

struct ReaderCase {
  const char* name;
  std::function<void(ibios&)> read;
  Bytes bytes;
  Outcome outcome;
  std::int32_t left = 0;  // bytes the reader leaves unread when it succeeds
};

// *left is written on success alone; after an exception it keeps the caller's value.
Outcome RunReader(const ReaderCase& c, std::int32_t* left) {
  ibios in(c.bytes.v.data(), static_cast<std::uint32_t>(c.bytes.v.size()));
  try {
    c.read(in);
  } catch (const biosexception& e) {
    return e.code == 1 ? Outcome::kBios1 : e.code == 3 ? Outcome::kBios3 : Outcome::kOther;
  } catch (const agproexception& e) {
    EXPECT_EQ(e.code, 2);
    return Outcome::kAgpro2;
  }
  *left = in.Remaining();
  return Outcome::kOk;
}

// Limits are tested in pairs, the last accepted value and the first refused one. System text has
// two of them: 244 with a one-byte length and 500 behind the 255 marker. A notice is read for
// version results 1, 2 and 3; result 0 leaves the extra byte unread and result 4 succeeds with
// nothing after it.
TEST(RecordsTest, ReadersKeepEveryFieldWithinItsLimits) {
  // GameData(-1, 0) expects the limit error although no data follows, which shows that the length
  // is judged before the data is read. 0x8000 is refused for the same reason, being -32768 as a
  // signed 16-bit number. A notice caption refuses the long form even for 5 bytes.
  const ReaderCase cases[] = {
      {"byte", Reader<ByteRecord>(), Bytes().u8(3).u8(4), Outcome::kOk, 1},
      {"byte empty", Reader<ByteRecord>(), Bytes(), Outcome::kBios1},

      {"key 32", Reader<SessionKeyRecord>(), Key(32, 32), Outcome::kOk},
      {"key 0", Reader<SessionKeyRecord>(), Key(0, 1), Outcome::kOk, 1},
      {"key 33", Reader<SessionKeyRecord>(), Key(33, 33), Outcome::kBios3},
      {"key short", Reader<SessionKeyRecord>(), Key(16, 15), Outcome::kBios1},

      {"notice limits", Reader<NoticeRecord>(), Notice(100, 250, 100), Outcome::kOk},
      {"notice empty strings", Reader<NoticeRecord>(), Notice(0, 0, 0), Outcome::kOk},
      {"notice caption 101", Reader<NoticeRecord>(), Notice(101, 0, 0), Outcome::kAgpro2},
      {"notice text 251", Reader<NoticeRecord>(), Notice(0, 251, 0), Outcome::kAgpro2},
      {"notice extra 101", Reader<NoticeRecord>(), Notice(0, 0, 101), Outcome::kAgpro2},
      {"notice caption long form", Reader<NoticeRecord>(), Bytes().u8(0).longStr(5).str(0).u32(0).u8(0).u32(0).str(0).u8(0),
       Outcome::kAgpro2},
      {"notice cut", Reader<NoticeRecord>(), Notice(3, 3, 3).cut(1), Outcome::kBios1},
      {"notice string past end", Reader<NoticeRecord>(), Bytes().u8(0).u8(20).fill(10), Outcome::kBios1},

      {"version 0 no notice", Reader<VersionResult>(), Version(0, Bytes().u8(99)), Outcome::kOk, 1},
      {"version 1 notice", Reader<VersionResult>(), Version(1, Notice(4, 5, 6)), Outcome::kOk},
      {"version 3 notice", Reader<VersionResult>(), Version(3, Notice(4, 5, 6)), Outcome::kOk},
      {"version 2 missing notice", Reader<VersionResult>(), Version(2, Bytes()), Outcome::kBios1},
      {"version 4 no notice", Reader<VersionResult>(), Version(4, Bytes()), Outcome::kOk},
      {"version notice over-long", Reader<VersionResult>(), Version(1, Notice(101, 0, 0)), Outcome::kAgpro2},
      {"version cut", Reader<VersionResult>(), Version(0, Bytes()).cut(1), Outcome::kBios1},

      {"system short 0", Reader<SystemMessage>(), System(Bytes().str(0)), Outcome::kOk},
      {"system short 244", Reader<SystemMessage>(), System(Bytes().str(244)), Outcome::kOk},
      {"system short 245", Reader<SystemMessage>(), System(Bytes().str(245)), Outcome::kAgpro2},
      {"system short 254", Reader<SystemMessage>(), System(Bytes().str(254)), Outcome::kAgpro2},
      {"system long 0", Reader<SystemMessage>(), System(Bytes().longStr(0)), Outcome::kOk},
      {"system long 500", Reader<SystemMessage>(), System(Bytes().longStr(500)), Outcome::kOk},
      {"system long 501", Reader<SystemMessage>(), System(Bytes().longStr(501)), Outcome::kAgpro2},
      {"system u32 form", Reader<SystemMessage>(), System(Bytes().u8(255).u16(65534).u32(3).fill(3)), Outcome::kAgpro2},
      {"system long past end", Reader<SystemMessage>(), System(Bytes().longStr(300)).cut(1), Outcome::kBios1},
      {"system long length cut", Reader<SystemMessage>(), System(Bytes().u8(255).u8(1)), Outcome::kBios1},
      {"system header cut", Reader<SystemMessage>(), System(Bytes()).cut(1), Outcome::kBios1},

      {"lists limits", Reader<ListsRecord>(), Lists(10, 99, 10), Outcome::kOk},
      {"lists empty", Reader<ListsRecord>(), Lists(0, 0, 0), Outcome::kOk},
      {"lists count1 11", Reader<ListsRecord>(), Lists(11, 0, 0), Outcome::kAgpro2},
      {"lists count2 100", Reader<ListsRecord>(), Lists(0, 100, 0), Outcome::kAgpro2},
      {"lists count3 11", Reader<ListsRecord>(), Lists(0, 0, 11), Outcome::kAgpro2},
      {"lists count 255", Reader<ListsRecord>(), Lists(0, 255, 0), Outcome::kAgpro2},
      {"lists values cut", Reader<ListsRecord>(), Lists(0, 0, 2).cut(4), Outcome::kBios1},

      {"game data 3072", Reader<GameDataBody>(), GameData(3072, 3072), Outcome::kOk},
      {"game data 0", Reader<GameDataBody>(), GameData(0, 2), Outcome::kOk, 2},
      {"game data 3073", Reader<GameDataBody>(), GameData(3073, 3073), Outcome::kAgpro2},
      {"game data negative", Reader<GameDataBody>(), GameData(-1, 0), Outcome::kAgpro2},
      {"game data 0xFFFF as signed", Reader<GameDataBody>(), GameData(0x8000, 0), Outcome::kAgpro2},
      {"game data past end", Reader<GameDataBody>(), GameData(100, 99), Outcome::kBios1},
      {"game data header cut", Reader<GameDataBody>(), Bytes().u16(1).u8(0), Outcome::kBios1},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at a count no reader can leave, so a row that should succeed but throws also fails
    // the comparison below.
    std::int32_t left = -1;
    Outcome got = RunReader(c, &left);
    EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.outcome));
    if (c.outcome == Outcome::kOk) {
      EXPECT_EQ(left, c.left);
    }
  }
}

TEST(RecordsTest, NoticeFieldsLandZeroTerminatedOverItsDefaults) {
  Bytes b;
  // An empty caption, a three-byte text and an extra of 100 bytes, the longest that is accepted.
  b.u8(2).str(0).u8(3).fill(3, 'T').u32(0x01020304).u8(5).u32(6).u8(100).fill(100, 'E').u8(7);
  NoticeRecord r = NoticeRecord::WithDefaults();
  EXPECT_STREQ(r.caption, "系统提示");
  EXPECT_EQ(r.value1, 48u);
  EXPECT_EQ(r.value2, 10);
  ibios in(b.v.data(), static_cast<std::uint32_t>(b.v.size()));
  in >> r;
  EXPECT_EQ(r.kind, 2);
  EXPECT_STREQ(r.caption, "系统提示") << "an empty caption leaves the default";
  EXPECT_STREQ(r.text, "TTT");
  EXPECT_EQ(r.value1, 0x01020304u);
  EXPECT_EQ(r.value2, 5);
  EXPECT_EQ(r.value3, 6u);
  // The conversion stops at the first zero, so equality also proves that a terminator follows the
  // 100th byte.
  EXPECT_EQ(std::string(r.extra), std::string(100, 'E'));
  EXPECT_EQ(r.value4, 7);
}

TEST(RecordsTest, ListsAndKeyValuesGoToTheirSlots) {
  // 99 fills the second list to its limit, so index 98 checks the last pair: 200 + 98 and 300 +
  // 98.
  Bytes b = Lists(2, 99, 1);
  ListsRecord r;
  ibios in(b.v.data(), static_cast<std::uint32_t>(b.v.size()));
  in >> r;
  EXPECT_EQ(r.count1, 2);
  EXPECT_EQ(r.list1[1], 101u);
  EXPECT_EQ(r.count2, 99);
  EXPECT_EQ(r.list2a[98], 298u);
  EXPECT_EQ(r.list2b[98], 398u);
  EXPECT_EQ(r.list3a[0], 400u);
  EXPECT_EQ(r.list3b[0], 500u);

  Bytes k = Key(24, 24);
  SessionKeyRecord key;
  ibios kin(k.v.data(), static_cast<std::uint32_t>(k.v.size()));
  kin >> key;
  EXPECT_EQ(key.length, 24);
  EXPECT_EQ(key.key[23], 0x5A);
  // The byte behind the 24 received ones must be zero; the filler 0x5A would betray a copy that
  // ran too far.
  EXPECT_EQ(key.key[24], 0);
}

// A throwing read is not undone. The text length 245 is one over the short limit, so the header
// numbers are already stored when the exception comes, while the text is still empty. Callers must
// not take the record as unchanged.
TEST(RecordsTest, FailedReadKeepsWhatWasReadBefore) {
  Bytes b = System(Bytes().str(245));
  SystemMessage r;
  ibios in(b.v.data(), static_cast<std::uint32_t>(b.v.size()));
  EXPECT_THROW(in >> r, agproexception);
  EXPECT_EQ(r.value3, 4u);
  EXPECT_EQ(r.text[0], 0);
}

TEST(RecordsTest, LoginGoesOutCredentialFirst) {
  LoginRecord r;
  r.loginValue = 0x0A0B0C0D;
  r.userIdHigh = 1;
  r.userIdLow = 0x80000002;
  // Copies six letters without a terminator; the seven-byte comparison below needs the rest of the
  // field to be zero already.
  std::memcpy(r.credential, "secret", 6);
  std::uint8_t buffer[44] = {};
  obios out(buffer, sizeof buffer);
  out << r;
  ASSERT_EQ(out.Size(), 44);
  EXPECT_EQ(std::memcmp(buffer, "secret\0", 7), 0);
  // After the 32 credential bytes come the high half of the user id, the low half and the login
  // value, each lowest byte first: 32 + 3 * 4 = 44.
  const std::uint8_t tail[12] = {1, 0, 0, 0, 2, 0, 0, 0x80, 0x0D, 0x0C, 0x0B, 0x0A};
  EXPECT_EQ(std::memcmp(buffer + 32, tail, sizeof tail), 0);
}

struct WriterCase {
  const char* name;
  std::function<void(obios&)> write;
  std::uint32_t capacity;
  Bytes expected;  // empty with throws
  bool throws = false;
};

// The length is set without regard to the data array, so a body can claim 3073 or -1 bytes. The
// data counts up and wraps after 255, which makes a misplaced byte visible.
GameDataBody Body(std::int16_t length) {
  GameDataBody b;
  b.id = 0x0401;
  b.length = length;
  for (std::size_t i = 0; i < sizeof b.data; ++i) b.data[i] = static_cast<std::uint8_t>(i);
  return b;
}

TEST(RecordsTest, WritersGiveTheWireForm) {
  Bytes three;
  three.u16(0x0401).u16(3).u8(0).u8(1).u8(2);
  // A body whose length is out of range still goes out as id and length, with no data. The
  // capacity row misses by one byte: 4 + 2041 = 2045 against 2044.
  const WriterCase cases[] = {
      {"byte adds nothing", [](obios& o) { o << ByteRecord{9}; }, 4, Bytes()},
      {"u16", [](obios& o) { o << U16Record{0x1234}; }, 2, Bytes().u16(0x1234)},
      {"u32", [](obios& o) { o << U32Record{120081117}; }, 4, Bytes().u32(120081117)},
      {"body 3", [](obios& o) { o << Body(3); }, 16, three},
      {"body 3073 header only", [](obios& o) { o << Body(3073); }, 4000, Bytes().u16(0x0401).u16(3073)},
      {"body negative header only", [](obios& o) { o << Body(-1); }, 16, Bytes().u16(0x0401).u16(0xFFFF)},
      {"body over capacity", [](obios& o) { o << Body(2041); }, 2044, Bytes(), true},
      {"u32 over capacity", [](obios& o) { o << U32Record{1}; }, 3, Bytes(), true},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler differs from all expected bytes, so a byte that was counted but not written is
    // noticed.
    std::vector<std::uint8_t> buffer(c.capacity + 1, 0xEE);
    obios out(buffer.data(), c.capacity);
    if (c.throws) {
      EXPECT_THROW(c.write(out), biosexception);
      continue;
    }
    c.write(out);
    // Must stop the test on a mismatch, since the comparison below reads as many buffer bytes as
    // are expected.
    ASSERT_EQ(out.Size(), static_cast<std::int32_t>(c.expected.v.size()));
    EXPECT_TRUE(std::equal(c.expected.v.begin(), c.expected.v.end(), buffer.begin()));
  }
}

}  // namespace

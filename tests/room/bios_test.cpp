/*
 * Checks the ibios and obios byte streams, which read and write little-endian values through a
 * cursor over the caller's buffer. A transfer that does not fit throws before it moves data or the
 * cursor, with code 1 for input and 2 for output. Seek behaves differently: it throws on a target
 * outside the buffer but leaves the cursor there, and later transfers are refused. Strings carry a
 * length prefix of one, three or seven bytes, and a length above the receiving field raises
 * agproexception instead of biosexception.
 */
#include "room/bios.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(BiosTest, IntegersAreLittleEndianAndChain) {
  std::uint8_t buffer[16] = {};
  obios out(buffer, sizeof buffer);
  out << std::uint8_t{0x11} << std::uint16_t{0x2233} << std::uint32_t{0x44556677} << std::int16_t{-2} << std::int32_t{-3};
  // 1 + 2 + 4 + 2 + 4 bytes, with no padding between the values.
  ASSERT_EQ(out.Size(), 13);
  // Negative values are stored in two's complement, low byte first: -2 in 16 bits is 0xFFFE, so FE
  // FF, and -3 in 32 bits is FD FF FF FF.
  const std::uint8_t expected[13] = {0x11, 0x33, 0x22, 0x77, 0x66, 0x55, 0x44, 0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

  ibios in(buffer, 13);
  std::uint8_t a = 0;
  std::uint16_t b = 0;
  std::uint32_t c = 0;
  std::int16_t d = 0;
  std::int32_t e = 0;
  in >> a >> b >> c >> d >> e;
  EXPECT_EQ(a, 0x11);
  EXPECT_EQ(b, 0x2233);
  EXPECT_EQ(c, 0x44556677u);
  EXPECT_EQ(d, -2);
  EXPECT_EQ(e, -3);
  EXPECT_EQ(in.Remaining(), 0);
  EXPECT_EQ(in.Direction(), bios::kInput);
  EXPECT_EQ(out.Direction(), bios::kOutput);
}

TEST(BiosTest, ReadPastTheEndThrowsAndReadsNothing) {
  const std::uint8_t data[3] = {1, 2, 3};
  ibios in(data, sizeof data);
  std::uint8_t first = 0;
  in >> first;
  // Two bytes are left and four are needed. The pattern would show a partial read in the target.
  std::uint32_t value = 0xAAAAAAAA;
  try {
    in >> value;
    FAIL() << "no exception";
  } catch (const biosexception& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(value, 0xAAAAAAAAu);
  EXPECT_EQ(in.Remaining(), 2);
}

TEST(BiosTest, WritePastTheCapacityThrowsAndWritesNothing) {
  std::uint8_t buffer[6] = {};
  // The stream is told of 5 of the 6 bytes, so the last one reveals a write past the capacity.
  // After the first two bytes three are left, and the four-byte value must be refused whole.
  obios out(buffer, 5);
  out << std::uint16_t{0x0102};
  try {
    out << std::uint32_t{0xFFFFFFFF};
    FAIL() << "no exception";
  } catch (const biosexception& e) {
    EXPECT_EQ(e.code, 2);
  }
  EXPECT_EQ(out.Size(), 2);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(buffer[i], 0) << i;
}

struct SeekCase {
  std::int32_t offset;
  std::int32_t origin;
  bool throws;
  std::int32_t remaining;  // after the seek, from a cursor at 4 of 10
};

TEST(BiosTest, SeekBoundsOnBothStreams) {
  // Origin 0 counts from the start, 1 from the cursor and 2 from the end. Offset 7 from cursor 4
  // gives 11, which throws and leaves 10 - 11 = -1 remaining; offset -5 gives -1 and leaves 11.
  // Both ends, 0 and 10, are allowed. Another origin, such as 7 or -1, neither throws nor moves
  // the cursor, so 6 remain.
  const SeekCase cases[] = {
      {0, 0, false, 10}, {10, 0, false, 0},  {11, 0, true, -1},  {-1, 0, true, 11},  {0, 2, false, 0},
      {-10, 2, false, 10}, {1, 2, true, -1}, {-4, 1, false, 10}, {-5, 1, true, 11},  {6, 1, false, 0},
      {7, 1, true, -1},  {3, 7, false, 6},   {3, -1, false, 6},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << c.origin);
    std::uint8_t buffer[10] = {};
    ibios in(buffer, sizeof buffer);
    obios out(buffer, sizeof buffer);
    in.Seek(4, 0);
    out.Seek(4, 0);
    if (c.throws) {
      try {
        in.Seek(c.offset, c.origin);
        FAIL() << "input seek did not throw";
      } catch (const biosexception& e) {
        EXPECT_EQ(e.code, 1);
      }
      try {
        out.Seek(c.offset, c.origin);
        FAIL() << "output seek did not throw";
      } catch (const biosexception& e) {
        EXPECT_EQ(e.code, 2);
      }
    } else {
      in.Seek(c.offset, c.origin);
      out.Seek(c.offset, c.origin);
    }
    EXPECT_EQ(in.Remaining(), c.remaining);
    EXPECT_EQ(out.Remaining(), c.remaining);
  }
}

TEST(BiosTest, StreamOutsideItsBufferAfterAFailedSeekRefusesEveryTransfer) {
  std::uint8_t buffer[8] = {};
  ibios in(buffer, sizeof buffer);
  obios out(buffer, sizeof buffer);
  // The cursor is now at -2 and 8 + 2 = 10 bytes seem to remain, so a test of the remaining count
  // alone would let the next transfer touch memory before the buffer.
  EXPECT_THROW(in.Seek(-2, 0), biosexception);
  EXPECT_THROW(out.Seek(-2, 0), biosexception);
  std::uint8_t byte = 0;
  EXPECT_THROW(in >> byte, biosexception);
  EXPECT_THROW(out << byte, biosexception);
}

TEST(BiosTest, PlaceholderHeaderIsOverwrittenWithThePayloadLength) {
  std::uint8_t buffer[8] = {};
  obios out(buffer, sizeof buffer);
  out << std::uint16_t{8} << std::uint16_t{1} << std::uint32_t{1};
  // The size is taken while the cursor still stands behind the last value. 8 bytes less the 4 of
  // the header give 4, which replaces the placeholder 8; the bytes behind it stay.
  std::int32_t size = out.Size();
  out.Seek(0, 0) << static_cast<std::uint16_t>(size - 4);
  const std::uint8_t expected[8] = {4, 0, 1, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
}

struct StringCase {
  std::vector<std::uint8_t> prefix;
  std::uint32_t length;
};

TEST(BiosTest, ReadStringTakesEachLengthForm) {
  // A first byte below 255 is the length itself. 255 announces a 16-bit length, and 0xFFFE or
  // 0xFFFF in that place announces a 32-bit one, so 65533 is the largest 16-bit length. The last
  // row reads 70 11 01 00 as 0x00011170, which is 70000.
  const StringCase cases[] = {
      {{0}, 0},
      {{254}, 254},
      {{255, 0, 0}, 0},
      {{255, 0xFF, 0x00}, 255},
      {{255, 0xFD, 0xFF}, 65533},
      {{255, 0xFE, 0xFF, 0x10, 0x00, 0x00, 0x00}, 16},
      {{255, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}, 70000},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<std::uint8_t> data = c.prefix;
    for (std::uint32_t i = 0; i < c.length; ++i) data.push_back(static_cast<std::uint8_t>('a' + i % 26));
    // One byte behind the string shows that the read stops exactly at its end.
    data.push_back('!');
    std::vector<char> field(c.length + 1, '\x7F');
    ibios in(data.data(), static_cast<std::uint32_t>(data.size()));
    in.ReadString(field.data(), c.length);
    EXPECT_EQ(in.Remaining(), 1);
    EXPECT_EQ(std::memcmp(field.data(), data.data() + c.prefix.size(), c.length), 0);
    EXPECT_EQ(field[c.length], '\x7F') << "no terminator is written";
  }
}

TEST(BiosTest, ReadStringRefusesALengthAboveTheFieldOrTheData) {
  // The prefix gives the length 0x7FFFFFFF with a single byte behind it. The field limit is
  // checked before the data, hence agproexception; in the next case 5 fits the field of 8 but two
  // bytes follow, hence biosexception.
  const std::uint8_t longForm[] = {255, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'x'};
  char field[8] = {};
  ibios in(longForm, sizeof longForm);
  try {
    in.ReadString(field, sizeof field);
    FAIL() << "no exception";
  } catch (const agproexception& e) {
    EXPECT_EQ(e.code, 2);
  }
  const std::uint8_t shortData[] = {5, 'a', 'b'};
  ibios shortIn(shortData, sizeof shortData);
  try {
    shortIn.ReadString(field, sizeof field);
    FAIL() << "no exception";
  } catch (const biosexception& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(field[0], 0);
}

}  // namespace

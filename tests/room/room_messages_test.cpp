// The room message bodies: every reader's length check, what each reads at its offsets, and
// the bodies the client sends.
#include "room/frame/room_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first: Put(info, 8, 0x0203, 2) sets byte 8 to 03 and byte 9 to 02. There is
// no bounds check, so at + width must stay within the body.
Bytes& Put(Bytes& b, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return b;
}

// Adds no terminator. The text ends at a zero the body already holds, or runs straight into the
// next field, which some tests want. It must fit in the body.
Bytes& PutText(Bytes& b, std::size_t at, const std::string& text) {
  std::memcpy(&b[at], text.data(), text.size());
  return b;
}

// Whether a reader accepts a body of the given length (its bytes all 0x41).
using Accepts = std::function<bool(const std::uint8_t*, std::uint32_t)>;

// Readers return optionals of different types; reducing them to has_value() lets one table hold
// them all. The reader is a template argument, so the lambda needs no capture.
template <auto Reader>
Accepts Accept() {
  return [](const std::uint8_t* body, std::uint32_t length) { return Reader(body, length).has_value(); };
}

struct SizeCase {
  const char* name;
  Accepts accepts;
  std::uint32_t size;
};

class FixedSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FixedSizeTest, ReadsOnlyABodyOfExactlyItsSize) {
  const SizeCase& c = GetParam();
  // One spare byte, so the call with size + 1 stays inside real memory and must be refused for its
  // length alone.
  Bytes body(c.size + 1, 0x41);
  EXPECT_TRUE(c.accepts(body.data(), c.size));
  EXPECT_FALSE(c.accepts(body.data(), c.size - 1));
  EXPECT_FALSE(c.accepts(body.data(), c.size + 1));
  EXPECT_FALSE(c.accepts(body.data(), 0));
}

// The row names become the ends of the test names, so they must be unique and use just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Messages, FixedSizeTest,
    ::testing::Values(SizeCase{"chat", Accept<ReadRoomChat>(), 331},
                      SizeCase{"table_info", Accept<ReadRoomTableInfo>(), 16},
                      SizeCase{"player_enter", Accept<ReadRoomPlayerEnter>(), 322},
                      SizeCase{"player_leave", Accept<ReadRoomPlayerLeave>(), 72},
                      SizeCase{"player_ready", Accept<ReadRoomPlayerReady>(), 12},
                      SizeCase{"playing_flag", Accept<ReadRoomPlayingFlag>(), 4},
                      SizeCase{"server_version", Accept<ReadRoomServerVersion>(), 4},
                      SizeCase{"reinit", Accept<ReadRoomReinit>(), 2},
                      SizeCase{"start_countdown", Accept<ReadRoomStartCountdown>(), 9},
                      SizeCase{"emote", Accept<ReadRoomEmote>(), 5},
                      SizeCase{"flood_limits", Accept<ReadRoomFloodLimits>(), 8},
                      SizeCase{"table_block", Accept<ReadRoomTableBlock>(), 166},
                      SizeCase{"show_start", Accept<ReadRoomShowStart>(), 16},
                      SizeCase{"web_url", Accept<ReadRoomWebUrl>(), 260}),
    [](const auto& info) { return std::string(info.param.name); });

// The name field starts at 11 and has 64 bytes, so the text starts at 75; its 256 bytes end
// exactly at 331, the end of the body.
TEST(RoomChat, ReadsFlagsColourAndBothTextsWithinTheirFields) {
  Bytes b(331, 0);
  Put(b, 0, 4, 1);
  Put(b, 7, 0xFFFF0000u, 4);
  PutText(b, 11, "张三");
  PutText(b, 75, std::string(256, 'x'));  // no terminator inside the field
  auto chat = ReadRoomChat(b.data(), 331);
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->flags, 4);
  EXPECT_EQ(chat->argb, 0xFFFF0000u);
  EXPECT_EQ(chat->name, "张三");
  EXPECT_EQ(chat->text, std::string(256, 'x'));
}

TEST(RoomChat, FullNameFieldStopsAtItsEnd) {
  Bytes b(331, 0);
  // With all 64 bytes used, the text follows without a zero between them. A reader that looked for
  // the terminator alone would return 66 characters, ending in "hi".
  PutText(b, 11, std::string(64, 'n'));
  PutText(b, 75, "hi");
  auto chat = ReadRoomChat(b.data(), 331);
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->name, std::string(64, 'n'));
  EXPECT_EQ(chat->text, "hi");
}

TEST(RoomMessages, FixedBodiesReadTheirOffsets) {
  Bytes info(16, 0);
  Put(info, 8, 0x0203, 2);
  // The last byte checks that block keeps the whole 16-byte body beside the decoded table number.
  Put(info, 15, 0x99, 1);
  auto table = ReadRoomTableInfo(info.data(), 16);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->tableNo, 0x0203);
  EXPECT_EQ(table->block[15], 0x99);

  // The filler would show if the id took in bytes after the first eight. The high half comes
  // first, and the low half has its top bit set, so a sign-extending reader would spoil the 7
  // above it.
  Bytes leave(72, 0xEE);
  Put(leave, 0, 7, 4);
  Put(leave, 4, 0x80000001u, 4);
  EXPECT_EQ(ReadRoomPlayerLeave(leave.data(), 72)->UserId(), 0x0000000780000001ull);

  Bytes countdown(9, 0);
  Put(countdown, 0, 3, 1);
  // A four-byte number at offset 1, so it is unaligned and seat and seconds are packed without
  // padding.
  Put(countdown, 1, 15, 4);
  auto start = ReadRoomStartCountdown(countdown.data(), 9);
  EXPECT_EQ(start->seat, 3);
  EXPECT_EQ(start->seconds, 15u);

  // The third byte, 9 here, is not checked by any expectation; the voice set is at offset 3 and
  // the phrase at 4.
  Bytes emote = {3, 2, 9, 1, 42};
  auto e = ReadRoomEmote(emote.data(), 5);
  EXPECT_EQ(e->kind, 3);
  EXPECT_EQ(e->seatPlusOne, 2);
  EXPECT_EQ(e->voiceSet, 1);
  EXPECT_EQ(e->phrase, 42);

  Bytes limits(8, 0);
  // All bits set must come back as -1, so the limits are signed.
  Put(limits, 0, static_cast<std::uint32_t>(-1), 4);
  Put(limits, 4, 30, 4);
  auto flood = ReadRoomFloodLimits(limits.data(), 8);
  EXPECT_EQ(flood->chatSeconds, -1);
  EXPECT_EQ(flood->emoteSeconds, 30);
}

struct ShowStartCase {
  std::uint32_t first;
  std::uint32_t second;
  bool shows;
};

class ShowStartTest : public ::testing::TestWithParam<ShowStartCase> {};

TEST_P(ShowStartTest, ShowsOnlyWithBothLowBits) {
  // The other bytes are all 0xFF, so the answer has to come from the words at 8 and 12.
  Bytes b(16, 0xFF);
  Put(b, 8, GetParam().first, 4);
  Put(b, 12, GetParam().second, 4);
  EXPECT_EQ(ReadRoomShowStart(b.data(), 16)->Shows(), GetParam().shows);
}

// 3 passes because its low bit is set, while 2 and 2 fail although both are nonzero: the bit
// counts, not the value.
INSTANTIATE_TEST_SUITE_P(Bits, ShowStartTest,
                         ::testing::Values(ShowStartCase{1, 1, true}, ShowStartCase{3, 0xFFFFFFFF, true},
                                           ShowStartCase{1, 0, false}, ShowStartCase{0, 1, false},
                                           ShowStartCase{2, 2, false}));

TEST(RoomWebUrl, TakesTheAddressUpToItsTerminatorWithinTheField) {
  Bytes b(260, 0);
  Put(b, 0, 2, 4);
  PutText(b, 4, "https://pay.example/");
  auto url = ReadRoomWebUrl(b.data(), 260);
  EXPECT_EQ(url->kind, 2u);
  EXPECT_EQ(url->url, "https://pay.example/");
  // Fills the field from 4 to the end of the body, 4 + 256 = 260, so no terminator is left and the
  // length has to stop the reader.
  PutText(b, 4, std::string(256, 'h'));
  EXPECT_EQ(ReadRoomWebUrl(b.data(), 260)->url.size(), 256u);
}

// RMSG_CHAT_LINE: u8 type, u8 n1, name1, u8 n2, name2, i16 n3, text, u8 flag.
Bytes ChatLine(std::uint8_t type, const std::string& name1, const std::string& name2, const std::string& text,
               std::uint8_t flag) {
  // Sizes count bytes, not characters. With both names empty, the text length sits at offsets 3
  // and 4, after the type and two zero counts.
  Bytes b = {type, static_cast<std::uint8_t>(name1.size())};
  b.insert(b.end(), name1.begin(), name1.end());
  b.push_back(static_cast<std::uint8_t>(name2.size()));
  b.insert(b.end(), name2.begin(), name2.end());
  b.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
  b.push_back(static_cast<std::uint8_t>(text.size() >> 8));
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(flag);
  return b;
}

TEST(RoomChatLine, ReadsEveryPiece) {
  Bytes b = ChatLine(2, "李四", "", "你好", 1);
  auto line = ReadRoomChatLine(b.data(), static_cast<std::uint32_t>(b.size()));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->type, 2);
  EXPECT_EQ(line->name1, "李四");
  EXPECT_EQ(line->name2, "");
  EXPECT_EQ(line->text, "你好");
  EXPECT_EQ(line->flag, 1);
}

struct ChatLineCase {
  const char* name;
  Bytes body;
  bool read;
};

class ChatLineBoundsTest : public ::testing::TestWithParam<ChatLineCase> {};

TEST_P(ChatLineBoundsTest, RefusesLengthsPastTheirFieldsOrTheBody) {
  const Bytes& b = GetParam().body;
  EXPECT_EQ(ReadRoomChatLine(b.data(), static_cast<std::uint32_t>(b.size())).has_value(), GetParam().read);
}

Bytes WithoutLast(Bytes b) {
  b.pop_back();
  return b;
}

// Changes the stated text length and leaves the text as it was. The offset is the caller's to work
// out; 3 is right just for empty names.
Bytes WithTextLength(Bytes b, std::size_t at, std::uint16_t length) {
  b[at] = static_cast<std::uint8_t>(length & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(length >> 8);
  return b;
}

// Names may have 50 bytes and the text 1023. The rows one over carry all their bytes, so the limit
// itself must refuse them. In text_past_the_body the stated 3 covers "ab" and the flag byte, which
// leaves nothing to read as the flag. 0xFFFF is -1 as a signed length.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ChatLineBoundsTest,
    ::testing::Values(
        ChatLineCase{"names_of_50", ChatLine(2, std::string(50, 'a'), std::string(50, 'b'), "t", 0), true},
        ChatLineCase{"name1_of_51", ChatLine(2, std::string(51, 'a'), "", "t", 0), false},
        ChatLineCase{"name2_of_51", ChatLine(2, "", std::string(51, 'b'), "t", 0), false},
        ChatLineCase{"text_of_1023", ChatLine(1, "", "", std::string(1023, 't'), 0), true},
        ChatLineCase{"text_of_1024", ChatLine(1, "", "", std::string(1024, 't'), 0), false},
        ChatLineCase{"empty_text", ChatLine(0, "", "", "", 0), true},
        ChatLineCase{"negative_text_length", WithTextLength(ChatLine(0, "", "", "", 0), 3, 0xFFFF), false},
        ChatLineCase{"text_past_the_body", WithTextLength(ChatLine(0, "", "", "ab", 0), 3, 3), false},
        ChatLineCase{"no_flag_byte", WithoutLast(ChatLine(1, "", "", "ab", 0)), false},
        ChatLineCase{"empty_body", Bytes{}, false},
        ChatLineCase{"name_past_the_body", Bytes{1, 5, 'a', 'b'}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoomChatLine, TextEndsAtAZeroInside) {
  // The explicit 5 keeps the zero inside the string, so the body states five bytes while the
  // reader returns the two before the zero.
  Bytes b = ChatLine(1, "", "", std::string("ab\0cd", 5), 0);
  EXPECT_EQ(ReadRoomChatLine(b.data(), static_cast<std::uint32_t>(b.size()))->text, "ab");
}

TEST(WriteRoomChat, FlagsColourAndTextAtTheirOffsets) {
  auto body = WriteRoomChat(0xFF000000u, "hello");
  // Comparing all 331 bytes also demands zeros in the name field and in the gaps, not just the
  // right flags, colour and text.
  Bytes expected(331, 0);
  Put(expected, 0, 4, 1);
  Put(expected, 7, 0xFF000000u, 4);
  PutText(expected, 75, "hello");
  EXPECT_EQ(Bytes(body.begin(), body.end()), expected);
}

// A text of 254 bytes leaves at least two zeros at the end of the 256-byte field. In the second
// case 253 + 2 would make 255, so the whole character is dropped and 253 bytes remain, never half
// a character.
TEST(WriteRoomChat, CutsTheTextAt254BytesOnACharacterBoundary) {
  auto ascii = WriteRoomChat(0, std::string(300, 'a'));
  EXPECT_EQ(strnlen(reinterpret_cast<const char*>(ascii.data() + 75), 256), 254u);
  // 253 ASCII bytes then a double-byte character: the character would end at 255.
  auto cut = WriteRoomChat(0, std::string(253, 'a') + "汉");
  EXPECT_EQ(strnlen(reinterpret_cast<const char*>(cut.data() + 75), 256), 253u);
}

TEST(WriteRoomEmoteAndReady, BytesInOrder) {
  auto emote = WriteRoomEmote(2, 3, 99);
  // Seat 2 is sent as 3, matching the reader's seatPlusOne; the third byte is zero, then come
  // voice set 3 and phrase 99.
  EXPECT_EQ(Bytes(emote.begin(), emote.end()), (Bytes{3, 3, 0, 3, 99}));
  auto ready = WriteRoomReady(0x01020304u, 0x80000005u);
  // High half of the user id, then the low half, each lowest byte first, and four zero bytes to
  // reach the 12 that ReadRoomPlayerReady accepts.
  EXPECT_EQ(Bytes(ready.begin(), ready.end()), (Bytes{4, 3, 2, 1, 5, 0, 0, 0x80, 0, 0, 0, 0}));
}

}  // namespace

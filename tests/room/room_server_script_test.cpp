// The local room server's script format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/room_server/room_protocol.h"
#include "tools/room_server/room_script.h"

namespace {

// A bare number after the delay is a game message's id, while "packet" introduces a packet type.
// Leading spaces, mixed-case hex, spaces between the bytes and a CR at the line's end are
// accepted.
TEST(RoomServerScript, ReadsMessagesPacketsAndCloses) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseRoomScript("# a comment\n\n  0 4 0a0B ff\r\n250 packet 107 -\n10 25\n1000 close\n", &steps, &error))
      << error;
  // The comment and the blank line produce no steps. The count must hold before the steps are
  // indexed below.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].kind, ScriptStep::Kind::kGameData);
  EXPECT_EQ(steps[0].code, 4);
  EXPECT_EQ(steps[0].body, (std::vector<std::uint8_t>{0x0A, 0x0B, 0xFF}));
  EXPECT_EQ(steps[1].kind, ScriptStep::Kind::kPacket);
  EXPECT_EQ(steps[1].delayMs, 250u);
  EXPECT_EQ(steps[1].code, 107);
  // A body written as "-" and a body left out both mean no bytes.
  EXPECT_TRUE(steps[1].body.empty());
  EXPECT_TRUE(steps[2].body.empty());
  EXPECT_EQ(steps[3].kind, ScriptStep::Kind::kClose);
  // The delay is kept as written on its own line, not added to those before it; a running sum
  // would give 1260 here.
  EXPECT_EQ(steps[3].delayMs, 1000u);
}

// A script is refused as a whole at its first bad line, and the error gives that line's number
// counted from 1. The texts are compared exactly, so rewording a message in the parser means
// changing it here too.
TEST(RoomServerScript, RefusesBadLinesNamingThem) {
  // Two hex digits make one byte, so these 6146 digits are one byte more than the limit of 3072.
  // The 70000 below is likewise too large for a 16-bit id, and a missing id gives the same error
  // as a bad one.
  const std::string body3073 = std::string(3073 * 2, 'a');
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"x 4 00", "line 1: bad delay"},
      {"-1 4 00", "line 1: bad delay"},
      {"0 4 00\n0 70000 00", "line 2: bad id or type"},
      {"0 packet", "line 1: bad id or type"},
      {"0 4 0", "line 1: bad hex body"},
      {"0 4 zz", "line 1: bad hex body"},
      {"0 close now", "line 1: text after close"},
      {"0 30 " + body3073, "line 1: body above 3072 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseRoomScript(c.text, &steps, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The text commands save writing the bodies in hex. The parser builds the same bytes as the
// room_protocol functions and turns the UTF-8 of the script into GBK.
TEST(RoomServerScript, TextCommandsBecomeRoomMessagesAndPacketsInGbk) {
  std::vector<ScriptStep> steps;
  std::string error;
  // Script files are UTF-8, whatever the program's own literals are.
  const char8_t* script = u8"0 system 你好\n"
                          u8"5 notice 标题|正文\n"
                          u8"5 enter 4294967298 2 小明\n"
                          u8"5 enter 77 watch 看客\n"
                          u8"5 leave 77\n"
                          u8"5 chat 小明: |<b>hi</b>\r\n";
  // A u8 literal has the type char8_t in C++20, so the cast is needed to hand its bytes over as
  // plain char.
  ASSERT_TRUE(ParseRoomScript(reinterpret_cast<const char*>(script), &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].kind, ScriptStep::Kind::kPacket);
  EXPECT_EQ(steps[0].code, room_protocol::kSystemMessage);
  EXPECT_EQ(steps[0].body, room_protocol::SystemMessage("\xC4\xE3\xBA\xC3")) << "GBK on the wire";
  EXPECT_EQ(steps[1].code, room_protocol::kNotice);
  EXPECT_EQ(steps[2].kind, ScriptStep::Kind::kGameData);
  EXPECT_EQ(steps[2].code, room_protocol::kPlayerEnter);
  // The size must be right before single bytes of the body are read below.
  ASSERT_EQ(steps[2].body.size(), room_protocol::kUserInfoSize);
  // 4294967298 is 2^32 + 2, so an id cut to 32 bits would come back as 2.
  EXPECT_EQ(room_protocol::IdOf(steps[2].body), 4294967298u);
  EXPECT_EQ(steps[2].body[229], 2) << "seat";
  // The word "watch" in place of a seat number marks the player as a watcher in the state field at
  // byte 227.
  EXPECT_EQ(steps[3].body[227], room_protocol::kStateWatch);
  EXPECT_EQ(steps[4].code, room_protocol::kPlayerLeave);
  EXPECT_EQ(room_protocol::IdOf(steps[4].body), 77u);
  EXPECT_EQ(steps[5].code, room_protocol::kChat);
  // The text starts after the bar and its markup is passed on unchanged.
  EXPECT_EQ(room_protocol::ChatText(steps[5].body), "<b>hi</b>") << "the CR is not part of the text";
}

// Covers what the commands require: a bar between the two parts, a player id above 0, a seat from
// 0 to 3 and a name of 1 to 63 bytes. A missing id or name is reported just like a bad one.
TEST(RoomServerScript, RefusesBadTextCommands) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"0 notice no bar", "line 1: notice needs CAPTION|TEXT"},
      {"0 chat no bar", "line 1: chat needs NAME|TEXT"},
      {"0 enter x 1 name", "line 1: bad player id"},
      {"0 enter 0 1 name", "line 1: bad player id"},
      {"0 enter 5 4 name", "line 1: bad seat"},
      {"0 enter 5 1", "line 1: name empty or above 63 bytes"},
      {"0 enter 5 1 " + std::string(64, 'n'), "line 1: name empty or above 63 bytes"},
      {"0 leave", "line 1: bad player id"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseRoomScript(c.text, &steps, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace

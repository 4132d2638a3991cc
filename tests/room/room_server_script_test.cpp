// The local room server's script format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/room_server/room_script.h"

namespace {

TEST(RoomServerScript, ReadsMessagesPacketsAndCloses) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseRoomScript("# a comment\n\n  0 4 0a0B ff\r\n250 packet 107 -\n10 25\n1000 close\n", &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].kind, ScriptStep::Kind::kGameData);
  EXPECT_EQ(steps[0].code, 4);
  EXPECT_EQ(steps[0].body, (std::vector<std::uint8_t>{0x0A, 0x0B, 0xFF}));
  EXPECT_EQ(steps[1].kind, ScriptStep::Kind::kPacket);
  EXPECT_EQ(steps[1].delayMs, 250u);
  EXPECT_EQ(steps[1].code, 107);
  EXPECT_TRUE(steps[1].body.empty());
  EXPECT_TRUE(steps[2].body.empty());
  EXPECT_EQ(steps[3].kind, ScriptStep::Kind::kClose);
  EXPECT_EQ(steps[3].delayMs, 1000u);
}

TEST(RoomServerScript, RefusesBadLinesNamingThem) {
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

}  // namespace

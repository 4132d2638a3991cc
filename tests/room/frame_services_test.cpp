/*
 * Checks two process-wide facilities: the current frame services, reachable through one pointer
 * only while the recording implementation exists, and a text formatter whose calls all write into
 * one shared buffer. The formatter tests keep a returned pointer across calls, since each later
 * call replaces the text behind it.
 */
#include "room/frame_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/room/recording_frame_services.h"

namespace {

TEST(FrameServices, RegisteredServicesAnswerUntilTheyGo) {
  EXPECT_EQ(GetFrameServices(), nullptr);
  {
    roomtest::RecordingFrameServices services;
    EXPECT_EQ(GetFrameServices(), &services);
    GetFrameServices()->SetGameId(120081117);
    EXPECT_EQ(services.calls, std::vector<std::string>{"SetGameId(120081117)"});
  }
  EXPECT_EQ(GetFrameServices(), nullptr);
}

TEST(FormatText, FormatsIntoOneSharedBufferThatEachCallReplaces) {
  char* first = FormatText("%s-第%d桌", "房间", 12);
  EXPECT_STREQ(first, "房间-第12桌");
  char* second = FormatText("%d", 7);
  EXPECT_EQ(second, first);
  EXPECT_STREQ(first, "7");
  EXPECT_STREQ(FormatText("%s", ""), "");
}

// Both arguments point into the buffer that the call fills, so the new text must be complete
// before the old one is overwritten.
TEST(FormatText, ThePreviousTextMayBeAnArgument) {
  char* text = FormatText("%s", "abc");
  EXPECT_STREQ(FormatText("[%s|%s]", text, text), "[abc|abc]");
}

TEST(FormatText, NullFormatGivesAnEmptyText) {
  FormatText("%s", "old");
  const char* format = nullptr;
  EXPECT_STREQ(FormatText(format), "");
}

TEST(FormatText, AnOverlongTextIsCutAtACharacterBoundaryInsideTheBuffer) {
  const std::size_t room = kFormatTextSize - 1;
  const std::string wide = "中";
  // The lengths below count two bytes for each wide character, so this source must stay in a
  // double-byte encoding; with three bytes they would be wrong.
  ASSERT_EQ(wide.size(), 2u);
  struct Case {
    std::string input;
    std::size_t expected;
  };
  std::string doubles;
  for (std::size_t i = 0; i < kFormatTextSize; i += 2) doubles += wide;
  const Case cases[] = {
      {std::string(room, 'a'), room},
      {std::string(room + 1, 'a'), room},
      {std::string(3 * kFormatTextSize, 'a'), room},
      {std::string(room - 2, 'a') + wide, room},      // ends exactly at the last byte
      {std::string(room - 1, 'a') + wide, room - 1},  // its trail byte would not fit
      {doubles, room - 1},                            // double-byte all through
      {"a" + doubles.substr(0, room - 1), room},      // odd start, ends at the last byte
  };
  for (const Case& c : cases) {
    char* text = FormatText("%s", c.input.c_str());
    std::size_t length = std::strlen(text);
    EXPECT_EQ(length, c.expected) << c.input.size();
    EXPECT_EQ(std::memcmp(text, c.input.data(), length), 0);
  }
}

}  // namespace

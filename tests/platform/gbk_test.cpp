// The GBK helpers' two ideas of a character: CharSize pairs a lead byte only with a byte that
// can be a trail byte, the pairs the conversion to UTF-8 takes; NextChar steps as the system's
// text functions do and pairs a lead byte with any byte but the terminator.
#include "platform/gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::gbk;

struct PairCase {
  const char* name;
  std::string text;
  std::size_t charSize;  // CharSize (text, 0)
  std::string utf8;
};

class GbkPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(GbkPairTest, CharSizePairsWhatTheConversionPairs) {
  const PairCase& c = GetParam();
  EXPECT_EQ(CharSize(c.text, 0), c.charSize);
  EXPECT_EQ(ToUtf8(c.text), c.utf8);
  // The system's stepping takes the next byte whatever it is.
  EXPECT_EQ(NextChar(c.text.c_str()), c.text.c_str() + std::min<std::size_t>(2, c.text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GbkPairTest,
    ::testing::Values(PairCase{"double_byte", "\xC4\xE3x", 2, "\xE4\xBD\xA0x"},
                      PairCase{"trail_in_the_ascii_range", "\x81@x", 2, "\xE4\xB8\x82x"},
                      PairCase{"lead_before_markup", "\x81<b", 1, "?<b"},
                      PairCase{"lead_before_ampersand", "\xFE&x", 1, "?&x"},
                      PairCase{"lead_before_quote", "\x81\"x", 1, "?\"x"},
                      PairCase{"lead_before_digit", "\x81" "1x", 1, "?1x"},
                      PairCase{"lead_before_del", "\x81\x7F", 1, "?\x7F"},
                      PairCase{"lead_before_ff", "\x81\xFF", 1, "??"},
                      PairCase{"lead_at_the_end", "\x81", 1, "?"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WholeCase {
  std::string text;
  std::size_t whole;
};

TEST(GbkTest, WholeLengthDropsOnlyALeadByteCutOffFromItsCharacter) {
  const WholeCase cases[] = {
      {"", 0},          {"ab", 2},         {"\xD6\xD0", 2},         {"a\xD6", 1},
      {"\xD6\xD0\xD6", 2}, {"\xD6\xD6", 2},   {"\xD6\xD6\xD6", 2},      {"\x81<\x81", 2},
  };
  for (const WholeCase& c : cases) EXPECT_EQ(WholeLength(c.text), c.whole) << c.text;
}

}  // namespace

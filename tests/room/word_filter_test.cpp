// The sensitive-word list: its file format and the search of a chat line.
#include "room/frame/word_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct ParseCase {
  const char* name;
  std::string file;
  Words words;
};

class ParseWordListTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseWordListTest, GivesTheWordsInFileOrder) { EXPECT_EQ(ParseWordList(GetParam().file), GetParam().words); }

INSTANTIATE_TEST_SUITE_P(
    Files, ParseWordListTest,
    ::testing::Values(
        ParseCase{"empty", "", {}},
        ParseCase{"full_width_and_ascii_commas", "甲乙，丙丁,\r\n戊", {"甲乙", "丙丁", "戊"}},
        ParseCase{"last_word_without_comma", "abc", {"abc"}},
        ParseCase{"adjacent_commas_give_no_empty_word", "a,,b,", {"a", "b"}},
        ParseCase{"only_separators", ",，\r\n,", {}},
        ParseCase{"line_breaks_inside_a_word_are_dropped", "ab\r\ncd,", {"abcd"}},
        // "\xA3" ends a double-byte character here and "\xAC\xA1" starts the next: the bytes
        // of a full-width comma across two characters are no comma.
        ParseCase{"comma_bytes_across_characters", "\xB0\xA3\xAC\xA1", {"\xB0\xA3\xAC\xA1"}},
        ParseCase{"lead_byte_at_the_end_stays", "x,\xB0", {"x", "\xB0"}},
        // A comma is never a trail byte: the lead byte before it stands alone.
        ParseCase{"lead_byte_before_a_comma", "x\x81,y", {"x\x81", "y"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MatchCase {
  const char* name;
  Words words;
  std::string text;
  bool found;
};

class ContainsListedWordTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ContainsListedWordTest, FindsWordsAtCharacterStarts) {
  EXPECT_EQ(ContainsListedWord(GetParam().words, GetParam().text), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ContainsListedWordTest,
    ::testing::Values(
        MatchCase{"no_words", {}, "anything", false},
        MatchCase{"ascii_inside", {"bad"}, "a bad line", true},
        MatchCase{"second_word", {"x", "坏"}, "好坏", true},
        MatchCase{"at_the_end", {"end"}, "the end", true},
        MatchCase{"absent", {"bad"}, "a good line", false},
        MatchCase{"empty_text", {"bad"}, "", false},
        // "\xB0\xA1\xA1\xB0" is two characters; "\xA1\xA1" is a word that starts on the
        // second byte of the first one only.
        MatchCase{"across_a_character_boundary", {"\xA1\xA1"}, "\xB0\xA1\xA1\xB0", false},
        MatchCase{"trail_byte_that_looks_ascii", {"@"}, "\x81@", false},
        MatchCase{"same_bytes_at_a_start", {"\xA1\xA1"}, "a\xA1\xA1", true},
        MatchCase{"empty_word_matches_nothing", {""}, "text", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

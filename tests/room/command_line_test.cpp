/*
 * Checks how SplitCommandLine cuts a command line into words, and that it recovers the arguments
 * handed to platform::SetCommandLine.
 */
#include "room/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> words;
};

TEST(SplitCommandLineTest, SplitsByBlanksQuotesAndTildeEscapes) {
  // Spaces separate words, tabs do not. Quotes may open inside a word, and a tilde escapes the
  // next character only between quotes: in ~a ~" b the second tilde is plain, the quote opens, and
  // the word becomes "~ b". Empty words are dropped even when quoted, and an open quote runs to
  // the end.
  const SplitCase cases[] = {
      {"", {}},
      {"   ", {}},
      {"a  b", {"a", "b"}},
      {" a b ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"\"C:\\Program Files\\Game\\ShowHand.exe\" 1f2e3d", {"C:\\Program Files\\Game\\ShowHand.exe", "1f2e3d"}},
      {"a\tb", {"a\tb"}},
      {"\"\" x", {"x"}},
      {"\"\"", {}},
      {"ab\"c d\"ef g", {"abc def", "g"}},
      {"\"~\"\"", {"\""}},
      {"\"~~\"", {"~"}},
      {"\"a~\"b~~c\" d", {"a\"b~c", "d"}},
      {"~a ~\" b", {"~a", "~ b"}},
      {"\"~x y\" z", {"x y", "z"}},
      {"\"open", {"open"}},
      {"\"open ~", {"open "}},
      {"程序 \"带 空格\"", {"程序", "带 空格"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitCommandLine(c.text), c.words);
  }
  EXPECT_TRUE(SplitCommandLine(nullptr).empty());
}

TEST(SplitCommandLineTest, GivesBackTheArgumentsOfTheProcessCommandLine) {
  // Blanks, quotes and a tilde inside the arguments must survive the round trip.
  const char* argv[] = {"/opt/show hand/ShowHand", "tok-1", "say \"hi\" ~x", "plain"};
  platform::SetCommandLine(4, argv);
  std::vector<std::string> words = SplitCommandLine(platform::GetCommandLine());
  EXPECT_EQ(words, (std::vector<std::string>{argv[0], argv[1], argv[2], argv[3]}));
}

}  // namespace

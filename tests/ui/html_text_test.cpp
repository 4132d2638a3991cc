#include "ui/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
  std::string text;
  std::size_t maxBytes;
  std::string expected;
};

TEST(EscapeHtmlTextTest, MarkupBecomesLiteralTextWithinItsBound) {
  const EscapeCase cases[] = {
      {"<b>hi</b> & \"you\" 'me'", 200, "&lt;b&gt;hi&lt;/b&gt; &amp; &quot;you&quot; &#39;me&#39;"},
      {"plain", 200, "plain"},
      {"", 10, ""},
      // A reference is never cut: it goes whole or not at all.
      {"ab<c", 5, "ab"},
      {"ab<c", 6, "ab&lt;"},
      // Double-byte characters stay whole.
      {"\xC4\xE3\xBA\xC3", 3, "\xC4\xE3"},
      {"\xC4\xE3\xBA\xC3", 4, "\xC4\xE3\xBA\xC3"},
      // A trail byte that looks like markup belongs to its character.
      {"\x81<x", 10, "\x81<x"},
      // A lone lead byte at the end is dropped.
      {"a\xC4", 10, "a"},
      {std::string("a\0<", 3), 10, "a"},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(EscapeHtmlText(c.text, c.maxBytes), c.expected) << c.text << " / " << c.maxBytes;
  }
}

}  // namespace

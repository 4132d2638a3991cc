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
      // A trail byte in the ASCII range belongs to its character.
      {"\x81@\x81~", 10, "\x81@\x81~"},
      // A lone lead byte is dropped: at the end, before a terminator, and before every byte
      // that can never be a trail byte, which then counts (and is escaped) on its own.
      {"a\xC4", 10, "a"},
      {std::string("a\xC4\0<", 4), 10, "a"},
      {std::string("a\0<", 3), 10, "a"},
      {"\x81<div style=height:3000px \x81>", 100, "&lt;div style=height:3000px &gt;"},
      {"\x81<x", 10, "&lt;x"},
      {"\xFE>x", 10, "&gt;x"},
      {"\x81&x", 10, "&amp;x"},
      {"\x81\"x", 10, "&quot;x"},
      {"\xC4'x", 10, "&#39;x"},
      {"\x81" "1\x81\t\x81\x7F\x81\xFF", 10, "1\t\x7F\xFF"},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(EscapeHtmlText(c.text, c.maxBytes), c.expected) << c.text << " / " << c.maxBytes;
  }
}

}  // namespace

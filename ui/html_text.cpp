/*
 * Turns GBK text into HTML text one character at a time, swapping the five markup characters for
 * references.
 */
#include "ui/html_text.h"

#include "platform/gbk.h"

namespace {

std::string_view Reference(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return {};
  }
}

}  // namespace

std::string EscapeHtmlText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    std::string_view piece = Reference(text[i]);
    std::size_t step = 1;
    if (piece.empty()) {
      bool lead = platform::gbk::IsLeadByte(static_cast<unsigned char>(text[i]));
      step = lead ? 2 : 1;
      if (lead && (i + 1 >= text.size() || text[i + 1] == '\0')) break;
      piece = text.substr(i, step);
    }
    // A piece goes in whole or not at all: with a limit of 4, an "a" followed by an ampersand
    // gives just "a", as the five-byte reference would make 6.
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    i += step;
  }
  return out;
}

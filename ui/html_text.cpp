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
    const std::size_t step = platform::gbk::CharSize(text, i);
    // A lead byte without its trail byte cannot be converted: it is dropped, and the byte
    // after it is read as a character of its own, so a '<' there is escaped.
    if (step == 1 && platform::gbk::IsLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::string_view piece = Reference(text[i]);
    if (piece.empty()) piece = text.substr(i, step);
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    i += step;
  }
  return out;
}

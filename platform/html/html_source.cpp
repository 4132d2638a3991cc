#include "platform/html/html_source.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/html/html_limits.h"

namespace platform {
namespace {

// The elements an appended fragment may hold: the parser nests them as written.
constexpr std::array<std::string_view, 22> kFlowElements = {
    "font", "a",    "b",   "i",    "u",    "s",     "strike", "em",    "strong", "span",   "small",
    "big",  "sub",  "sup", "code", "tt",   "nobr",  "label",  "object", "div",   "center", "marquee"};
constexpr std::array<std::string_view, 6> kVoidFlowElements = {"br", "img", "embed", "param", "hr", "wbr"};
// The document frame a page (not a fragment) may hold besides.
constexpr std::array<std::string_view, 3> kFrameVoid = {"meta", "link", "base"};
constexpr std::array<std::string_view, 3> kFrameRaw = {"title", "style", "script"};

// The comparison is exact, so name must already be lower-case, as LowerName makes it.
template <std::size_t N>
bool IsOneOf(const std::string& name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == ':'; }

// The position of the '>' that ends the tag whose name ends at from, quotes respected; npos
// when the text ends first.
std::size_t TagEnd(std::string_view html, std::size_t from) {
  char quote = 0;
  // In <a href= "x>y"> the blank is passed over, the quote still follows '=' and the inner '>' is
  // skipped. In <a title=x"y> the quote follows x, so the tag ends at the first '>'.
  char lastSeen = 0;  // the last character outside quotes that is not a blank
  for (std::size_t i = from; i < html.size(); ++i) {
    char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if ((c == '"' || c == '\'') && lastSeen == '=') {
      // As in the parser, a quote opens a value only right after '='; elsewhere it is a
      // character of an unquoted value or name.
      quote = c;
    } else if (c == '>') {
      return i;
    }
    // A closing quote is recorded here too, so another quote straight after it no longer counts as
    // following '='.
    if (quote == 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f') lastSeen = c;
  }
  return std::string_view::npos;
}

std::size_t FindNoCase(std::string_view html, std::string_view needle, std::size_t from) {
  // Adding the needle's length to i, rather than subtracting it from the text's size, keeps the
  // unsigned arithmetic from wrapping when the text is shorter than the needle.
  for (std::size_t i = from; i + needle.size() <= html.size(); ++i) {
    if (strncasecmp(html.data() + i, needle.data(), needle.size()) == 0) return i;
  }
  return std::string_view::npos;
}

std::string LowerName(std::string_view html, std::size_t start, std::size_t* end) {
  std::size_t i = start;
  while (i < html.size() && IsNameChar(html[i])) ++i;
  std::string name(html.substr(start, i - start));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  *end = i;
  return name;
}

// One start tag of a flow reading; false when the reading becomes uncertain.
bool FollowStart(const std::string& name, bool fragment, HtmlFlow* flow) {
  if (IsOneOf(name, kVoidFlowElements)) return true;
  if (IsOneOf(name, kFlowElements)) {
    // A second a or nobr inside the first is closed by the parser, not nested.
    bool reopens = (name == "a" || name == "nobr") &&
                   std::find(flow->open.begin(), flow->open.end(), name) != flow->open.end();
    if (reopens || static_cast<int>(flow->open.size()) >= kMaxHtmlNesting) return false;
    flow->open.push_back(name);
    return true;
  }
  if (fragment) return false;
  // html and body are accepted but not pushed, so the stack holds only what is open below them;
  // FollowEnd likewise accepts their end tags without a pop.
  if (name == "html" || name == "body" || IsOneOf(name, kFrameVoid)) return true;
  if (name == "head") {
    flow->open.push_back(name);
    return true;
  }
  return false;
}

// Only the innermost element can be closed, and only above base. With font left open by the page,
// base is 1: a fragment's <b>x</b> goes to 2 and back, while its </font> finds size 1 and makes
// the reading uncertain.
bool FollowEnd(const std::string& name, bool fragment, std::size_t base, HtmlFlow* flow) {
  if (!flow->open.empty() && flow->open.back() == name && flow->open.size() > base) {
    flow->open.pop_back();
    return true;
  }
  return !fragment && (name == "html" || name == "body");
}

}  // namespace

bool FollowHtml(std::string_view html, bool fragment, HtmlFlow* flow) {
  std::size_t base = fragment ? flow->open.size() : 0;
  std::size_t pos = 0;
  while (flow->certain && (pos = html.find('<', pos)) != std::string_view::npos) {
    // Tested before the declaration, which also starts with "<!", because a fragment may hold
    // comments but no declaration.
    if (html.compare(pos, 4, "<!--") == 0) {
      std::size_t end = html.find("-->", pos + 4);
      flow->certain = end != std::string_view::npos;
      // Without a "-->" this sum wraps, but certain is then false and ends the loop before pos is
      // used again.
      pos = end + 3;
      continue;
    }
    bool closing = pos + 1 < html.size() && html[pos + 1] == '/';
    std::size_t nameStart = pos + 1 + (closing ? 1 : 0);
    bool declaration = !closing && pos + 1 < html.size() && html[pos + 1] == '!';
    if (declaration) {
      std::size_t end = html.find('>', pos);
      flow->certain = !fragment && end != std::string_view::npos;
      pos = end;
      continue;
    }
    if (nameStart >= html.size() || std::isalpha(static_cast<unsigned char>(html[nameStart])) == 0) {
      // "<" that starts no tag is text; an unfinished tag at the end is not.
      flow->certain = nameStart < html.size();
      ++pos;
      continue;
    }
    std::size_t nameEnd = 0;
    std::string name = LowerName(html, nameStart, &nameEnd);
    std::size_t end = TagEnd(html, nameEnd);
    if (end == std::string_view::npos) {
      flow->certain = false;
      break;
    }
    pos = end + 1;
    if (closing) {
      flow->certain = FollowEnd(name, fragment, base, flow);
    } else if (!fragment && IsOneOf(name, kFrameRaw)) {
      // The content is skipped unread, since a script's "a<b" would otherwise look like a start
      // tag b.
      std::size_t close = FindNoCase(html, "</" + name, pos);
      flow->certain = close != std::string_view::npos;
      pos = close != std::string_view::npos ? TagEnd(html, close) : close;
      flow->certain = flow->certain && pos != std::string_view::npos;
    } else {
      flow->certain = FollowStart(name, fragment, flow);
    }
  }
  return flow->certain;
}

}  // namespace platform

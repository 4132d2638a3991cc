/*
 * Turns fetched bytes into UTF-8, resolves links against their page's address, and tracks which
 * elements a run of markup leaves open. PageToUtf8 chooses the decoding from the content type and,
 * where that says nothing, from the bytes. FollowHtml scans tag by tag and hands the names to
 * FollowStart and FollowEnd, which push and pop HtmlFlow's stack. Once its certain flag is false
 * the scan stops and later calls answer false at once, so a page and then its fragments go through
 * the same HtmlFlow in the order they are written.
 */
#include "platform/html/html_source.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/gbk.h"
#include "platform/html/html_fetch.h"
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

bool NamesUtf8(const std::string& contentType) {
  return FindNoCase(contentType, "utf-8", 0) != std::string::npos ||
         FindNoCase(contentType, "utf8", 0) != std::string::npos;
}

bool NamesCharset(const std::string& contentType) {
  return FindNoCase(contentType, "charset", 0) != std::string::npos;
}

// The length of the UTF-8 sequence at i, 0 when it is not a valid one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  auto c = static_cast<unsigned char>(text[i]);
  // The lead byte gives the number of bytes to follow: 0xE4 has the top bits 1110, so two follow
  // and the length is 3. A continuation byte such as 0x80 cannot lead and gives -1.
  int trail = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  // 0xC0 and 0xC1 could only spell ASCII in two bytes, and leads above 0xF4 lie past the last
  // Unicode code point.
  if (trail < 0 || (trail == 1 && c < 0xC2) || (trail == 3 && c > 0xF4)) return 0;
  // The bytes left include the lead, so they must outnumber the trail; this keeps the loop below
  // inside the text.
  if (text.size() - i <= static_cast<std::size_t>(trail)) return 0;
  for (int k = 1; k <= trail; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return static_cast<std::size_t>(trail) + 1;
}

// Only one byte is given up at a time, so good text after a damaged sequence survives: the bytes
// E4 41 become "?A".
std::string ReplaceInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) {
      out.push_back('?');
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

// The scheme of an address, when it starts with one ("http:", "app:").
bool HasScheme(const std::string& url) {
  std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = url[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Digits and signs count only after the first letter. A '/' or '?' before the colon rules a
    // scheme out, so "page?x=a:b" is a relative address.
    bool later = i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
    bool ok = letter || later;
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
    n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
  }
  return true;
}

std::string PageToUtf8(const std::string& body, const std::string& contentType) {
  if (NamesUtf8(contentType)) return ReplaceInvalidUtf8(body);
  // Plain ASCII passes here unchanged. A type that names another charset skips the test, because
  // GBK bytes can happen to form valid UTF-8.
  if (!NamesCharset(contentType) && IsValidUtf8(body)) return body;
  return gbk::ToUtf8(body);
}

namespace {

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

std::string ResolveLinkUrl(const std::string& base, const std::string& href) {
  if (HasScheme(href) || !IsFetchableUrl(base)) return href;
  std::size_t hostStart = base.find("://") + 3;
  std::size_t pathStart = std::min(base.find_first_of("/?#", hostStart), base.size());
  std::string origin = base.substr(0, pathStart);
  // Must come before the single '/' test, which would also match and put the base's host in front.
  if (href.compare(0, 2, "//") == 0) return base.substr(0, base.find(':') + 1) + href;
  if (!href.empty() && href[0] == '/') return origin + href;
  if (!href.empty() && href[0] == '#') return base.substr(0, base.find('#')) + href;
  if (!href.empty() && href[0] == '?') return base.substr(0, base.find_first_of("?#")) + href;
  std::string path = base.substr(pathStart, base.find_first_of("?#", pathStart) - pathStart);
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "/" : path.substr(0, slash + 1);
  return origin + dir + href;
}

}  // namespace platform

#include "platform/html_source.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/gbk.h"
#include "platform/html_fetch.h"

namespace platform {
namespace {

// Void elements, and elements that the next sibling closes: none of them deepens the tree.
constexpr std::array<std::string_view, 29> kFlatElements = {
    "area", "base", "br",    "col",   "embed", "hr",       "img",   "input",   "link",   "meta",
    "param", "source", "track", "wbr",  "p",     "li",       "dt",    "dd",      "tr",     "td",
    "th",   "option", "tbody", "thead", "tfoot", "colgroup", "caption", "optgroup", "frame"};
// Elements whose text runs to their own closing tag.
constexpr std::array<std::string_view, 6> kRawTextElements = {"script", "style", "textarea", "title", "xmp",
                                                              "noscript"};

// The elements an appended fragment may hold: the parser nests them as written.
constexpr std::array<std::string_view, 22> kFlowElements = {
    "font", "a",    "b",   "i",    "u",    "s",     "strike", "em",    "strong", "span",   "small",
    "big",  "sub",  "sup", "code", "tt",   "nobr",  "label",  "object", "div",   "center", "marquee"};
constexpr std::array<std::string_view, 6> kVoidFlowElements = {"br", "img", "embed", "param", "hr", "wbr"};
// The document frame a page (not a fragment) may hold besides.
constexpr std::array<std::string_view, 3> kFrameVoid = {"meta", "link", "base"};
constexpr std::array<std::string_view, 3> kFrameRaw = {"title", "style", "script"};

template <std::size_t N>
bool IsOneOf(const std::string& name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == ':'; }

// The position of the '>' that ends the tag whose name ends at from, quotes respected; npos
// when the text ends first.
std::size_t TagEnd(std::string_view html, std::size_t from) {
  char quote = 0;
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
    if (quote == 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f') lastSeen = c;
  }
  return std::string_view::npos;
}

std::size_t FindNoCase(std::string_view html, std::string_view needle, std::size_t from) {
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
  int trail = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  if (trail < 0 || (trail == 1 && c < 0xC2) || (trail == 3 && c > 0xF4)) return 0;
  if (text.size() - i <= static_cast<std::size_t>(trail)) return 0;
  for (int k = 1; k <= trail; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return static_cast<std::size_t>(trail) + 1;
}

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
  if (!NamesCharset(contentType) && IsValidUtf8(body)) return body;
  return gbk::ToUtf8(body);
}

namespace {

// A table as the layout will grid it: every row as wide as the widest.
struct TableGrid {
  long long rows = 0;
  long long cols = 0;     // of the current row
  long long maxCols = 0;
  long long counted = 0;  // rows x maxCols, as added to the page's total
};

// The column span a cell's attributes ask for: digits after "colspan=", at least 1.
long long ColSpan(std::string_view attributes) {
  std::size_t at = FindNoCase(attributes, "colspan", 0);
  if (at == std::string_view::npos) return 1;
  std::size_t i = at + 7;
  auto skip = [&](const char* chars) {
    while (i < attributes.size() && std::strchr(chars, attributes[i]) != nullptr) ++i;
  };
  skip(" \t\r\n");
  if (i >= attributes.size() || attributes[i] != '=') return 1;
  ++i;
  skip(" \t\r\n\"'");
  long long span = 0;
  for (; i < attributes.size() && attributes[i] >= '0' && attributes[i] <= '9'; ++i) {
    span = std::min<long long>(span * 10 + (attributes[i] - '0'), 1LL << 40);
  }
  return std::max<long long>(span, 1);
}

// Follows the tables of a page; false once their grids together would pass the cap.
bool TrackTable(const std::string& name, bool closing, std::string_view attributes,
                std::vector<TableGrid>* tables, long long* total) {
  if (name == "table") {
    if (!closing) tables->emplace_back();
    if (closing && !tables->empty()) tables->pop_back();
    return true;
  }
  if (tables->empty() || closing) return true;
  TableGrid& t = tables->back();
  if (name == "tr") {
    ++t.rows;
    t.cols = 0;
  } else if (name == "td" || name == "th") {
    t.rows = std::max<long long>(t.rows, 1);
    t.cols = std::min<long long>(t.cols + ColSpan(attributes), 1LL << 40);
    t.maxCols = std::max(t.maxCols, t.cols);
  } else {
    return true;
  }
  long long cells =
      std::min<long long>(t.maxCols, kMaxHtmlTableCells + 1) * std::min<long long>(t.rows, kMaxHtmlTableCells + 1);
  *total += cells - t.counted;
  t.counted = cells;
  return *total <= kMaxHtmlTableCells;
}

}  // namespace

std::size_t HtmlNestingCut(std::string_view html, int maxDepth) {
  std::vector<std::string> open;
  std::vector<TableGrid> tables;
  long long tableCells = 0;
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    std::size_t tagStart = pos;
    if (html.compare(pos, 4, "<!--") == 0) {
      std::size_t end = html.find("-->", pos + 4);
      if (end == std::string_view::npos) break;
      pos = end + 3;
      continue;
    }
    bool closing = pos + 1 < html.size() && html[pos + 1] == '/';
    std::size_t nameStart = pos + 1 + (closing ? 1 : 0);
    if (nameStart >= html.size() || std::isalpha(static_cast<unsigned char>(html[nameStart])) == 0) {
      ++pos;
      continue;
    }
    std::size_t nameEnd = 0;
    std::string name = LowerName(html, nameStart, &nameEnd);
    std::size_t end = TagEnd(html, nameEnd);
    // A tag still open at the end is left out: the parser may read it otherwise than this scan.
    if (end == std::string_view::npos) return tagStart;
    pos = end + 1;
    if (!TrackTable(name, closing, html.substr(nameEnd, end - nameEnd), &tables, &tableCells)) return tagStart;
    if (IsOneOf(name, kFlatElements)) continue;
    if (closing) {
      // Only a closing tag that matches the innermost element is taken: whatever a parser does
      // with the others, the count stays at or above its depth.
      if (!open.empty() && open.back() == name) open.pop_back();
      continue;
    }
    if (static_cast<int>(open.size()) >= maxDepth) return tagStart;
    open.push_back(name);
    if (IsOneOf(name, kRawTextElements)) {
      std::size_t close = FindNoCase(html, "</" + name, pos);
      if (close == std::string_view::npos) break;
      pos = close;
    }
  }
  return html.size();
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
  if (name == "html" || name == "body" || IsOneOf(name, kFrameVoid)) return true;
  if (name == "head") {
    flow->open.push_back(name);
    return true;
  }
  return false;
}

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
    if (html.compare(pos, 4, "<!--") == 0) {
      std::size_t end = html.find("-->", pos + 4);
      flow->certain = end != std::string_view::npos;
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

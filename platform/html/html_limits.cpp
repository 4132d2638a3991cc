#include "platform/html/html_limits.h"

#include <gumbo.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// A text whose tree still changes after this many rounds of limiting shows nothing.
constexpr int kRounds = 4;

constexpr std::array<GumboTag, 20> kVoidTags = {
    GUMBO_TAG_AREA,  GUMBO_TAG_BASE,  GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,    GUMBO_TAG_COL,
    GUMBO_TAG_EMBED, GUMBO_TAG_FRAME, GUMBO_TAG_HR,       GUMBO_TAG_IMAGE,   GUMBO_TAG_IMG,   GUMBO_TAG_INPUT,
    GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_META,     GUMBO_TAG_PARAM,   GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK,
    GUMBO_TAG_WBR,   GUMBO_TAG_MENUITEM};
// Elements that are never shown: scripts do not run, frames are not fetched, and the text of
// the others would be read again as markup.
constexpr std::array<GumboTag, 6> kDroppedTags = {GUMBO_TAG_SCRIPT,   GUMBO_TAG_IFRAME,    GUMBO_TAG_NOEMBED,
                                                  GUMBO_TAG_NOFRAMES, GUMBO_TAG_PLAINTEXT, GUMBO_TAG_TEMPLATE};
constexpr std::array<std::string_view, 8> kSizeAttributes = {"width",  "height", "border", "cellpadding",
                                                             "cellspacing", "size", "hspace", "vspace"};

template <typename T, std::size_t N>
bool IsOneOf(const T& value, const std::array<T, N>& values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

bool IsTag(const GumboNode* node, GumboTag tag) {
  return node != nullptr && node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag;
}

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (strncasecmp(text.data() + i, needle.data(), needle.size()) == 0) return i;
  }
  return std::string_view::npos;
}

// The element's name as litehtml takes it: lower case; empty when it could not be written
// back as a tag.
std::string TagName(const GumboElement& e) {
  std::string name;
  if (e.tag != GUMBO_TAG_UNKNOWN) {
    name = gumbo_normalized_tagname(e.tag);
  } else {
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    name.assign(piece.data != nullptr ? piece.data : "", piece.data != nullptr ? piece.length : 0);
  }
  for (char& c : name) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) == 0 && c != '-') return {};
    c = static_cast<char>(std::tolower(u));
  }
  if (name.empty() || std::isalpha(static_cast<unsigned char>(name[0])) == 0) return {};
  return name;
}

bool IsAttributeName(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (std::isalnum(c) == 0 && c != '-' && c != '_' && c != ':' && c != '.') return false;
  }
  return true;
}

void AppendEscaped(std::string* out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"':
        if (attribute) {
          *out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: *out += c;
    }
  }
}

// A number as litehtml reads it (atoi), within [low, high].
long long ReadNumber(const char* text, long long low, long long high) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f') ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long n = 0;
  for (; *text >= '0' && *text <= '9'; ++text) n = std::min<long long>(n * 10 + (*text - '0'), high);
  return std::clamp(negative ? -n : n, low, high);
}

// A size attribute whose leading number passes the cap, with the cap in its place.
std::string CapSize(const char* value) {
  std::string_view v(value);
  std::size_t start = v.find_first_not_of(" \t\r\n\f");
  if (start == std::string_view::npos) return std::string(v);
  std::size_t end = v.find_first_not_of("0123456789", start);
  end = end == std::string_view::npos ? v.size() : end;
  if (end == start || ReadNumber(value, 0, kMaxHtmlSizeAttribute + 1) <= kMaxHtmlSizeAttribute) {
    return std::string(v);
  }
  return std::string(v.substr(0, start)) + std::to_string(kMaxHtmlSizeAttribute) + std::string(v.substr(end));
}

// Style text without the display declarations that could make a table, a row or a cell of
// any element (the grid cap counts only the parser's tables): litehtml reads the text with
// its comments taken out, so they are taken out here first.
std::string CalmStyle(std::string_view css) {
  std::string text;
  for (std::size_t i = 0; i < css.size();) {
    if (css.compare(i, 2, "/*") == 0) {
      std::size_t end = css.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 2;
    } else {
      text += css[i++];
    }
  }
  bool erased = false;
  for (std::size_t pos = 0; (pos = FindNoCase(text, "display", pos)) != std::string::npos;) {
    std::size_t end = std::min(text.find_first_of(";}", pos), text.size());
    std::string_view value = std::string_view(text).substr(pos, end - pos);
    bool risky = FindNoCase(value, "table", 0) != std::string_view::npos ||
                 FindNoCase(value, "inherit", 0) != std::string_view::npos ||
                 value.find('\\') != std::string_view::npos;
    if (risky) {
      text.erase(pos, end - pos);
      erased = true;
    } else {
      pos += 7;
    }
  }
  return erased ? text : std::string(css);
}

// One table's grid as the layout will make it: every row as wide as the widest.
struct Grid {
  long long rows = 0;
  long long rowCols = 0;  // of the current row
  long long maxCols = 0;
  long long spanned = 0;  // columns that cells spanning rows carry into later rows
  long long counted = 0;  // the cells this grid adds to the page's total
  bool full = false;      // past the cap: later rows and cells are left out
};

class Limiter {
 public:
  explicit Limiter(std::string* out) : out_(out) {}

  bool changed() const { return changed_; }

  // Writes the nodes of children, depth deep, and what they hold (by a loop: the tree may be
  // far deeper than the stack).
  void Write(const GumboVector& children, int depth) {
    struct Frame {
      const GumboNode* element;  // null for the nodes written first
      const GumboVector* children;
      unsigned next;
      int depth;  // of the children
    };
    std::vector<Frame> stack{{nullptr, &children, 0, depth}};
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next == f.children->length) {
        if (f.element != nullptr) Close(f.element);
        stack.pop_back();
        continue;
      }
      const auto* child = static_cast<const GumboNode*>(f.children->data[f.next++]);
      int childDepth = f.depth;
      if (child->type != GUMBO_NODE_ELEMENT) {
        WriteText(child);
      } else if (Open(child, childDepth)) {
        stack.push_back(Frame{child, &child->v.element.children, 0, childDepth + 1});
      }
    }
  }

 private:
  // Text of style and xmp is written as it is: the parser does not decode it.
  void WriteText(const GumboNode* node) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
      const char* text = node->v.text.text;
      bool raw = IsTag(node->parent, GUMBO_TAG_STYLE) || IsTag(node->parent, GUMBO_TAG_XMP);
      if (IsTag(node->parent, GUMBO_TAG_STYLE)) {
        std::string calm = CalmStyle(text);
        changed_ = changed_ || calm != text;
        *out_ += calm;
      } else if (raw) {
        *out_ += text;
      } else {
        if (text[0] == '\n' && LeadingNewlineDropped(node)) *out_ += '\n';
        AppendEscaped(out_, text, false);
      }
    } else if (node->type != GUMBO_NODE_COMMENT) {
      changed_ = true;  // templates and foreign text
    }
  }

  // The parser drops a newline right after these start tags: a text that starts with one
  // needs another before it.
  static bool LeadingNewlineDropped(const GumboNode* node) {
    const GumboNode* parent = node->parent;
    bool first = parent != nullptr && parent->type == GUMBO_NODE_ELEMENT && parent->v.element.children.length > 0 &&
                 parent->v.element.children.data[0] == node;
    return first && (IsTag(parent, GUMBO_TAG_PRE) || IsTag(parent, GUMBO_TAG_TEXTAREA) ||
                     IsTag(parent, GUMBO_TAG_LISTING));
  }

  // Writes the start tag of an element that keeps the limits; false when it is left out.
  bool Open(const GumboNode* node, int depth) {
    const GumboElement& e = node->v.element;
    std::string name = TagName(e);
    bool shown = depth <= kMaxHtmlNesting && e.tag_namespace == GUMBO_NAMESPACE_HTML && !name.empty() &&
                 !IsOneOf(e.tag, kDroppedTags);
    if (!shown || !FitsGrid(node)) {
      changed_ = true;
      return false;
    }
    if (e.tag == GUMBO_TAG_TABLE) grids_.emplace_back();
    *out_ += '<';
    *out_ += name;
    for (unsigned i = 0; i < e.attributes.length; ++i) WriteAttribute(e, *static_cast<const GumboAttribute*>(e.attributes.data[i]));
    *out_ += '>';
    return true;
  }

  void Close(const GumboNode* node) {
    const GumboElement& e = node->v.element;
    if (e.tag == GUMBO_TAG_TABLE && !grids_.empty()) grids_.pop_back();
    if (IsOneOf(e.tag, kVoidTags)) return;
    *out_ += "</";
    *out_ += TagName(e);
    *out_ += '>';
  }

  void WriteAttribute(const GumboElement& e, const GumboAttribute& a) {
    if (!IsAttributeName(a.name)) {
      changed_ = true;
      return;
    }
    std::string_view name = a.name;
    std::string value = a.value;
    bool cell = e.tag == GUMBO_TAG_TD || e.tag == GUMBO_TAG_TH;
    if (name == "colspan" || name == "rowspan") {
      if (!cell) {
        changed_ = true;  // a cell made by style would take its span
        return;
      }
      value = std::to_string(name == "colspan" ? ColSpan(e) : RowSpan(e));
    } else if (name == "style") {
      value = CalmStyle(value);
    } else if (IsOneOf(name, kSizeAttributes)) {
      value = CapSize(a.value);
    }
    changed_ = changed_ || value != a.value;
    *out_ += ' ';
    *out_ += name;
    *out_ += "=\"";
    AppendEscaped(out_, value, true);
    *out_ += '"';
  }

  static long long Span(const GumboElement& e, const char* name, long long high) {
    const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
    return a != nullptr ? ReadNumber(a->value, 1, high) : 1;
  }
  static long long ColSpan(const GumboElement& e) { return Span(e, "colspan", kMaxHtmlColSpan); }
  static long long RowSpan(const GumboElement& e) { return Span(e, "rowspan", kMaxHtmlRowSpan); }

  // Rows of a table and cells of its rows are taken while the page's grids stay within the cap.
  bool FitsGrid(const GumboNode* node) {
    const GumboElement& e = node->v.element;
    const GumboNode* parent = node->parent;
    bool section = IsTag(parent, GUMBO_TAG_TBODY) || IsTag(parent, GUMBO_TAG_THEAD) || IsTag(parent, GUMBO_TAG_TFOOT);
    bool row = e.tag == GUMBO_TAG_TR && (IsTag(parent, GUMBO_TAG_TABLE) || (section && IsTag(parent->parent, GUMBO_TAG_TABLE)));
    bool cell = (e.tag == GUMBO_TAG_TD || e.tag == GUMBO_TAG_TH) && IsTag(parent, GUMBO_TAG_TR);
    if ((!row && !cell) || grids_.empty()) return true;
    Grid& g = grids_.back();
    if (g.full) return false;
    Grid next = g;
    if (row) {
      ++next.rows;
      next.rowCols = 0;
      next.maxCols = std::max(next.maxCols, next.spanned);
    } else {
      long long span = ColSpan(e);
      next.rows = std::max<long long>(next.rows, 1);
      next.rowCols += span;
      next.maxCols = std::max(next.maxCols, next.rowCols + next.spanned);
      if (RowSpan(e) > 1) next.spanned += span;
    }
    next.counted = next.rows * next.maxCols;
    if (cells_ - g.counted + next.counted > kMaxHtmlTableCells) {
      g.full = true;
      return false;
    }
    cells_ += next.counted - g.counted;
    g = next;
    return true;
  }

  std::string* out_;
  bool changed_ = false;
  std::vector<Grid> grids_;
  long long cells_ = 0;
};

const GumboNode* ChildElement(const GumboNode* parent, GumboTag tag) {
  if (parent == nullptr) return nullptr;
  const GumboVector& children = parent->type == GUMBO_NODE_DOCUMENT ? parent->v.document.children
                                                                      : parent->v.element.children;
  for (unsigned i = children.length; i-- > 0;) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (IsTag(child, tag)) return child;
  }
  return nullptr;
}

// A doctype that puts the parser in the same mode as the page's own.
const char* DoctypeFor(const GumboDocument& d) {
  if (!d.has_doctype || d.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS) return "";
  if (d.doc_type_quirks_mode == GUMBO_DOCTYPE_LIMITED_QUIRKS) {
    return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"\">";
  }
  return "<!DOCTYPE html>";
}

// One round: false when the tree of text keeps every limit; otherwise *out is the tree
// written back without what passes them.
bool LimitOnce(const std::string& text, int fragmentDepth, std::string* out) {
  GumboOutput* output = gumbo_parse(text.c_str());
  Limiter limiter(out);
  const GumboNode* html = ChildElement(output->document, GUMBO_TAG_HTML);
  if (fragmentDepth > 0) {
    const GumboNode* body = ChildElement(html, GUMBO_TAG_BODY);
    if (body != nullptr) limiter.Write(body->v.element.children, fragmentDepth + 1);
  } else {
    *out += DoctypeFor(output->document->v.document);
    limiter.Write(output->document->v.document.children, 1);
  }
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return limiter.changed();
}

std::string Limit(std::string_view utf8, int fragmentDepth) {
  std::string text(utf8.substr(0, utf8.find('\0')));
  for (int round = 0; round < kRounds; ++round) {
    std::string out;
    if (!LimitOnce(text, fragmentDepth, &out)) return text;
    text = std::move(out);
  }
  return {};
}

}  // namespace

std::string LimitHtmlPage(std::string_view utf8) { return Limit(utf8, 0); }

std::string LimitHtmlFragment(std::string_view utf8, int depth) { return Limit(utf8, std::max(depth, 1)); }

}  // namespace platform

// The text of a page on its way to the HTML engine: decoded to UTF-8, its links resolved, and
// the open elements its end leaves for appended text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool IsValidUtf8(std::string_view text);

// A fetched body as UTF-8: as it is when the content type says UTF-8, or when it is valid UTF-8
// and the type names no other charset; otherwise read as GBK (the system's own code page).
std::string PageToUtf8(const std::string& body, const std::string& contentType);

// A link's address taken against the page's own http or https address; an address with a
// scheme, and any link on another page, stay as written.
std::string ResolveLinkUrl(const std::string& base, const std::string& href);

// Where the next text written to a page lands: the elements left open below the body, as far
// as a simple reading of the markup can be sure of them.
struct HtmlFlow {
  std::vector<std::string> open;  // lower-case names, outermost first
  bool certain = true;            // false: the markup does what this reading cannot follow
};

// Follows html from flow's state and answers flow->certain. The reading knows the inline
// elements of chat lines (font, a, b, span, div...) and void elements; anything else (tables,
// lists, paragraphs, forms, a closing tag that does not match) makes it uncertain. A page
// (fragment false) may also hold its document frame: html, head, body, title, style, meta. A
// fragment may not close an element opened before it.
bool FollowHtml(std::string_view html, bool fragment, HtmlFlow* flow);

}  // namespace platform

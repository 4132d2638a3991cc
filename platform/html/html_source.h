// The text of a page on its way to the HTML engine: the open elements its end leaves for
// appended text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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

// The limits a page keeps before litehtml lays it out. They are applied to the tree the HTML
// parser makes of the text (litehtml parses with the same parser and the same options), so no
// reading of the markup can disagree with the parser's.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The most elements one page may nest: litehtml walks its tree by recursion.
inline constexpr int kMaxHtmlNesting = 100;
// The most cells the tables of one page may grid (rows times the widest row, column spans and
// the columns rows spans carry down included): the layout keeps every cell of that grid.
inline constexpr long long kMaxHtmlTableCells = 1 << 19;
// A cell spans at most this many columns and rows, as in HTML itself.
inline constexpr int kMaxHtmlColSpan = 1000;
inline constexpr int kMaxHtmlRowSpan = 65534;
// A size attribute (width, height, border...) asks for at most this many pixels.
inline constexpr int kMaxHtmlSizeAttribute = 10000;

// The text to give litehtml for a page: the text itself when the parser's tree of it keeps every
// limit, otherwise a serialization of that tree without what passes them (elements nested too
// deep, table rows and cells past the grid cap, spans and sizes over their caps, scripts, style
// rules that would make tables of other elements). The text stops at a zero byte, as for litehtml.
std::string LimitHtmlPage(std::string_view utf8);

// The same for a fragment appended inside depth open elements (html and body included): only
// the children of the body the parser makes of it count, as for litehtml's append.
std::string LimitHtmlFragment(std::string_view utf8, int depth);

}  // namespace platform

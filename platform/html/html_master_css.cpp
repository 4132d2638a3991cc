/*
 * Holds one constant string of CSS that the page code loads as litehtml's master sheet, once, into
 * the context that all pages share, so an edit here changes the look of each of them.
 */
#include "platform/html/html_master_css.h"

namespace platform {

// Rules later in the text win over earlier ones of equal weight, so order matters. Em margins
// count from the element's own font size: at the default 12 px, h1 is 24 px with margins of about
// 16 px, while p gets 12 px. The display: none line keeps the text of titles, scripts and styles
// off the page. The pointer cursor on links is more than looks: the container's set_cursor
// compares it with "pointer" to tell whether the mouse is over a link. Only a ul nested in a list
// loses its outer margins and turns to circles; a nested ol keeps both margins and decimals.
const char kHtmlMasterCss[] = R"CSS(
html { display: block; }
head, style, script, title, meta, link, base, noscript, template { display: none; }
body { display: block; margin: 8px; }
p, div, form, blockquote, pre, address, center, fieldset, dl, dd, dt, hr, ul, ol, li, menu, dir,
h1, h2, h3, h4, h5, h6, header, footer, nav, section, article, aside, main, figure, figcaption { display: block; }
p, blockquote, dl, ul, ol, menu, dir, pre { margin-top: 1em; margin-bottom: 1em; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
dd { margin-left: 40px; }
blockquote { margin-left: 40px; margin-right: 40px; }
center { text-align: center; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 0.83em 0; font-weight: bold; }
h4 { margin: 1.12em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: 0.75em; margin: 1.67em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
a:link, a { color: #0000ee; text-decoration: underline; cursor: pointer; }
hr { border: 1px inset #808080; margin: 0.5em auto; }
br { display: block; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
object, embed, iframe, input, select, textarea, button { display: inline-block; }
)CSS";

}  // namespace platform

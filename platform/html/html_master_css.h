// The default style sheet of the HTML view: the usual look of the elements before a page's
// own styles.
#pragma once

namespace platform {

extern const char kHtmlMasterCss[];

}  // namespace platform

// Text from outside (players' names and chat, server lines) made safe to put into HTML
// markup: it shows as the literal text, never as markup.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The GBK text with & < > " ' as character references, stopping at a NUL and before the
// first character or reference that would take the result past maxBytes. A lead byte pairs
// only with a trail byte (platform::gbk::CharSize); one without is dropped.
std::string EscapeHtmlText(std::string_view text, std::size_t maxBytes);

// GBK (code page 936) text helpers. Text inside the program is GBK in 8-bit strings;
// conversion to UTF-8 or UCS-2 happens only where text leaves for the operating system.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::gbk {

// The lead-byte test of code page 936.
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The character after the one at p (a lead byte followed by a trail byte counts as one).
// Never steps over the terminating zero.
const char* NextChar(const char* p);

// The character before p within text, found by scanning from the start, since a trail byte
// alone cannot tell whether it is one.
const char* PrevChar(const char* text, const char* p);

// The largest length <= maxBytes that does not end inside a double-byte character.
std::size_t CutAtBoundary(std::string_view text, std::size_t maxBytes);

// Conversions; unconvertible input is replaced by '?' rather than failing.
std::string ToUtf8(std::string_view gbk);
std::string FromUtf8(std::string_view utf8);
std::u16string ToUcs2(std::string_view gbk);
std::string FromUcs2(std::u16string_view ucs2);

}  // namespace platform::gbk

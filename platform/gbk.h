// GBK (code page 936) text helpers. Text inside the program is GBK in 8-bit strings;
// conversion to UTF-8 or UCS-2 happens only where text leaves for the operating system.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::gbk {

// The lead-byte test of code page 936.
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The bytes that can follow a lead byte. Markup characters (< > & quotes), digits and control
// bytes never can.
constexpr bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE); }

// The byte length of the character at text[i] as the conversions read it: 2 for a lead byte
// followed by a trail byte, else 1 (a lone lead byte stands alone and takes nothing with it).
// Code that escapes text before it is converted steps by this, never by NextChar.
constexpr std::size_t CharSize(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[i])) &&
                 IsTrailByte(static_cast<unsigned char>(text[i + 1]))
             ? 2
             : 1;
}

// The character after the one at p, stepping as the system's own text functions step: a lead
// byte takes whatever byte follows it. Never steps over the terminating zero.
const char* NextChar(const char* p);

// The character before p within text, found by scanning from the start, since a trail byte
// alone cannot tell whether it is one.
const char* PrevChar(const char* text, const char* p);

// The largest length <= maxBytes that does not end inside a double-byte character.
std::size_t CutAtBoundary(std::string_view text, std::size_t maxBytes);

// The length of text less a last lead byte that has no byte after it within text: what is
// left whole of a text that was cut off after that byte (stepping as NextChar steps).
std::size_t WholeLength(std::string_view text);

// Conversions; unconvertible input is replaced by '?' rather than failing.
std::string ToUtf8(std::string_view gbk);
std::string FromUtf8(std::string_view utf8);
std::u16string ToUcs2(std::string_view gbk);
std::string FromUcs2(std::u16string_view ucs2);

}  // namespace platform::gbk

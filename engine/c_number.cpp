/*
 * Both parsers skip white space and one sign by hand and leave the digits to std::from_chars,
 * which ignores the locale. CAtol reads an unsigned magnitude, clamps it and puts the sign back;
 * CAtoi narrows that result, and CAtof takes the same path for floating point. The text must end
 * with a zero, because its length is measured with strlen.
 */
#include "engine/c_number.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips white space and the sign; answers whether the sign was '-'.
const char* SkipToDigits(const char* p, bool& negative) {
  while (IsCSpace(*p)) ++p;
  negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  return p;
}

// Whether an out-of-range number is one that is too small (a negative exponent).
bool HasNegativeExponent(const char* p, const char* end, bool hex) {
  for (; p < end; ++p) {
    char c = *p;
    bool marker = hex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E');
    if (marker) return p + 1 < end && p[1] == '-';
  }
  return false;
}

}  // namespace

long CAtol(const char* text) {
  if (text == nullptr) return 0;
  bool negative = false;
  const char* p = SkipToDigits(text, negative);
  const char* end = p + std::strlen(p);
  unsigned long magnitude = 0;
  auto [stop, error] = std::from_chars(p, end, magnitude);
  if (stop == p) return 0;
  // The negative side reaches one further: with a 32-bit long, 2147483648 is exact after '-' but
  // clamps to 2147483647 without it.
  unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1 : static_cast<unsigned long>(LONG_MAX);
  if (error == std::errc::result_out_of_range || magnitude > limit) return negative ? LONG_MIN : LONG_MAX;
  // Negating while still unsigned avoids signed overflow for LONG_MIN, whose magnitude does not
  // fit a long.
  return negative ? static_cast<long>(0 - magnitude) : static_cast<long>(magnitude);
}

int CAtoi(const char* text) {
  long value = CAtol(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double CAtof(const char* text) {
  if (text == nullptr) return 0.0;
  bool negative = false;
  const char* p = SkipToDigits(text, negative);
  if (*p == '-' || *p == '+') return 0.0;  // one sign only; from_chars would take a second '-'
  const char* end = p + std::strlen(p);
  bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  // from_chars takes hexadecimal digits without a prefix, so "0x" is stepped over first.
  const char* digits = hex ? p + 2 : p;
  double value = 0.0;
  auto [stop, error] = std::from_chars(digits, end, value, hex ? std::chars_format::hex : std::chars_format::general);
  if (stop == digits) return 0.0;  // nothing, or "0x" alone, which reads as 0
  // On a range error from_chars leaves value unset but moves stop past the whole number, so its
  // exponent can be searched: "1e-999" gives 0, "1e999" gives HUGE_VAL.
  if (error == std::errc::result_out_of_range) value = HasNegativeExponent(digits, stop, hex) ? 0.0 : HUGE_VAL;
  return negative ? -value : value;
}

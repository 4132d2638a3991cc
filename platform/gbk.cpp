/*
 * Steps through GBK text by its lead bytes and converts it to and from UTF-8 and UCS-2 through
 * iconv. Each conversion fetches a converter that is built on first use, and Run holds its lock
 * for the whole text. UCS-2 passes through Run as little-endian byte pairs, which the callers join
 * and split.
 */
#include "platform/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform::gbk {

const char* NextChar(const char* p) {
  if (*p == '\0') return p;
  if (IsLeadByte(static_cast<unsigned char>(p[0])) && p[1] != '\0') return p + 2;
  return p + 1;
}

const char* PrevChar(const char* text, const char* p) {
  const char* prev = text;
  for (const char* q = text; q < p;) {
    prev = q;
    q = NextChar(q);
    // NextChar stays put on a terminating zero, so a p beyond the end of the text would otherwise
    // loop for ever.
    if (q == prev) break;
  }
  return prev;
}

std::size_t CutAtBoundary(std::string_view text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t step = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    // With two double-byte characters and maxBytes 3, i stops at 2, since 2 + 2 exceeds 3.
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

std::size_t WholeLength(std::string_view text) {
  std::size_t i = 0;
  while (i + 1 < text.size()) i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  // The loop ends on the last byte only if no pair has taken it: for 'A' 0x81 it stops at 1, and 1
  // is returned.
  bool loneLead = i + 1 == text.size() && IsLeadByte(static_cast<unsigned char>(text[i]));
  return loneLead ? i : text.size();
}

namespace {

// iconv descriptors are not thread-safe; one converter per direction, used under a lock.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts in; an invalid sequence of inUnit bytes becomes the replacement.
  std::string Run(const char* in, std::size_t size, std::size_t inUnit, std::string_view replacement) {
    std::string out;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return out;
    std::lock_guard<std::mutex> guard(lock_);
    // Puts the descriptor back in its initial state, so nothing of an earlier text carries over.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    std::size_t left = size;
    char buffer[1024];
    while (left > 0) {
      char* dst = buffer;
      std::size_t room = sizeof buffer;
      std::size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      // E2BIG only means that the buffer is full: src and left have moved on, and the loop
      // continues with an empty buffer.
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        out.append(replacement);
        std::size_t skip = left < inUnit ? left : inUnit;
        src += skip;
        left -= skip;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
  std::mutex lock_;
};

Converter& GbkToUtf8() {
  static Converter c("UTF-8", "GBK");
  return c;
}
Converter& Utf8ToGbk() {
  static Converter c("GBK", "UTF-8");
  return c;
}
Converter& GbkToUcs2() {
  static Converter c("UCS-2LE", "GBK");
  return c;
}
Converter& Ucs2ToGbk() {
  static Converter c("GBK", "UCS-2LE");
  return c;
}

}  // namespace

std::string ToUtf8(std::string_view text) { return GbkToUtf8().Run(text.data(), text.size(), 1, "?"); }

std::string FromUtf8(std::string_view text) { return Utf8ToGbk().Run(text.data(), text.size(), 1, "?"); }

std::u16string ToUcs2(std::string_view text) {
  // The replacement is in the output encoding, so '?' takes two bytes here and the byte count
  // stays even.
  static constexpr char kQuestion[2] = {'?', 0};
  std::string bytes = GbkToUcs2().Run(text.data(), text.size(), 1, std::string_view(kQuestion, 2));
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Low byte first: 00 4E gives 0x4E00. The unsigned casts keep bytes from 0x80 up from being
    // sign-extended.
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

std::string FromUcs2(std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  // Skipping bad input by two bytes keeps the units after it aligned.
  return Ucs2ToGbk().Run(bytes.data(), bytes.size(), 2, "?");
}

}  // namespace platform::gbk

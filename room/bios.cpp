/*
 * Keeps a bounded cursor over a caller's buffer and moves integers, raw bytes and strings through
 * it. Transfers end in Read or Write, which call Require before they copy and advance the cursor
 * afterwards, so a single transfer that does not fit leaves the cursor where it was. A value made
 * of several reads, such as a prefixed string, can fail with its first parts already consumed.
 */
#include "room/bios.h"

#include <algorithm>
#include <cstring>
#include <limits>

void bios::Attach(std::uint8_t* buffer, std::uint32_t size) {
  begin_ = buffer;
  cursor_ = 0;
  // A null buffer counts as empty, so reading or writing a byte throws instead of using the
  // pointer.
  size_ = buffer != nullptr ? size : 0;
}

std::int32_t bios::Remaining() const {
  std::int64_t left = static_cast<std::int64_t>(size_) - cursor_;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(left, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

void bios::SeekTo(std::int32_t offset, std::int32_t origin) {
  switch (origin) {
    case 0: cursor_ = offset; break;
    case 1: cursor_ += offset; break;
    case 2: cursor_ = static_cast<std::int64_t>(size_) + offset; break;
    default: break;
  }
  // The cursor has already moved when this throws. In a buffer of 10 bytes, Seek(-12, 2) leaves it
  // at -2, and Require refuses everything until another seek brings it back inside.
  if (cursor_ < 0 || cursor_ > static_cast<std::int64_t>(size_)) throw biosexception{static_cast<std::int32_t>(direction_)};
}

void bios::Require(std::int32_t n) const {
  bool inside = cursor_ >= 0 && cursor_ <= static_cast<std::int64_t>(size_);
  // Subtracting in 64 bits avoids overflow for large n. Zero bytes at the very end pass.
  if (n < 0 || !inside || static_cast<std::int64_t>(size_) - cursor_ < n) {
    throw biosexception{static_cast<std::int32_t>(direction_)};
  }
}

ibios& ibios::Seek(std::int32_t offset, std::int32_t origin) {
  SeekTo(offset, origin);
  return *this;
}

ibios& ibios::Read(void* p, std::int32_t n) {
  Require(n);
  if (n > 0) std::memcpy(p, begin_ + cursor_, static_cast<std::size_t>(n));
  cursor_ += n;
  return *this;
}

ibios& ibios::ReadString(char* field, std::size_t capacity) {
  std::uint8_t shortLength = 0;
  *this >> shortLength;
  std::uint32_t length = shortLength;
  // The bytes FF 2C 01 announce 300 characters. A 16-bit value of FFFE or FFFF is only a marker
  // for the 32-bit length after it.
  if (shortLength == 0xFF) {
    std::uint16_t mid = 0;
    *this >> mid;
    length = mid;
    if (mid >= 0xFFFE) *this >> length;
  }
  if (length > capacity) throw agproexception{2};
  return Read(field, static_cast<std::int32_t>(length));
}

ibios& ibios::operator>>(std::uint16_t& v) {
  std::uint8_t b[2];
  Read(b, 2);
  v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return *this;
}

ibios& ibios::operator>>(std::int16_t& v) {
  std::uint16_t u = 0;
  *this >> u;
  v = static_cast<std::int16_t>(u);
  return *this;
}

ibios& ibios::operator>>(std::uint32_t& v) {
  std::uint8_t b[4];
  Read(b, 4);
  v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 | static_cast<std::uint32_t>(b[2]) << 16 |
      static_cast<std::uint32_t>(b[3]) << 24;
  return *this;
}

ibios& ibios::operator>>(std::int32_t& v) {
  std::uint32_t u = 0;
  *this >> u;
  v = static_cast<std::int32_t>(u);
  return *this;
}

// Follows the cursor, not the furthest byte written: seeking back makes it smaller. The clamp
// covers a cursor left outside by a failed seek.
std::int32_t obios::Size() const { return static_cast<std::int32_t>(std::clamp<std::int64_t>(cursor_, 0, size_)); }

obios& obios::Seek(std::int32_t offset, std::int32_t origin) {
  SeekTo(offset, origin);
  return *this;
}

obios& obios::Write(const void* p, std::int32_t n) {
  Require(n);
  if (n > 0) std::memcpy(begin_ + cursor_, p, static_cast<std::size_t>(n));
  cursor_ += n;
  return *this;
}

obios& obios::operator<<(std::uint16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  return Write(b, 2);
}

obios& obios::operator<<(std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  return Write(b, 4);
}

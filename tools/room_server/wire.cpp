/*
 * Turns integers, texts and byte blocks into little-endian wire fields and back, and cuts a
 * received byte stream into packets. Writer appends and returns itself so calls chain, as Frame
 * does for the header. Reader moves a position over bytes it doesn't own, and each read passes
 * Take first. Deframer joins the two directions: Feed appends whatever arrived, and Next reads a
 * header in place and hands out a packet once its payload is complete.
 */
#include "tools/room_server/wire.h"

#include <algorithm>

namespace wire {

// Low byte first: 0x0102 at width 2 gives 02 01. Bits above the width are dropped.
Writer& Writer::Int(std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return *this;
}

Writer& Writer::Text(std::string_view text, std::size_t width) {
  // Width 0 has no room for a terminator, and width - 1 below would wrap to a huge value.
  if (width == 0) return *this;
  std::size_t n = std::min(text.size(), width - 1);
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  return Zeros(width - n);
}

Writer& Writer::ShortString(std::string_view text) {
  std::size_t n = std::min<std::size_t>(text.size(), 254);
  U8(n);
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  return *this;
}

Writer& Writer::Raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// Only checks; the caller advances pos_ after reading. Subtracting from size_ can't wrap because
// pos_ never passes it, while pos_ + count could overflow.
bool Reader::Take(std::size_t count) {
  if (!ok_ || size_ - pos_ < count) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint64_t Reader::Int(int width) {
  if (!Take(static_cast<std::size_t>(width))) return 0;
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
  pos_ += static_cast<std::size_t>(width);
  return v;
}

std::string Reader::Text(std::size_t width) {
  if (!Take(width)) return {};
  const char* start = reinterpret_cast<const char*>(data_ + pos_);
  pos_ += width;
  return std::string(start, std::find(start, start + width, '\0'));
}

Bytes Reader::Raw(std::size_t count) {
  if (!Take(count)) return {};
  Bytes out(data_ + pos_, data_ + pos_ + count);
  pos_ += count;
  return out;
}

Bytes Frame(std::uint16_t type, const Bytes& payload) {
  Writer out;
  out.U16(payload.size()).U16(type).Raw(payload);
  return out.Take();
}

void Deframer::Feed(const std::uint8_t* data, std::size_t size) {
  // Storage is reclaimed here only when every byte has been handed out, so an unfinished packet
  // keeps its place.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

std::optional<Packet> Deframer::Next() {
  if (pending() < kHeaderSize) return std::nullopt;
  Reader header(buffer_.data() + start_, kHeaderSize);
  std::size_t length = header.U16();
  std::uint16_t type = header.U16();
  // start_ hasn't moved yet, so the same header is read again after the next Feed.
  if (pending() < kHeaderSize + length) return std::nullopt;
  auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + kHeaderSize);
  // The payload is copied out before the erase below can invalidate first.
  Packet packet{type, Bytes(first, first + static_cast<std::ptrdiff_t>(length))};
  start_ += kHeaderSize + length;
  if (start_ > 65536) {  // keep the buffer small on a long connection
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  return packet;
}

}  // namespace wire

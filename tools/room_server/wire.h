// The room server's own reading and writing of the wire: little-endian fields, packets of a
// 4-byte header (u16 payload length, u16 type) and an AES-CFB payload. Written apart from
// the client's code, so the tests check the client against a second reading of the protocol.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

using Bytes = std::vector<std::uint8_t>;

// Appends fields in wire order.
class Writer {
 public:
  Writer& U8(std::uint64_t v) { return Int(v, 1); }
  Writer& U16(std::uint64_t v) { return Int(v, 2); }
  Writer& U32(std::uint64_t v) { return Int(v, 4); }
  Writer& U64(std::uint64_t v) { return Int(v, 8); }
  // text in a zero-filled field of width bytes; cut to width - 1 so a terminator stays.
  Writer& Text(std::string_view text, std::size_t width);
  // A length byte and the bytes (at most 254).
  Writer& ShortString(std::string_view text);
  Writer& Raw(const Bytes& bytes);
  Writer& Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); return *this; }

  const Bytes& bytes() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Writer& Int(std::uint64_t v, int width);
  Bytes bytes_;
};

// Reads fields; every read past the end fails the reader for good (ok() false, zeros read).
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit Reader(const Bytes& bytes) : Reader(bytes.data(), bytes.size()) {}
  std::uint8_t U8() { return static_cast<std::uint8_t>(Int(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Int(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Int(4)); }
  // A zero-terminated text within a field of width bytes.
  std::string Text(std::size_t width);
  Bytes Raw(std::size_t count);
  bool ok() const { return ok_; }
  std::size_t remaining() const { return ok_ ? size_ - pos_ : 0; }

 private:
  std::uint64_t Int(int width);
  bool Take(std::size_t count);
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

struct Packet {
  std::uint16_t type = 0;
  Bytes payload;
};

inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kMaxPayload = 0xFFFF;

// The header and the payload as given (the caller enciphers it first).
Bytes Frame(std::uint16_t type, const Bytes& payload);

// Cuts a byte stream into packets; bytes of an unfinished packet wait for the next Feed.
class Deframer {
 public:
  void Feed(const std::uint8_t* data, std::size_t size);
  // The next whole packet, still enciphered; none while it has not all arrived.
  std::optional<Packet> Next();
  std::size_t pending() const { return buffer_.size() - start_; }

 private:
  Bytes buffer_;
  std::size_t start_ = 0;
};

}  // namespace wire

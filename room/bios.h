// Byte streams over a buffer owned by someone else: the room payloads are built with obios and
// parsed with ibios. Integers are little-endian with no alignment. Overruns throw.
#pragma once
#include <cstddef>
#include <cstdint>

// code 1: an input read or seek outside the data; 2: an output write or seek outside the
// capacity; 3: a session-key length above 32.
struct biosexception {
  std::int32_t code;
};

// code 2: a length or count in a record above the limit of its field.
struct agproexception {
  std::int32_t code;
};

class bios {
 public:
  static constexpr std::uint32_t kInput = 1;
  static constexpr std::uint32_t kOutput = 2;

  void Attach(std::uint8_t* buffer, std::uint32_t size);
  // end - cursor; negative after a seek before the beginning of a small buffer.
  std::int32_t Remaining() const;
  std::uint32_t Direction() const { return direction_; }

 protected:
  explicit bios(std::uint32_t direction) : direction_(direction) {}

  // Moves the cursor (origin 0 begin, 1 cursor, 2 end; any other origin leaves it) and throws
  // biosexception {direction} when it then lies outside the buffer. The cursor is kept as an
  // offset, so a seek outside never forms an out-of-range pointer.
  void SeekTo(std::int32_t offset, std::int32_t origin);
  // Throws biosexception {direction} unless n bytes from the cursor lie inside the buffer.
  void Require(std::int32_t n) const;

  std::uint8_t* begin_ = nullptr;
  std::int64_t cursor_ = 0;  // offset from begin_
  std::uint32_t size_ = 0;

 private:
  std::uint32_t direction_;
};

class ibios : public bios {
 public:
  ibios() : bios(kInput) {}
  ibios(const std::uint8_t* buffer, std::uint32_t size) : bios(kInput) { Attach(buffer, size); }

  using bios::Attach;
  // The input stream never writes through its buffer.
  void Attach(const std::uint8_t* buffer, std::uint32_t size) { bios::Attach(const_cast<std::uint8_t*>(buffer), size); }

  ibios& Seek(std::int32_t offset, std::int32_t origin);
  ibios& Read(void* p, std::int32_t n);
  // One length-prefixed string (n < 255: n bytes; 255, u16 m < 65534: m bytes; else 255,
  // u16, u32 k: k bytes) copied into field without a terminator. A length above capacity
  // throws agproexception 2 before any string byte is read.
  ibios& ReadString(char* field, std::size_t capacity);

  ibios& operator>>(std::uint8_t& v) { return Read(&v, 1); }
  ibios& operator>>(std::int8_t& v) { return Read(&v, 1); }
  ibios& operator>>(std::uint16_t& v);
  ibios& operator>>(std::int16_t& v);
  ibios& operator>>(std::uint32_t& v);
  ibios& operator>>(std::int32_t& v);
};

class obios : public bios {
 public:
  obios() : bios(kOutput) {}
  obios(std::uint8_t* buffer, std::uint32_t size) : bios(kOutput) { Attach(buffer, size); }

  // Bytes written so far (cursor - begin).
  std::int32_t Size() const;
  obios& Seek(std::int32_t offset, std::int32_t origin);
  // Fewer than n bytes left: biosexception 2 and nothing written.
  obios& Write(const void* p, std::int32_t n);

  obios& operator<<(std::uint8_t v) { return Write(&v, 1); }
  obios& operator<<(std::int8_t v) { return Write(&v, 1); }
  obios& operator<<(std::uint16_t v);
  obios& operator<<(std::int16_t v) { return *this << static_cast<std::uint16_t>(v); }
  obios& operator<<(std::uint32_t v);
  obios& operator<<(std::int32_t v) { return *this << static_cast<std::uint32_t>(v); }
};

/*
 * Turns one zip entry's stored bytes into checked content and supplies the cipher that encrypted
 * entries need. DecodeZipEntry drives the path: it decrypts in place, tests the check byte, copies
 * or inflates into the caller's buffer, then compares the CRC-32. One cipher object must take the
 * 12-byte header first and the data after it, since its three keys advance with each byte.
 */
#include "engine/zip_crypto.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr std::uint32_t kKey0 = 0x12345678;
constexpr std::uint32_t kKey1 = 0x23456789;
constexpr std::uint32_t kKey2 = 0x34567890;

bool Inflate(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize) {
  // zlib counts in 32-bit fields, so a larger size would be cut short by the casts below.
  if (inSize > UINT32_MAX || outSize > UINT32_MAX) return false;
  z_stream z{};
  // Negative window bits select raw deflate, which is how zip stores it, without zlib's header and
  // trailer.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  std::uint8_t spare = 0;
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(inSize);
  // zlib refuses a null output pointer, and out may be null for empty content.
  z.next_out = outSize != 0 ? out : &spare;
  z.avail_out = static_cast<uInt>(outSize);
  int rc = inflate(&z, Z_FINISH);
  if (rc == Z_BUF_ERROR && z.avail_out == 0) {
    // The output is full: the stream must end here without another byte.
    z.next_out = &spare;
    z.avail_out = 1;
    rc = inflate(&z, Z_FINISH);
    // A byte landing in spare means the stream holds more than outSize.
    if (z.avail_out == 0) rc = Z_DATA_ERROR;
  }
  bool ok = rc == Z_STREAM_END && z.total_out == outSize;
  inflateEnd(&z);
  return ok;
}

}  // namespace

void WipeSecret(void* data, std::size_t size) {
  volatile auto* p = static_cast<volatile std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

namespace {

std::uint8_t KeyByte(std::uint32_t k2) {
  // Sixteen bits keep the product within 32: at most 0xFFFF * 0xFFFE.
  std::uint32_t t = (k2 | 2) & 0xFFFF;
  return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
}

// The order matters: k1 takes the new k0, and k2 the top byte of the new k1.
void UpdateKeys(std::uint32_t& k0, std::uint32_t& k1, std::uint32_t& k2, const z_crc_t* table, std::uint8_t plain) {
  k0 = static_cast<std::uint32_t>(table[(k0 ^ plain) & 0xFF]) ^ (k0 >> 8);
  k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
  k2 = static_cast<std::uint32_t>(table[(k2 ^ (k1 >> 24)) & 0xFF]) ^ (k2 >> 8);
}

// The keys stay in locals while a buffer is worked on: a write through a byte pointer may
// alias anything, so keys in the object would be reloaded for every byte.
template <bool kDecrypt>
void Transform(std::uint32_t (&keys)[3], std::uint8_t* data, std::size_t size) {
  const z_crc_t* table = get_crc_table();
  std::uint32_t k0 = keys[0];
  std::uint32_t k1 = keys[1];
  std::uint32_t k2 = keys[2];
  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t key = KeyByte(k2);
    // Both directions feed the plain byte to the keys, so decryption must recover it before the
    // update.
    std::uint8_t plain = kDecrypt ? static_cast<std::uint8_t>(data[i] ^ key) : data[i];
    data[i] = kDecrypt ? plain : static_cast<std::uint8_t>(plain ^ key);
    UpdateKeys(k0, k1, k2, table, plain);
  }
  keys[0] = k0;
  keys[1] = k1;
  keys[2] = k2;
}

}  // namespace

ZipCrypto::ZipCrypto(const char* password) : keys_{kKey0, kKey1, kKey2} {
  const z_crc_t* table = get_crc_table();
  for (const char* p = password; p != nullptr && *p; ++p) {
    UpdateKeys(keys_[0], keys_[1], keys_[2], table, static_cast<std::uint8_t>(*p));
  }
}

ZipCrypto::~ZipCrypto() { WipeSecret(keys_, sizeof keys_); }

void ZipCrypto::Decrypt(std::uint8_t* data, std::size_t size) { Transform<true>(keys_, data, size); }

void ZipCrypto::Encrypt(std::uint8_t* data, std::size_t size) { Transform<false>(keys_, data, size); }

std::uint8_t ZipCheckByte(const ZipEntryInfo& info) {
  if (info.flags & kZipFlagDataDescriptor) return static_cast<std::uint8_t>(info.dosDateTime >> 8);
  return static_cast<std::uint8_t>(info.crc >> 24);
}

bool PlausibleZipSizes(const ZipEntryInfo& info) {
  std::uint64_t header = (info.flags & kZipFlagEncrypted) ? ZipCrypto::kHeaderSize : 0;
  if (info.compressedSize < header) return false;
  std::uint64_t data = info.compressedSize - header;
  if (info.method == kZipMethodStored) return info.uncompressedSize == data;
  // The division rounds down, so the limit is slightly loose: 20 encrypted bytes leave 8 of data,
  // which admits up to 9287 bytes and refuses 9288.
  if (info.method == kZipMethodDeflated) return info.uncompressedSize / 1032 <= data;
  return false;
}

bool DecodeZipEntry(const ZipEntryInfo& info, std::uint8_t* raw, std::size_t rawSize, const char* password,
                    std::uint8_t* out) {
  if (rawSize != info.compressedSize || (info.flags & kZipFlagStrongEncryption)) return false;
  std::uint8_t* data = raw;
  std::size_t size = rawSize;
  if (info.flags & kZipFlagEncrypted) {
    if (password == nullptr || *password == '\0' || size < ZipCrypto::kHeaderSize) return false;
    ZipCrypto cipher(password);
    cipher.Decrypt(data, ZipCrypto::kHeaderSize);
    // One byte lets about 1 in 256 wrong passwords through; the size and CRC checks catch those.
    // The header is already decrypted here, so another try needs a fresh copy of raw.
    if (data[ZipCrypto::kHeaderSize - 1] != ZipCheckByte(info)) return false;
    data += ZipCrypto::kHeaderSize;
    size -= ZipCrypto::kHeaderSize;
    cipher.Decrypt(data, size);
  }
  bool ok = false;
  if (info.method == kZipMethodStored) {
    ok = size == info.uncompressedSize;
    if (ok && size != 0) std::memcpy(out, data, size);
  } else if (info.method == kZipMethodDeflated) {
    ok = Inflate(data, size, out, static_cast<std::size_t>(info.uncompressedSize));
  }
  if (!ok) return false;
  uLong crc = crc32_z(0L, Z_NULL, 0);
  crc = crc32_z(crc, out, static_cast<z_size_t>(info.uncompressedSize));
  // On a mismatch out has already been written, so callers must discard it.
  return static_cast<std::uint32_t>(crc) == info.crc;
}

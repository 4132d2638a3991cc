// The traditional zip encryption and the decoding of one zip entry from its stored bytes.
#pragma once
#include <cstddef>
#include <cstdint>

// Overwrites a secret so that the store is not optimised away.
void WipeSecret(void* data, std::size_t size);

// The stream cipher of traditional zip encryption: three keys updated with CRC-32 by every
// plain byte. Each entry starts a new cipher from the password.
class ZipCrypto {
 public:
  static constexpr std::size_t kHeaderSize = 12;

  explicit ZipCrypto(const char* password);
  ~ZipCrypto();
  ZipCrypto(const ZipCrypto&) = delete;
  ZipCrypto& operator=(const ZipCrypto&) = delete;

  void Decrypt(std::uint8_t* data, std::size_t size);
  void Encrypt(std::uint8_t* data, std::size_t size);

 private:
  std::uint32_t keys_[3];
};

// What the archive's directory says about an entry.
struct ZipEntryInfo {
  std::uint32_t flags = 0;
  std::uint32_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t dosDateTime = 0;  // date in the high 16 bits, time in the low 16
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
};

inline constexpr std::uint32_t kZipFlagEncrypted = 0x0001;
inline constexpr std::uint32_t kZipFlagStrongEncryption = 0x0040;
inline constexpr std::uint32_t kZipFlagDataDescriptor = 0x0008;
inline constexpr std::uint32_t kZipFlagUtf8Name = 0x0800;
inline constexpr std::uint32_t kZipMethodStored = 0;
inline constexpr std::uint32_t kZipMethodDeflated = 8;

// The check byte that ends the 12-byte encryption header: the CRC's high byte, or the time's
// high byte when the sizes and CRC follow the data.
std::uint8_t ZipCheckByte(const ZipEntryInfo& info);

// Whether the declared sizes can belong together (a stored entry's sizes agree, deflate
// expands at most 1032 times); checked before the content's buffer is allocated.
bool PlausibleZipSizes(const ZipEntryInfo& info);

// Turns the entry's stored bytes (raw, rawSize; decrypted in place) into its content in out,
// which holds uncompressedSize bytes. Encrypted entries need the password. Fails unless the
// content has exactly the declared size and CRC-32.
bool DecodeZipEntry(const ZipEntryInfo& info, std::uint8_t* raw, std::size_t rawSize, const char* password,
                    std::uint8_t* out);

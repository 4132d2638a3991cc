// AES in CFB mode with 128-bit feedback over the payload of each room packet. Every call
// starts afresh from the key and a copy of the vector it is given, so packets are enciphered
// independently of one another.
#pragma once
#include <cstdint>
#include <mutex>

class AesCfbCipher {
 public:
  AesCfbCipher();
  ~AesCfbCipher();
  AesCfbCipher(const AesCfbCipher&) = delete;
  AesCfbCipher& operator=(const AesCfbCipher&) = delete;

  // The build's default key (32 bytes).
  void Reset();
  bool UseDefaultKey();
  // Lengths other than 16, 24 or 32 are refused (logged) and the current key stays.
  bool SetKey(const std::uint8_t* key, std::uint16_t length);

  // in and out may be the same buffer; iv is copied, never changed. num is the position in
  // the first key-stream block (0 for a packet), taken modulo 16. False only when the
  // crypto library fails.
  bool Encrypt(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, const std::uint8_t iv[16], std::int32_t num);
  bool Decrypt(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, const std::uint8_t iv[16], std::int32_t num);

  std::uint16_t KeyLength() const;

 private:
  bool Run(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, const std::uint8_t iv[16], std::int32_t num,
           bool encrypt);
  static std::uint32_t RunPartialBlock(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length,
                                       std::uint8_t vector[16], std::uint32_t start, bool encrypt);

  // The key is installed on the UI thread and used on the network thread too.
  mutable std::mutex lock_;
  std::uint8_t key_[32] = {};
  std::uint16_t keyLength_ = 0;
};

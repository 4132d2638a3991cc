// The server's end of the packet cipher: AES in CFB mode with 128-bit feedback, keyed with
// 16, 24 or 32 bytes, restarted from the build's vector for every payload.
#pragma once
#include <cstdint>
#include <vector>

namespace wire {

class Cipher {
 public:
  Cipher();
  ~Cipher();
  Cipher(const Cipher&) = delete;
  Cipher& operator=(const Cipher&) = delete;

  // The build's default key, as at the start of every connection.
  void UseDefaultKey();
  // Keys of 16, 24 or 32 bytes replace the current one; other lengths are refused (false)
  // and the current key stays, as the client does.
  bool SetKey(const std::vector<std::uint8_t>& key);
  // In place; false only when the crypto library fails.
  bool Encrypt(std::vector<std::uint8_t>& payload) const { return Run(payload, true); }
  bool Decrypt(std::vector<std::uint8_t>& payload) const { return Run(payload, false); }
  std::size_t KeyLength() const { return keyLength_; }

 private:
  bool Run(std::vector<std::uint8_t>& payload, bool encrypt) const;
  std::uint8_t key_[32] = {};
  std::size_t keyLength_ = 0;
};

}  // namespace wire

/*
 * Enciphers and deciphers packet payloads in place with OpenSSL's AES-CFB128. The key buffer and
 * its length are the only state: the constructor loads the default, SetKey may replace it, and the
 * destructor wipes it. Run builds a new context per payload, so no payload depends on an earlier
 * one.
 */
#include "tools/room_server/wire_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

#include "build_settings.h"

namespace wire {

namespace {

const EVP_CIPHER* CipherFor(std::size_t keyLength) {
  if (keyLength == 16) return EVP_aes_128_cfb128();
  if (keyLength == 24) return EVP_aes_192_cfb128();
  return EVP_aes_256_cfb128();
}

struct ContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

Cipher::Cipher() { UseDefaultKey(); }

Cipher::~Cipher() { OPENSSL_cleanse(key_, sizeof key_); }

void Cipher::UseDefaultKey() {
  static_assert(sizeof build_settings::kRoomKey == sizeof key_);
  std::memcpy(key_, build_settings::kRoomKey, sizeof key_);
  keyLength_ = sizeof key_;
}

bool Cipher::SetKey(const std::vector<std::uint8_t>& key) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) return false;
  // A shorter key leaves old bytes in the tail of key_; keyLength_ makes CipherFor pick a cipher
  // that doesn't read them.
  std::memcpy(key_, key.data(), key.size());
  keyLength_ = key.size();
  return true;
}

// CFB output is as long as its input, so one update finishes the job without padding or a final
// call. An empty payload succeeds untouched.
bool Cipher::Run(std::vector<std::uint8_t>& payload, bool encrypt) const {
  if (payload.empty()) return true;
  std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  // Payloads are at most 65535 bytes, well within EVP's int lengths.
  return ctx != nullptr &&
         EVP_CipherInit_ex(ctx.get(), CipherFor(keyLength_), nullptr, key_, build_settings::kRoomIv,
                           encrypt ? 1 : 0) == 1 &&
         EVP_CipherUpdate(ctx.get(), payload.data(), &written, payload.data(), static_cast<int>(payload.size())) == 1 &&
         written == static_cast<int>(payload.size());
}

}  // namespace wire

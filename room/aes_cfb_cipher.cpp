/*
 * Runs AES-CFB over a buffer with whichever session key is current, the build's own or one given
 * to SetKey. Encrypt and Decrypt differ only in the flag they pass to Run, which copies the key
 * under the lock and does the cipher work on that copy. A call that starts mid-block finishes that
 * block by hand, and OpenSSL takes the rest from a block boundary.
 */
#include "room/aes_cfb_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "build_settings.h"
#include "engine/log_limiter.h"
#include "engine/runtime.h"

namespace {

// The default case stands for 32: the key setters store no length but 16, 24 or 32.
const EVP_CIPHER* CipherFor(std::uint16_t keyLength) {
  switch (keyLength) {
    case 16: return EVP_aes_128_cfb128();
    case 24: return EVP_aes_192_cfb128();
    default: return EVP_aes_256_cfb128();
  }
}

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// EVP lengths are ints; CFB carries its state from one update to the next.
constexpr std::uint32_t kChunk = 1u << 30;

// The server chooses its keys, as many as it likes.
constinit LogLimiter g_refusedKeys("session keys refused");

}  // namespace

AesCfbCipher::AesCfbCipher() { Reset(); }

AesCfbCipher::~AesCfbCipher() { OPENSSL_cleanse(key_, sizeof key_); }

void AesCfbCipher::Reset() { UseDefaultKey(); }

bool AesCfbCipher::UseDefaultKey() {
  static_assert(sizeof build_settings::kRoomKey == sizeof key_);
  std::lock_guard<std::mutex> guard(lock_);
  std::memcpy(key_, build_settings::kRoomKey, sizeof key_);
  keyLength_ = 32;
  return true;
}

bool AesCfbCipher::SetKey(const std::uint8_t* key, std::uint16_t length) {
  if (key == nullptr || (length != 16 && length != 24 && length != 32)) {
    g_refusedKeys.Log("Session key of %u bytes refused, the previous key stays", static_cast<unsigned>(length));
    return false;
  }
  std::lock_guard<std::mutex> guard(lock_);
  // A shorter key leaves the old tail in key_. After a 16-byte key, bytes 16 to 31 are stale, but
  // keyLength_ selects AES-128, which reads only the first 16.
  std::memcpy(key_, key, length);
  keyLength_ = length;
  return true;
}

std::uint16_t AesCfbCipher::KeyLength() const {
  std::lock_guard<std::mutex> guard(lock_);
  return keyLength_;
}

bool AesCfbCipher::Encrypt(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, const std::uint8_t iv[16],
                           std::int32_t num) {
  return Run(in, out, length, iv, num, true);
}

bool AesCfbCipher::Decrypt(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, const std::uint8_t iv[16],
                           std::int32_t num) {
  return Run(in, out, length, iv, num, false);
}

// Mid-block the vector's bytes from the start position on are the key stream, each replaced by
// its cipher byte as it is used. Done here because OpenSSL 3.0 patch releases disagree on what
// a start position given to EVP means. Returns how many bytes it took.
std::uint32_t AesCfbCipher::RunPartialBlock(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length,
                                            std::uint8_t vector[16], std::uint32_t start, bool encrypt) {
  std::uint32_t taken = 0;
  // With start 5 and length 20 this takes 11 bytes (positions 5 to 15), leaving 9 for the caller;
  // with length 4 it takes all 4. Start 0 takes none.
  for (std::uint32_t i = start; start != 0 && i < 16 && taken < length; ++i, ++taken) {
    // Read before out is written, since both may be the same buffer and decryption still needs the
    // cipher byte for the vector.
    std::uint8_t inByte = in[taken];
    out[taken] = static_cast<std::uint8_t>(vector[i] ^ inByte);
    vector[i] = encrypt ? out[taken] : inByte;
  }
  return taken;
}

bool AesCfbCipher::Run(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, const std::uint8_t iv[16],
                       std::int32_t num, bool encrypt) {
  if (length == 0) return true;
  std::uint8_t key[32];
  std::uint16_t keyLength;
  {
    // Key and length are copied together, so a SetKey on another thread cannot pair one key with
    // the other's length.
    std::lock_guard<std::mutex> guard(lock_);
    std::memcpy(key, key_, sizeof key);
    keyLength = keyLength_;
  }
  std::uint8_t vector[16];
  std::memcpy(vector, iv, sizeof vector);
  // The cast keeps the remainder within 0 to 15: -1 becomes 15. Once the block is complete, the
  // vector holds the feedback for the next one.
  std::uint32_t taken = RunPartialBlock(in, out, length, vector, static_cast<std::uint32_t>(num) % 16, encrypt);
  in += taken;
  out += taken;
  length -= taken;

  bool ok = true;
  if (length > 0) {
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> ctx(EVP_CIPHER_CTX_new());
    ok = ctx != nullptr &&
         EVP_CipherInit_ex(ctx.get(), CipherFor(keyLength), nullptr, key, vector, encrypt ? 1 : 0) == 1;
    while (ok && length > 0) {
      std::uint32_t step = std::min(length, kChunk);
      int written = 0;
      // CFB gives one output byte per input byte, so a short count is a failure and no final call
      // is needed.
      ok = EVP_CipherUpdate(ctx.get(), out, &written, in, static_cast<int>(step)) == 1 &&
           written == static_cast<int>(step);
      in += step;
      out += step;
      length -= step;
    }
  }
  // Failures reach this point too, so the copies are wiped either way; out may then be partly
  // written.
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(vector, sizeof vector);
  if (!ok) EngineLog(LOG_INFO, "Packet cipher failed");
  return ok;
}

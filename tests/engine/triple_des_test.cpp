// The engine's DES is pinned against an independent standard DES (libcrypto), never against
// itself: its decryption does not undo its encryption.
//
// How the oracle maps. Standard DES numbers the bits of each byte from the most significant
// end, this routine from the least significant end, so the oracle reverses the bits of every
// key and block byte on the way in and out. A standard pass is FP . X . F . IP, where F is the
// sixteen rounds and X exchanges the halves; this routine's pass is FP . F . IP, which equals
// (FP . X . IP) . standard. FP . X . IP moves the bit that IP put at position p of one half to
// position p of the other; IP fills the left half with bits 2, 4, 6, 8 of every byte and the
// right half with bits 1, 3, 5, 7 in the same order (standard numbering), so FP . X . IP
// exchanges bits 1-2, 3-4, 5-6 and 7-8 within every byte. That pair swap commutes with the bit
// reversal. Hence one pass = SwapPairs (Reverse (standard DES (Reverse (block), Reverse (key)))),
// in either direction, and triple DES composes three such passes.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/des.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint8_t ReverseBits(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

std::uint8_t SwapPairs(std::uint8_t b) { return static_cast<std::uint8_t>(((b & 0xAA) >> 1) | ((b & 0x55) << 1)); }

void OraclePass(std::uint8_t* block, const std::uint8_t* key, bool decrypt) {
  DES_cblock k;
  DES_cblock in;
  DES_cblock out;
  for (int i = 0; i < 8; ++i) {
    k[i] = ReverseBits(key[i]);
    in[i] = ReverseBits(block[i]);
  }
  DES_key_schedule schedule;
  DES_set_key_unchecked(&k, &schedule);
  DES_ecb_encrypt(&in, &out, &schedule, decrypt ? DES_DECRYPT : DES_ENCRYPT);
  for (int i = 0; i < 8; ++i) block[i] = SwapPairs(ReverseBits(out[i]));
}

Bytes Oracle(const Bytes& data, const Bytes& key, bool decrypt) {
  std::uint8_t k[16] = {};
  if (!key.empty()) std::memcpy(k, key.data(), key.size() < 16 ? key.size() : 16);
  Bytes out = data;
  out.resize((data.size() + 7) / 8 * 8, 0);
  for (std::size_t offset = 0; offset < out.size(); offset += 8) {
    std::uint8_t* block = out.data() + offset;
    OraclePass(block, k, decrypt);
    if (key.size() > 8) {
      OraclePass(block, k + 8, !decrypt);
      OraclePass(block, k, decrypt);
    }
  }
  return out;
}

Bytes Crypt(const Bytes& data, const Bytes& key, bool decrypt) {
  Bytes out((data.size() + 7) / 8 * 8, 0xEE);
  static const std::uint8_t kNoKey = 0;  // an empty key still needs a pointer
  const std::uint8_t* k = key.empty() ? &kNoKey : key.data();
  EXPECT_TRUE(TripleDesCrypt(out.data(), data.data(), static_cast<std::uint32_t>(data.size()), k,
                             static_cast<int>(key.size()), decrypt ? 1 : 0));
  return out;
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Counting(std::size_t n, std::uint8_t step) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * step + 0x11);
  return b;
}

struct OracleCase {
  const char* name;
  Bytes key;
  Bytes data;
};

TEST(TripleDesCrypt, MatchesTheMappedStandardDesInBothDirections) {
  const OracleCase cases[] = {
      {"single DES, 8-byte key", FromText("8bytekey"), Counting(8, 1)},
      {"single DES, short key padded with zeros", FromText("abc"), Counting(24, 7)},
      {"single DES, empty key", Bytes{}, Counting(8, 3)},
      {"two-key triple DES", FromText("Q4mT8vR2xL6nB0pW"), Counting(32, 13)},
      {"two-key, 9-byte key: K2 is byte 8 and zeros", FromText("123456789"), Counting(16, 5)},
      {"two-key, a key over 16 bytes uses the first 16", FromText("0123456789abcdefIGNORED"), Counting(40, 9)},
      {"two-key, all-ones key and data", Bytes(16, 0xFF), Bytes(16, 0xFF)},
  };
  for (const OracleCase& c : cases) {
    for (bool decrypt : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (decrypt ? " / decrypt" : " / encrypt"));
      EXPECT_EQ(Crypt(c.data, c.key, decrypt), Oracle(c.data, c.key, decrypt));
    }
  }
}

// The worked example published with the standard (key 133457799BBCDFF1, plain text
// 0123456789ABCDEF, cipher text 85E813540F0AB405), carried through the mapping by hand:
// bytes bit-reversed, the result's bit pairs swapped. It pins the mapping itself.
TEST(TripleDesCrypt, PublishedExampleThroughTheBitMapping) {
  const Bytes key = {0xC8, 0x2C, 0xEA, 0x9E, 0xD9, 0x3D, 0xFB, 0x8F};
  const Bytes plain = {0x80, 0xC4, 0xA2, 0xE6, 0x91, 0xD5, 0xB3, 0xF7};
  const Bytes cipher = {0x52, 0x2B, 0xC4, 0x15, 0xF0, 0xA0, 0x1E, 0x50};
  EXPECT_EQ(Crypt(plain, key, false), cipher);
  EXPECT_EQ(Oracle(plain, key, false), cipher);
}

TEST(TripleDesCrypt, DiffersFromStandardDes) {
  const Bytes key = FromText("8bytekey");
  const Bytes data = Counting(8, 1);
  DES_cblock k;
  DES_cblock in;
  DES_cblock out;
  std::memcpy(k, key.data(), 8);
  std::memcpy(in, data.data(), 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&k, &schedule);
  DES_ecb_encrypt(&in, &out, &schedule, DES_ENCRYPT);
  EXPECT_NE(Crypt(data, key, false), Bytes(out, out + 8));
}

TEST(TripleDesCrypt, LengthNineReadsNineBytesAndWritesSixteen) {
  const Bytes key = FromText("Q4mT8vR2xL6nB0pW");
  // Exactly nine bytes on the heap, so a read past them is caught by the sanitizer build.
  auto in = std::make_unique<std::uint8_t[]>(9);
  for (int i = 0; i < 9; ++i) in[i] = static_cast<std::uint8_t>(0xA0 + i);
  std::uint8_t out[20];
  std::memset(out, 0xCC, sizeof out);

  ASSERT_TRUE(TripleDesCrypt(out, in.get(), 9, key.data(), 16, 1));

  Bytes padded(in.get(), in.get() + 9);
  padded.resize(16, 0);
  EXPECT_EQ(Bytes(out, out + 16), Oracle(padded, key, true));
  EXPECT_EQ(Bytes(out + 16, out + 20), Bytes(4, 0xCC));
}

TEST(TripleDesCrypt, WorksInPlace) {
  const Bytes key = FromText("0123456789abcdef");
  Bytes data = Counting(24, 11);
  const Bytes expected = Oracle(data, key, false);
  ASSERT_TRUE(TripleDesCrypt(data.data(), data.data(), 24, key.data(), 16, 0));
  EXPECT_EQ(data, expected);
}

TEST(TripleDesCrypt, RefusesBadArgumentsWithoutWriting) {
  std::uint8_t key[16] = {1, 2, 3};
  std::uint8_t in[16] = {};
  std::uint8_t out[16];
  std::memset(out, 0xCC, sizeof out);
  struct Case {
    const char* name;
    std::uint8_t* out;
    const std::uint8_t* in;
    std::uint32_t length;
    const std::uint8_t* key;
    int keyLength;
  } cases[] = {
      {"length 0", out, in, 0, key, 16},
      {"length that wraps to 0 when raised to whole blocks", out, in, 0xFFFFFFFFu, key, 16},
      {"null output", nullptr, in, 8, key, 16},
      {"null input", out, nullptr, 8, key, 16},
      {"null key", out, in, 8, nullptr, 16},
      {"negative key length", out, in, 8, key, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(TripleDesCrypt(c.out, c.in, c.length, c.key, c.keyLength, 0));
    EXPECT_EQ(Bytes(out, out + 16), Bytes(16, 0xCC));
  }
}

}  // namespace

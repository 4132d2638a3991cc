/*
 * Checks AesCfbCipher against published AES CFB128 vectors and against properties that follow from
 * the mode. SetKey chooses the key, and a new cipher starts with a default one; Encrypt and
 * Decrypt then take input, output, length, vector and start position. Nothing carries over from
 * one call to the next except the key, so each call depends on its arguments alone. Tests without
 * a published answer build the expected bytes from the vector, the plain text and a call that
 * starts at position 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "room/aes_cfb_cipher.h"

namespace {

// Two digits make one byte, so "2b7e" gives 0x2b and 0x7e. A single digit left at the end is
// dropped, and text that is not hexadecimal makes std::stoul throw.
std::vector<std::uint8_t> Hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// NIST SP 800-38A, F.3.13 to F.3.18 (CFB128).
const char kIv[] = "000102030405060708090a0b0c0d0e0f";
// 64 bytes, which is four cipher blocks of 16.
const char kPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

struct Vector {
  const char* key;
  const char* cipher;
};

// The keys have 16, 24 and 32 bytes in this order. Tests below pick an entry by index and pass its
// key length as a number, so reordering the table breaks them.
const Vector kVectors[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c",
     "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
     "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
    {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a"
     "2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
     "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471"},
};

// Uses EXPECT_TRUE because a fatal gtest assertion cannot stand in a function that returns a
// value.
std::vector<std::uint8_t> Encrypt(AesCfbCipher& cipher, const std::vector<std::uint8_t>& plain,
                                  const std::vector<std::uint8_t>& iv) {
  std::vector<std::uint8_t> out(plain.size());
  EXPECT_TRUE(cipher.Encrypt(plain.data(), out.data(), static_cast<std::uint32_t>(plain.size()), iv.data(), 0));
  return out;
}

TEST(AesCfbCipherTest, MatchesTheNistCfb128VectorsBothWaysAndInPlace) {
  const auto iv = Hex(kIv);
  const auto plain = Hex(kPlain);
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.key);
    const auto key = Hex(v.key);
    const auto expected = Hex(v.cipher);
    AesCfbCipher cipher;
    ASSERT_TRUE(cipher.SetKey(key.data(), static_cast<std::uint16_t>(key.size())));
    EXPECT_EQ(cipher.KeyLength(), key.size());
    EXPECT_EQ(Encrypt(cipher, plain, iv), expected);

    std::vector<std::uint8_t> buffer = expected;
    // Input and output are the same buffer. Decryption needs each cipher block again to make the
    // next key stream, so the cipher must hold on to it before the plain text overwrites it.
    ASSERT_TRUE(cipher.Decrypt(buffer.data(), buffer.data(), static_cast<std::uint32_t>(buffer.size()), iv.data(), 0));
    EXPECT_EQ(buffer, plain);
    EXPECT_EQ(iv, Hex(kIv)) << "the caller's vector never changes";
  }
}

TEST(AesCfbCipherTest, EveryPacketRestartsTheKeyStream) {
  const auto iv = Hex(kIv);
  const auto key = Hex(kVectors[0].key);
  const auto plain = Hex(kPlain);
  AesCfbCipher cipher;
  cipher.SetKey(key.data(), 16);
  std::vector<std::uint8_t> first = Encrypt(cipher, plain, iv);
  EXPECT_EQ(Encrypt(cipher, plain, iv), first);
  // A packet of 20 bytes then one of 44 bytes: the second starts over, it does not continue.
  std::vector<std::uint8_t> head(plain.begin(), plain.begin() + 20);
  std::vector<std::uint8_t> tail(plain.begin() + 20, plain.end());
  // 20 bytes are one full block and 4 bytes of the next. CFB output never depends on later input,
  // so they equal the start of the long result.
  EXPECT_EQ(Encrypt(cipher, head, iv), std::vector<std::uint8_t>(first.begin(), first.begin() + 20));
  std::vector<std::uint8_t> fresh = Encrypt(cipher, tail, iv);
  // The first block of key stream comes from the key and the vector alone, so it is the same for
  // different plain texts. From byte 16 on it depends on the cipher bytes before it and may
  // differ.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(fresh[i] ^ tail[i], first[i] ^ plain[i]) << "key stream byte " << i;
}

TEST(AesCfbCipherTest, RoundTripsAnyLengthUnderTheDefaultKey) {
  const auto iv = Hex(kIv);
  AesCfbCipher cipher;
  EXPECT_EQ(cipher.KeyLength(), 32);
  // Lengths 0 to 70 cover the empty packet, whole blocks and partial last blocks on both sides of
  // 16, 32, 48 and 64.
  for (std::uint32_t n = 0; n <= 70; ++n) {
    std::vector<std::uint8_t> plain(n);
    for (std::uint32_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + n);
    std::vector<std::uint8_t> buffer = plain;
    cipher.Encrypt(buffer.data(), buffer.data(), n, iv.data(), 0);
    // A very short packet could come out unchanged by chance, when its few key stream bytes are
    // zero.
    if (n >= 4) {
      EXPECT_NE(buffer, plain) << n;
    }
    cipher.Decrypt(buffer.data(), buffer.data(), n, iv.data(), 0);
    EXPECT_EQ(buffer, plain) << n;
  }
}

TEST(AesCfbCipherTest, RefusedKeyLeavesTheLastAcceptedAndDefaultComesBack) {
  const auto iv = Hex(kIv);
  const auto plain = Hex(kPlain);
  AesCfbCipher cipher;
  const std::vector<std::uint8_t> underDefault = Encrypt(cipher, plain, iv);

  // None of the lengths 20, 0 and 33 is an AES key size. The array has 20 bytes, so 33 must be
  // turned down before the key is read.
  const std::uint8_t twenty[20] = {1, 2, 3};
  EXPECT_FALSE(cipher.SetKey(twenty, 20));
  EXPECT_FALSE(cipher.SetKey(twenty, 0));
  EXPECT_FALSE(cipher.SetKey(twenty, 33));
  EXPECT_EQ(Encrypt(cipher, plain, iv), underDefault);

  const auto key192 = Hex(kVectors[1].key);
  ASSERT_TRUE(cipher.SetKey(key192.data(), 24));
  // The refused key must leave the 192-bit one in use, not fall back to the default.
  EXPECT_FALSE(cipher.SetKey(twenty, 20));
  EXPECT_EQ(Encrypt(cipher, plain, iv), Hex(kVectors[1].cipher));

  EXPECT_TRUE(cipher.UseDefaultKey());
  EXPECT_EQ(cipher.KeyLength(), 32);
  EXPECT_EQ(Encrypt(cipher, plain, iv), underDefault);
  cipher.SetKey(key192.data(), 24);
  // Reset gives up the set key as well and returns to the default.
  cipher.Reset();
  EXPECT_EQ(Encrypt(cipher, plain, iv), underDefault);
}

TEST(AesCfbCipherTest, StartPositionIsTakenWithinOneBlock) {
  const auto iv = Hex(kIv);
  const auto plain = Hex(kPlain);
  AesCfbCipher cipher;
  std::vector<std::uint8_t> atZero(plain.size()), at16(plain.size()), at3(plain.size());
  cipher.Encrypt(plain.data(), atZero.data(), 64, iv.data(), 0);
  // 16 is taken modulo the block size and so equals position 0.
  cipher.Encrypt(plain.data(), at16.data(), 64, iv.data(), 16);
  cipher.Encrypt(plain.data(), at3.data(), 64, iv.data(), 3);
  EXPECT_EQ(at16, atZero);
  EXPECT_NE(at3, atZero);
  // Mid-block, the vector's own bytes are the key stream: iv[3] ^ plain[0].
  EXPECT_EQ(at3[0], iv[3] ^ plain[0]);
}

// From a start position n the vector's bytes n..15 are the first key stream; the next block's
// key stream enciphers the vector with those bytes replaced by the cipher bytes, which is a
// fresh start from that vector.
TEST(AesCfbCipherTest, AStartPositionFeedsTheCipherBytesIntoTheNextBlock) {
  const auto iv = Hex(kIv);
  const auto plain = Hex(kPlain);
  // 16 + 5 has to behave as 5; 1 and 15 are the smallest and largest positions inside a block.
  for (std::uint32_t start : {1u, 3u, 15u, 16u + 5u}) {
    SCOPED_TRACE(start);
    const std::uint32_t n = start % 16;
    AesCfbCipher cipher;
    std::vector<std::uint8_t> out(plain.size());
    ASSERT_TRUE(cipher.Encrypt(plain.data(), out.data(), 64, iv.data(), static_cast<std::int32_t>(start)));

    // For start 3, 13 bytes are enciphered with iv[3] to iv[15]. The next vector is iv[0] to iv[2]
    // followed by those 13 cipher bytes, and the other 51 bytes are enciphered from position 0.
    const std::uint32_t first = 16 - n;
    std::vector<std::uint8_t> expected(plain.size());
    for (std::uint32_t i = 0; i < first; ++i) expected[i] = iv[n + i] ^ plain[i];
    std::vector<std::uint8_t> next(iv.begin(), iv.begin() + n);
    next.insert(next.end(), expected.begin(), expected.begin() + first);
    ASSERT_TRUE(cipher.Encrypt(plain.data() + first, expected.data() + first, 64 - first, next.data(), 0));
    EXPECT_EQ(out, expected);

    std::vector<std::uint8_t> back(plain.size());
    // Decryption needs the same start position, or its key stream would be out of step.
    ASSERT_TRUE(cipher.Decrypt(out.data(), back.data(), 64, iv.data(), static_cast<std::int32_t>(start)));
    EXPECT_EQ(back, plain);
  }
}

TEST(AesCfbCipherTest, AStartPositionWithFewerBytesThanTheBlockLeaves) {
  const auto iv = Hex(kIv);
  const auto plain = Hex(kPlain);
  AesCfbCipher cipher;
  std::uint8_t out[4] = {};
  // Six vector bytes are left from position 10 and four are used, so the output does not depend on
  // the key at all.
  ASSERT_TRUE(cipher.Encrypt(plain.data(), out, 4, iv.data(), 10));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], iv[10 + i] ^ plain[i]) << i;
}

TEST(AesCfbCipherTest, ZeroLengthTouchesNothing) {
  const auto iv = Hex(kIv);
  AesCfbCipher cipher;
  std::uint8_t byte = 0x42;
  EXPECT_TRUE(cipher.Encrypt(&byte, &byte, 0, iv.data(), 0));
  EXPECT_EQ(byte, 0x42);
}

}  // namespace

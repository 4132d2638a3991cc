// DES and two-key triple DES in ECB mode, in this engine's own bit order: bit i of a block or
// key is bit i % 8 of byte i / 8 counted from the least significant end, and the final
// permutation takes the halves as the last round leaves them (no exchange). The tables are the
// standard ones; the output differs from a standard DES and decryption does not undo
// encryption. Data enciphered for this routine is made with its inverse (see startup_notice.cpp).
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/runtime.h"

namespace {

constexpr int kBlockSize = 8;
constexpr int kRounds = 16;

// Positions are 1-based bit numbers, as in the standard's tables.
constexpr std::uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22, 14, 6,
    64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr std::uint8_t kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31, 38, 6, 46, 14, 54, 22, 62, 30,
    37, 5, 45, 13, 53, 21, 61, 29, 36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

constexpr std::uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                         12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                         22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr std::uint8_t kPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                           2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr std::uint8_t kChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                       10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                       63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                       14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::uint8_t kChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                       26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                       51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::uint8_t kShifts[kRounds] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr std::uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7, 0, 15, 7,  4,  14, 2,  13, 1,  10, 6, 12, 11,
     9,  5,  3,  8, 4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9, 7, 3, 10, 5,  0,  15, 12, 8,  2,  4,  9, 1,  7,
     5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7, 15, 2,  8,  14, 12, 0,
     1,  10, 6,  9,  11, 5,  0,  14, 7,  11, 10, 4,  13, 1, 5,  8,  12, 6,  9, 3,  2,  15, 13, 8,  10, 1,
     3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7,  8, 15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0, 11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2, 12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2, 15, 8,  6,  1, 4,  11, 13, 12, 3, 7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8, 1,  4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// One bit per entry, index 0 holding the standard's bit 1.
using Bits64 = std::array<std::uint8_t, 64>;
using RoundKey = std::array<std::uint8_t, 48>;
using Schedule = std::array<RoundKey, kRounds>;

Bits64 Unpack(const std::uint8_t* bytes) {
  Bits64 bits{};
  for (int i = 0; i < 64; ++i) bits[i] = (bytes[i / 8] >> (i % 8)) & 1;
  return bits;
}

void Pack(const Bits64& bits, std::uint8_t* bytes) {
  std::memset(bytes, 0, kBlockSize);
  for (int i = 0; i < 64; ++i) bytes[i / 8] |= static_cast<std::uint8_t>(bits[i] << (i % 8));
}

Schedule MakeSchedule(const std::uint8_t* key) {
  Bits64 keyBits = Unpack(key);
  std::array<std::uint8_t, 56> cd{};
  for (int i = 0; i < 56; ++i) cd[i] = keyBits[kChoice1[i] - 1];

  Schedule schedule{};
  for (int round = 0; round < kRounds; ++round) {
    for (int shift = 0; shift < kShifts[round]; ++shift) {
      std::uint8_t c0 = cd[0];
      std::uint8_t d0 = cd[28];
      for (int i = 0; i < 27; ++i) {
        cd[i] = cd[i + 1];
        cd[28 + i] = cd[29 + i];
      }
      cd[27] = c0;
      cd[55] = d0;
    }
    for (int i = 0; i < 48; ++i) schedule[round][i] = cd[kChoice2[i] - 1];
  }
  return schedule;
}

// The cipher function f (R, K): expansion, key mix, S-boxes, permutation P.
std::array<std::uint8_t, 32> Cipher(const std::uint8_t* right, const RoundKey& key) {
  std::array<std::uint8_t, 48> mixed{};
  for (int i = 0; i < 48; ++i) mixed[i] = right[kExpansion[i] - 1] ^ key[i];

  std::array<std::uint8_t, 32> substituted{};
  for (int box = 0; box < 8; ++box) {
    const std::uint8_t* b = &mixed[box * 6];
    int row = (b[0] << 1) | b[5];
    int column = (b[1] << 3) | (b[2] << 2) | (b[3] << 1) | b[4];
    std::uint8_t value = kSBoxes[box][row * 16 + column];
    for (int i = 0; i < 4; ++i) substituted[box * 4 + i] = (value >> (3 - i)) & 1;
  }

  std::array<std::uint8_t, 32> out{};
  for (int i = 0; i < 32; ++i) out[i] = substituted[kPermutation[i] - 1];
  return out;
}

void DesPass(std::uint8_t* block, const Schedule& schedule, bool decrypt) {
  Bits64 input = Unpack(block);
  Bits64 lr{};  // left half in [0, 32), right half in [32, 64)
  for (int i = 0; i < 64; ++i) lr[i] = input[kInitialPermutation[i] - 1];

  for (int round = 0; round < kRounds; ++round) {
    const RoundKey& key = schedule[decrypt ? kRounds - 1 - round : round];
    std::array<std::uint8_t, 32> f = Cipher(&lr[32], key);
    for (int i = 0; i < 32; ++i) {
      std::uint8_t newRight = lr[i] ^ f[i];
      lr[i] = lr[32 + i];
      lr[32 + i] = newRight;
    }
  }

  // The halves stay as the last round leaves them.
  Bits64 output{};
  for (int i = 0; i < 64; ++i) output[i] = lr[kFinalPermutation[i] - 1];
  Pack(output, block);
}

}  // namespace

bool TripleDesCrypt(std::uint8_t* out, const std::uint8_t* in, std::uint32_t length, const std::uint8_t* key,
                    int keyLength, int decrypt) {
  if (out == nullptr || in == nullptr || key == nullptr || keyLength < 0) return false;
  // Raised to whole blocks in 32 bits, as the caller's buffers are sized; near 2^32 this
  // wraps to 0 and is refused with the empty input.
  std::uint32_t rounded = (length + (kBlockSize - 1)) & ~static_cast<std::uint32_t>(kBlockSize - 1);
  if (rounded == 0) return false;

  std::uint8_t keyBytes[16] = {};
  std::memcpy(keyBytes, key, keyLength < 16 ? static_cast<std::size_t>(keyLength) : 16);
  const Schedule k1 = MakeSchedule(keyBytes);
  const bool triple = keyLength > 8;
  const Schedule k2 = triple ? MakeSchedule(keyBytes + 8) : Schedule{};
  const bool backward = decrypt != 0;

  for (std::uint32_t offset = 0; offset < rounded; offset += kBlockSize) {
    // The last block is read only as far as the input goes, the rest taken as zeros.
    std::uint8_t block[kBlockSize] = {};
    std::uint32_t available = length - offset < kBlockSize ? length - offset : kBlockSize;
    std::memcpy(block, in + offset, available);
    DesPass(block, k1, backward);
    if (triple) {
      DesPass(block, k2, !backward);
      DesPass(block, k1, backward);
    }
    std::memcpy(out + offset, block, kBlockSize);
  }
  return true;
}

// Splitting an amount into the sixteen chip denominations.
#include "game/chip_breakdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

namespace {

using Counts = std::array<std::uint32_t, kChipDenomCount>;

Counts Breakdown(std::uint32_t amount) {
  Counts counts;
  counts.fill(0xDEADBEEFu);  // every entry must be written, zeros included
  ChipBreakdown(amount, counts.data());
  return counts;
}

std::uint64_t Sum(const Counts& counts) {
  std::uint64_t sum = 0;
  for (int i = 0; i < kChipDenomCount; ++i) sum += static_cast<std::uint64_t>(counts[i]) * CHIP_DENOMS[i];
  return sum;
}

TEST(ChipBreakdown, DenominationsAreOneAndFiveInEveryPowerOfTen) {
  EXPECT_THAT(CHIP_DENOMS, ::testing::ElementsAre(1u, 5u, 10u, 50u, 100u, 500u, 1000u, 5000u, 10000u, 50000u, 100000u,
                                                  500000u, 1000000u, 5000000u, 10000000u, 50000000u));
}

TEST(ChipBreakdown, SplitsGreedilyFromTheLargestChip) {
  struct Case {
    std::uint32_t amount;
    Counts want;  // by denomination index
  } cases[] = {
      {0, {}},
      {1, {1}},
      {4, {4}},
      {5, {0, 1}},
      {9, {4, 1}},
      {10, {0, 0, 1}},
      {1234, {4, 0, 3, 0, 2, 0, 1}},
      {49999999, {4, 1, 4, 1, 4, 1, 4, 1, 4, 1, 4, 1, 4, 1, 4, 0}},
      {50000000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {99999999, {4, 1, 4, 1, 4, 1, 4, 1, 4, 1, 4, 1, 4, 1, 4, 1}},
      // 85 of the largest chip, then 44967295 in 26 smaller ones.
      {std::numeric_limits<std::uint32_t>::max(), {0, 1, 4, 1, 2, 0, 2, 1, 1, 1, 4, 1, 4, 0, 4, 85}},
  };
  for (const Case& c : cases) {
    Counts got = Breakdown(c.amount);
    EXPECT_EQ(got, c.want) << c.amount;
    EXPECT_EQ(Sum(got), c.amount) << c.amount;
  }
  Counts most = Breakdown(std::numeric_limits<std::uint32_t>::max());
  std::uint32_t smaller = 0;
  for (int i = 0; i < kChipDenomCount - 1; ++i) smaller += most[i];
  EXPECT_EQ(smaller, 26u);
}

TEST(ChipBreakdown, EachDenominationAloneIsOneChip) {
  for (int i = 0; i < kChipDenomCount; ++i) {
    Counts want{};
    want[i] = 1;
    EXPECT_EQ(Breakdown(CHIP_DENOMS[i]), want) << i;
  }
}

// Greedy means no denomination could be traded up: below the top one, fewer chips of index i
// than make one chip of index i + 1.
TEST(ChipBreakdown, EveryAmountIsCoveredExactlyWithoutTradableChips) {
  for (std::uint64_t amount = 0; amount <= std::numeric_limits<std::uint32_t>::max(); amount = amount * 3 + 7) {
    Counts got = Breakdown(static_cast<std::uint32_t>(amount));
    EXPECT_EQ(Sum(got), amount);
    for (int i = 0; i < kChipDenomCount - 1; ++i) {
      EXPECT_LT(static_cast<std::uint64_t>(got[i]) * CHIP_DENOMS[i], CHIP_DENOMS[i + 1]) << amount << " index " << i;
    }
  }
}

}  // namespace

/*
 * Splits greedily from the largest denomination down; the final 1 leaves no remainder.
 */
#include "game/chip_breakdown.h"

void ChipBreakdown(std::uint32_t amount, std::uint32_t counts[kChipDenomCount]) {
  for (int i = kChipDenomCount - 1; i >= 0; --i) {
    counts[i] = amount / CHIP_DENOMS[i];
    amount %= CHIP_DENOMS[i];
  }
}

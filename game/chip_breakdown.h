// Amounts of money as chip sprites: the sixteen denominations and the split of an amount into
// them.
#pragma once
#include <cstdint>

inline constexpr int kChipDenomCount = 16;

// By denomination index; a chip sprite shows the frame of its index.
inline constexpr std::uint32_t CHIP_DENOMS[kChipDenomCount] = {
    1, 5, 10, 50, 100, 500, 1000, 5000, 10000, 50000, 100000, 500000, 1000000, 5000000, 10000000, 50000000,
};

// counts[i] := the chips of denomination i, the largest first; the amount is always covered
// exactly.
void ChipBreakdown(std::uint32_t amount, std::uint32_t counts[kChipDenomCount]);

// How many heap allocations the process has made: the bench program takes malloc's place and
// counts each call before handing it to the C library's own.
#pragma once
#include <cstdint>

namespace bench {

std::uint64_t AllocationCount();

}  // namespace bench

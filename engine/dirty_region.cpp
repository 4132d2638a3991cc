#include "engine/dirty_region.h"

#include <algorithm>
#include <cstdint>

namespace {

// Pixels a join may add beyond the two rectangles: copying that many costs less than one
// more copy to the window.
constexpr std::int64_t kJoinSlack = 1024;

std::int64_t Area(const RECT& r) { return std::int64_t{r.right - r.left} * (r.bottom - r.top); }

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

std::int64_t Overlap(const RECT& a, const RECT& b) {
  const RECT o{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return o.right > o.left && o.bottom > o.top ? Area(o) : 0;
}

// The pixels the union of a and b holds beyond the two.
std::int64_t JoinCost(const RECT& a, const RECT& b) { return Area(Union(a, b)) - Area(a) - Area(b) + Overlap(a, b); }

}  // namespace

void DirtyRegion::Add(const RECT& r) {
  bounds_ = count_ == 0 ? r : Union(bounds_, r);
  RECT part = r;
  while (true) {
    const auto cheap = std::find_if(parts_.begin(), parts_.begin() + count_,
                                    [&](const RECT& p) { return JoinCost(p, part) <= kJoinSlack; });
    std::size_t join = static_cast<std::size_t>(cheap - parts_.begin());
    if (join == count_) {
      if (count_ < kMaxParts) break;
      // Full: the part whose join adds the fewest pixels takes it in.
      join = static_cast<std::size_t>(
          std::min_element(parts_.begin(), parts_.begin() + count_,
                           [&](const RECT& a, const RECT& b) { return JoinCost(a, part) < JoinCost(b, part); }) -
          parts_.begin());
    }
    // The grown part may now meet others: it is placed again.
    part = Union(parts_[join], part);
    Remove(join);
  }
  parts_[count_++] = part;
}

void DirtyRegion::Set(const RECT& all) {
  if (all.right <= all.left || all.bottom <= all.top) {
    Clear();
    return;
  }
  bounds_ = all;
  parts_[0] = all;
  count_ = 1;
}

void DirtyRegion::Clear() {
  bounds_ = RECT{};
  count_ = 0;
}

void DirtyRegion::Remove(std::size_t index) {
  parts_[index] = parts_[count_ - 1];
  --count_;
}

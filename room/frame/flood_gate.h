// The flood gates of chat lines and emotes: an attempt closes its gate for the interval the
// server set, and the frame's update opens it again once the second count is past the
// reopening second. Second counts are 64-bit, so a long-running program never sees a wrap.
#pragma once
#include <algorithm>
#include <cstdint>

// An attempt at second now under interval (0 or less: no limit, the gate opens first).
// True when it may go ahead; the gate is then closed until now + interval. An attempt at a
// closed gate changes nothing.
constexpr bool PassFloodGate(std::uint32_t& ready, std::uint64_t& readySecond, std::int32_t interval,
                             std::uint64_t now) {
  if (interval <= 0) ready = 1;
  if (ready == 0) return false;
  // A negative interval would reach before second 0 early in a run.
  readySecond = static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(now) + interval));
  ready = 0;
  return true;
}

// The update's step: the gate opens once now is past its reopening second.
constexpr void ReopenFloodGate(std::uint32_t& ready, std::uint64_t readySecond, std::uint64_t now) {
  if (now > readySecond) ready = 1;
}

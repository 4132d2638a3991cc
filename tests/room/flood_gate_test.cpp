// The flood gates' arithmetic: closing on an attempt, reopening after the interval.
#include "room/frame/flood_gate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// One step: the update at second now (the gate may reopen), then, when attempt is set, an
// attempt at the same second under interval.
struct Step {
  std::uint64_t now;
  bool attempt;
  std::int32_t interval;
  bool passes;
};

struct GateCase {
  const char* name;
  std::vector<Step> steps;
};

class FloodGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(FloodGateTest, OpensAndClosesAsTheIntervalSays) {
  std::uint32_t ready = 1;
  std::uint64_t readySecond = 0;
  for (const Step& step : GetParam().steps) {
    ReopenFloodGate(ready, readySecond, step.now);
    if (!step.attempt) continue;
    EXPECT_EQ(PassFloodGate(ready, readySecond, step.interval, step.now), step.passes) << "second " << step.now;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FloodGateTest,
    ::testing::Values(
        // With 3 seconds: out at 100, refused at 102 and 103, out again at 104; the refused
        // attempts do not move the reopening second.
        GateCase{"three_seconds",
                 {{100, true, 3, true}, {102, true, 3, false}, {103, true, 3, false}, {104, true, 3, true}}},
        GateCase{"no_limit", {{5, true, 0, true}, {5, true, 0, true}, {5, true, -2, true}}},
        // A negative limit early in a run keeps the gate's second at 0.
        GateCase{"negative_limit_then_a_limit", {{1, true, -5, true}, {1, true, 2, true}, {4, true, 2, true}}},
        GateCase{"closed_until_the_update_after_the_second",
                 {{10, true, 1, true}, {11, true, 1, false}, {12, false, 1, false}, {12, true, 1, true}}},
        // Second counts far past 32 bits of milliseconds.
        GateCase{"late_in_a_long_run",
                 {{5000000000ull, true, 3, true}, {5000000002ull, true, 3, false}, {5000000004ull, true, 3, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

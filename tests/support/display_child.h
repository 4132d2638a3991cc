// Tests that need a real X display run as children of their test program: the parent starts a
// virtual X server and runs the program again with only the named disabled tests, on SDL's X11
// driver there (DISPLAY and SH_DISPLAY name the display).
#pragma once
#include <string>
#include <vector>

namespace test_support {

// Runs the disabled tests that filter names (a --gtest_filter) on a new virtual display of
// width x height, with env ("NAME=value") added, and checks that all of them passed.
void ExpectPassOnVirtualDisplay(const std::string& filter, int width, int height,
                                const std::vector<std::string>& env = {});

}  // namespace test_support

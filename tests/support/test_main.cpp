// The main of every test program: the environment the tests expect, unless the caller set it,
// so a test program behaves the same under ctest and when run by hand.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SH_HEADLESS", "1", 0);
  setenv("SH_PROGRAM_DIR", SH_TEST_PROGRAM_DIR, 0);
  setenv("SH_SOURCE_DIR", SH_TEST_SOURCE_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

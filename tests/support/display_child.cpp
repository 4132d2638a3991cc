#include "tests/support/display_child.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/virtual_display.h"

namespace test_support {

void ExpectPassOnVirtualDisplay(const std::string& filter, int width, int height,
                                const std::vector<std::string>& env) {
  VirtualDisplay display(width, height);
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  ChildOptions options;
  options.env = {display.Env(), "SH_DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"};
  options.env.insert(options.env.end(), env.begin(), env.end());
  options.timeoutMs = 120000;
  const ChildResult child =
      RunChild({self, "--gtest_also_run_disabled_tests", "--gtest_filter=" + filter}, options);
  EXPECT_TRUE(child.exited) << child.output;
  EXPECT_EQ(child.exitCode, 0) << child.output;
  // Every test the filter names ran, and at least one did.
  const std::size_t passed = child.output.find("[  PASSED  ] ");
  EXPECT_TRUE(passed != std::string::npos && child.output.compare(passed + 13, 1, "0") != 0) << child.output;
  EXPECT_EQ(child.output.find("[  FAILED  ]"), std::string::npos) << child.output;
}

}  // namespace test_support

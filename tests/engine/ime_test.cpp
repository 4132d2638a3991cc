/*
 * Checks how the engine places the input method's composition window, using fakes in place of the
 * platform's four functions. ImeLoad resolves them through the lookup installed by
 * SetImeProcLookup, and ImeSetCompositionPos then calls what was bound. The fakes append their
 * names to a shared list, so the tests can compare the order of calls. The fixture resets that
 * shared state and unloads afterwards, so that no fake stays bound for the next test.
 */
#include "engine/ime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ime.h"

namespace {

using namespace platform;

std::vector<std::string> g_calls;
HIMC g_context = nullptr;
POINT g_position{};
const char* g_missing = nullptr;

HIMC FakeGetContext(HWND) {
  g_calls.push_back("get");
  return g_context;
}
BOOL FakeRelease(HWND, HIMC) {
  g_calls.push_back("release");
  return 1;
}
BOOL FakeFont(HIMC, const LOGFONTA*) {
  g_calls.push_back("font");
  return 1;
}
BOOL FakeWindow(HIMC, const COMPOSITIONFORM* form) {
  g_calls.push_back("window");
  g_position = form->ptCurrentPos;
  return 1;
}

// The withheld name is tested first, so a test can make one function unavailable while the other
// three still resolve.
void* FakeLookup(const char* name) {
  if (g_missing != nullptr && std::strcmp(name, g_missing) == 0) return nullptr;
  if (std::strcmp(name, "ImmGetContext") == 0) return reinterpret_cast<void*>(FakeGetContext);
  if (std::strcmp(name, "ImmReleaseContext") == 0) return reinterpret_cast<void*>(FakeRelease);
  if (std::strcmp(name, "ImmSetCompositionFontA") == 0) return reinterpret_cast<void*>(FakeFont);
  if (std::strcmp(name, "ImmSetCompositionWindow") == 0) return reinterpret_cast<void*>(FakeWindow);
  return nullptr;
}

class ImeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_missing = nullptr;
    // Any non-null address will do as a context, since the fakes do not look inside it.
    g_context = reinterpret_cast<HIMC>(&g_calls);
    SetImeProcLookup(FakeLookup);
  }
  void TearDown() override {
    ImeUnload();
    SetImeProcLookup(nullptr);
  }
};

TEST_F(ImeTest, PlacesTheCompositionWindowWithTheFontAndReleasesTheContext) {
  ASSERT_EQ(ImeLoad(), 1);
  LOGFONTA font{};
  EXPECT_EQ(ImeSetCompositionPos(nullptr, 40, 17, &font), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"get", "font", "window", "release"}));
  EXPECT_EQ(g_position.x, 40);
  EXPECT_EQ(g_position.y, 17);

  g_calls.clear();
  EXPECT_EQ(ImeSetCompositionPos(nullptr, 1, 2, nullptr), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"get", "window", "release"}));
}

// With no context obtained there is nothing to release, so "get" must be the sole call.
TEST_F(ImeTest, AWindowWithoutContextAnswers1AndCallsNothingElse) {
  ASSERT_EQ(ImeLoad(), 1);
  g_context = nullptr;
  EXPECT_EQ(ImeSetCompositionPos(nullptr, 1, 2, nullptr), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"get"}));
}

// One missing function must leave the other three unused as well: the position call answers 0 and
// the call list stays empty.
TEST_F(ImeTest, BindsAllOrNone) {
  for (const char* missing : {"ImmGetContext", "ImmReleaseContext", "ImmSetCompositionFontA",
                              "ImmSetCompositionWindow"}) {
    g_missing = missing;
    EXPECT_EQ(ImeLoad(), 0) << missing;
    EXPECT_EQ(ImeSetCompositionPos(nullptr, 1, 2, nullptr), 0) << missing;
    EXPECT_TRUE(g_calls.empty()) << missing;
  }
  g_missing = nullptr;
  EXPECT_EQ(ImeLoad(), 1);
  EXPECT_EQ(ImeUnload(), 1);
  EXPECT_EQ(ImeSetCompositionPos(nullptr, 1, 2, nullptr), 0);
  EXPECT_TRUE(g_calls.empty());
}

// Runs without the fixture, so a null lookup brings the platform's own functions into play.
TEST(ImePlatform, TheBuiltInInputMethodBindsUnderTheOffscreenDriver) {
  // The platform offers the four functions whenever a video system is there.
  SetImeProcLookup(nullptr);
  EXPECT_EQ(ImeLoad(), 1);
  ImeUnload();
}

}  // namespace

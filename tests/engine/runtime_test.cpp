#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "engine/runtime.h"
#include "engine/runtime_state.h"
#include "tests/support/temp_dir.h"

namespace {

struct PathCase {
  const char* name;
  const char* base;
  const char* expected;
};

TEST(ResolvePath, ResolvesLeadingDotSegmentsAgainstTheBase) {
  const PathCase cases[] = {
      {"ZozIrur.dll", "C:\\Games\\Room\\", "C:\\Games\\Room\\ZozIrur.dll"},
      {"..\\..\\Shared.dll", "C:\\Games\\Room\\", "C:\\Shared.dll"},
      {"Data/minganci.txt", "C:\\Games\\Room\\", "C:\\Games\\Room\\Data\\minganci.txt"},
      {"./a/b", "C:\\P\\", "C:\\P\\a\\b"},
      {"..\\x", "C:\\P\\Q\\", "C:\\P\\x"},
      {"x", "C:\\P", "C:\\P\\x"},
      // More ".." than folders: the name stays inside the root of the drive.
      {"..\\..\\..\\x", "C:\\P\\", "C:\\x"},
      // A leading separator starts again from the root of the base's drive.
      {"\\x\\y", "C:\\P\\Q\\", "C:\\x\\y"},
      // Only leading segments are resolved.
      {"a\\..\\b", "C:\\P\\", "C:\\P\\a\\..\\b"},
      {"a\\.\\b", "C:\\P\\", "C:\\P\\a\\.\\b"},
      // A relative base whose last folder is ".." grows instead of shrinking.
      {"..\\x", "..\\", "..\\..\\x"},
      // A relative base runs out of folders into the folder above it.
      {"..\\..\\x", "a\\", "..\\x"},
      {"name", "", "name"},
      // Bases of this system.
      {"a/b", "/opt/p/", "/opt/p/a/b"},
      {"../x", "/opt/p/", "/opt/x"},
      {"./x", "/opt/p", "/opt/p/x"},
      {"../../../x", "/opt/p/", "/x"},
      // A name written with '\' makes '\' the separator of the whole result.
      {"Data\\minganci.txt", "/opt/p/", "\\opt\\p\\Data\\minganci.txt"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + c.base);
    char out[MAX_PATH];
    const char* result = ResolvePath(c.name, c.base, out);
    ASSERT_EQ(result, out);
    EXPECT_STREQ(result, c.expected);
  }
}

TEST(ResolvePath, AbsoluteNamesAreAnsweredAsTheSamePointer) {
  for (const char* name : {"D:\\x\\y.txt", "C:", "/etc/hosts", "/"}) {
    SCOPED_TRACE(name);
    char out[MAX_PATH];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(ResolvePath(name, "C:\\P\\", out), name);
    EXPECT_EQ(out[0], '#');
  }
}

TEST(ResolvePath, RefusesAResultLongerThan259Characters) {
  const std::string base = "C:\\" + std::string(250, 'b') + "\\";  // 254 characters
  char out[MAX_PATH];
  const char* fits = ResolvePath("12345", base.c_str(), out);  // 259
  ASSERT_NE(fits, nullptr);
  EXPECT_EQ(std::strlen(fits), 259u);

  std::memset(out, '#', sizeof out);
  EXPECT_EQ(ResolvePath("123456", base.c_str(), out), nullptr);  // 260
  EXPECT_EQ(out[0], '#');
}

class WorkPath : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = engine_state::g_programFolder;
    savedWork_ = GetWorkPath();
  }
  void TearDown() override {
    std::snprintf(engine_state::g_programFolder, MAX_PATH, "%s", savedFolder_.c_str());
    ASSERT_EQ(SetWorkPath(nullptr), 1);
    if (!savedWork_.empty()) SetWorkPath(savedWork_.c_str());
  }
  std::string savedFolder_;
  std::string savedWork_;
  test_support::TempDir dir_;
};

TEST_F(WorkPath, SetWorkPathForms) {
  std::snprintf(engine_state::g_programFolder, MAX_PATH, "%s", "/opt/program/");
  ASSERT_EQ(SetWorkPath(nullptr), 1);
  EXPECT_STREQ(GetWorkPath(), "/opt/program/");

  // Trailing separators of either kind collapse into one.
  ASSERT_EQ(SetWorkPath((dir_.path() + "/\\/").c_str()), 1);
  EXPECT_EQ(std::string(GetWorkPath()), dir_.path());

  ASSERT_EQ(SetWorkPath(""), 1);
  EXPECT_STREQ(GetWorkPath(), "");
}

TEST_F(WorkPath, SetWorkPathRefusalsLeaveTheWorkPathAlone) {
  dir_.Write("file.txt", "x");
  ASSERT_EQ(SetWorkPath(dir_.path().c_str()), 1);
  const std::string longName = "/" + std::string(300, 'd');
  for (std::string bad : {std::string("relative/folder"), dir_.path() + "missing", dir_.path() + "file.txt",
                          std::string("C:\\Windows"), longName}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SetWorkPath(bad.c_str()), 0);
    EXPECT_EQ(std::string(GetWorkPath()), dir_.path());
  }
}

TEST_F(WorkPath, MakePathUsesTheWorkPathAndOneSharedBuffer) {
  ASSERT_EQ(SetWorkPath(dir_.path().c_str()), 1);
  const char* first = MakePath("Data/minganci.txt");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first), dir_.path() + "Data/minganci.txt");

  // A drive-letter name comes back as the same pointer and the shared buffer keeps its text.
  const char* drive = "C:\\Games\\Room\\ZozIrur.dll";
  EXPECT_EQ(MakePath(drive), drive);
  EXPECT_EQ(std::string(first), dir_.path() + "Data/minganci.txt");

  char out[MAX_PATH];
  const char* second = MakePath("./x", out);
  EXPECT_EQ(second, first);  // the shared buffer again
  EXPECT_EQ(std::string(out), dir_.path() + "x");

  EXPECT_EQ(MakePath(std::string(300, 'n').c_str(), out), nullptr);
  EXPECT_EQ(std::string(out), dir_.path() + "x");
}

// Seeds that make the next state 0, 0xFFFF0000 and 0x0000FFFF (state x 214013 + 2531011).
constexpr std::uint32_t kSeedToZero = 0xA170F641;
constexpr std::uint32_t kSeedToTopAllOnes = 0x701BF641;
constexpr std::uint32_t kSeedToLowAllOnes = 0x1912C4EC;

TEST(RandomInt, KnownDrawsFromTheGenerator) {
  struct Case {
    std::uint32_t seed;
    int min;
    int max;
    int expected;
  } cases[] = {
      {0, 0, 99, 58},
      {12345, -10, 10, -9},
      {0xDEADBEEF, 1000, 1000000, 522565},
      // The full int range has 2^32 values: the draw itself, offset from INT_MIN.
      {1, INT_MIN, INT_MAX, -2144738669},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    SeedRandom(c.seed);
    EXPECT_EQ(RandomInt(c.min, c.max), c.expected);
  }
}

TEST(RandomInt, StaysWithinItsRange) {
  SeedRandom(7);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(RandomInt(5, 5), 5);

  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(RandomInt(0, 1));
  EXPECT_EQ(seen, (std::set<int>{0, 1}));

  // Bounds given the wrong way round are taken as the same range.
  std::set<int> reversed;
  for (int i = 0; i < 1000; ++i) reversed.insert(RandomInt(3, 1));
  EXPECT_EQ(reversed, (std::set<int>{1, 2, 3}));

  std::set<int> extremes;
  for (int i = 0; i < 1000; ++i) extremes.insert(RandomInt(INT_MAX - 1, INT_MAX));
  EXPECT_EQ(extremes, (std::set<int>{INT_MAX - 1, INT_MAX}));
}

TEST(RandomFloat, TheTopSixteenBitsSpanTheRange) {
  SeedRandom(kSeedToZero);
  EXPECT_EQ(RandomFloat(0.0f, 1.0f), 0.0f);
  SeedRandom(kSeedToLowAllOnes);  // only the low bits set: still the bottom of the range
  EXPECT_EQ(RandomFloat(-2.0f, 2.0f), -2.0f);
  SeedRandom(kSeedToTopAllOnes);
  EXPECT_EQ(RandomFloat(0.0f, 1.0f), 1.0f);

  SeedRandom(99);
  for (int i = 0; i < 1000; ++i) {
    float f = RandomFloat(10.0f, 20.0f);
    ASSERT_GE(f, 10.0f);
    ASSERT_LE(f, 20.0f);
  }
}

}  // namespace

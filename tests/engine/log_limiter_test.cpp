#include "engine/log_limiter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "tests/engine/file_test_log.h"

namespace {

std::uint32_t g_now = 0;
std::uint32_t Now() { return g_now; }

class LogLimiterTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetFakeClock(&Now); }
  void TearDown() override { platform::SetFakeClock(nullptr); }

  // How many times text stands in the log.
  int Count(const std::string& text) const {
    const std::string log = log_.Text();
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  // count lines "<word> i" one millisecond apart, from the current time on; answers how many
  // the limiter wrote.
  int Flood(LogLimiter& limiter, const char* word, int count) {
    int written = 0;
    for (int i = 0; i < count; ++i, ++g_now) written += limiter.Log("%s %d;", word, i) ? 1 : 0;
    return written;
  }

  file_test::LogCapture log_;
};

TEST_F(LogLimiterTest, AFloodWritesItsFirstLinesThenOneReportAMinute) {
  g_now = 5000;
  LogLimiter limiter("bad packets", 3, 60000);
  EXPECT_EQ(Flood(limiter, "bad", 100), 3);
  EXPECT_EQ(Count("bad 2;"), 1);
  EXPECT_EQ(Count("bad 3;"), 0);
  EXPECT_EQ(Count("similar lines dropped"), 0) << "no report before a minute has passed";

  // The flood goes on for three more minutes, a line every 100 ms: one report a minute and
  // no line of its own.
  for (int i = 0; i < 1900; ++i, g_now += 100) EXPECT_FALSE(limiter.Log("still bad"));
  EXPECT_EQ(Count("still bad"), 0);
  EXPECT_EQ(Count("similar lines dropped"), 3);
  EXPECT_EQ(Count("bad packets: 697 similar lines dropped"), 1) << "97 of the first burst, 600 of the first minute";
}

TEST_F(LogLimiterTest, AQuietMinuteReportsWhatWasDroppedAndGivesTheAllowanceBack) {
  const std::uint32_t starts[] = {1000, 0xFFFFFFFFu - 30};  // the second wraps the tick count
  for (std::uint32_t start : starts) {
    SCOPED_TRACE(start);
    g_now = start;
    LogLimiter limiter("quiet", 2, 60000);
    EXPECT_EQ(Flood(limiter, "first", 5), 2);
    g_now += 59990;
    EXPECT_FALSE(limiter.Log("too soon")) << "a gap shorter than the interval is not quiet";
    g_now += 60000;
    EXPECT_TRUE(limiter.Log("after a quiet minute %u", start));
    EXPECT_TRUE(log_.Has("quiet: 4 similar lines dropped"));
    EXPECT_TRUE(log_.Has("after a quiet minute " + std::to_string(start)));
    EXPECT_EQ(Flood(limiter, "again", 3), 1) << "the allowance is back, whole";
  }
}

TEST_F(LogLimiterTest, LimitersOfDifferentKindsCountApart) {
  LogLimiter a("a", 1, 60000);
  LogLimiter b("b", 1, 60000);
  EXPECT_TRUE(a.Log("from a"));
  EXPECT_FALSE(a.Log("from a again"));
  EXPECT_TRUE(b.Log("from b"));
}

}  // namespace

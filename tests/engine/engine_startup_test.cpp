/*
 * Starts and stops the engine against a throw-away folder and judges it by return values, the
 * global logger pointer and the log file it leaves. SetUp points the program file into that folder
 * before any start-up, which is why the tests look for Room~0.log there. Texts then cuts the log
 * into messages without time stamps, so they can be compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/logger.h"
#include "engine/runtime.h"
#include "engine/runtime_state.h"
#include "platform/module.h"
#include "tests/support/temp_dir.h"

namespace {

class EngineStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramFile(dir_.File("Room").c_str());
    Logger::ResetFlushCounter();
  }
  void TearDown() override {
    // A failed ASSERT can leave a test with the engine still running; the logger pointer shows
    // whether a shut-down is due.
    if (engine_state::g_logger != nullptr) EngineShutdown(nullptr);
  }
  test_support::TempDir dir_;
};

// Lines of a log file without their "[HH:MM:SS] " prefix.
std::vector<std::string> Texts(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < log.size()) {
    std::size_t end = log.find("\r\n\r", pos);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(pos, end - pos);
    // The prefix is 11 characters long, so a line of that length or less is kept whole.
    lines.push_back(line.size() > 11 ? line.substr(11) : line);
    pos = end + 3;
  }
  return lines;
}

TEST_F(EngineStartupTest, AnyOtherVersionFailsBeforeAnythingIsWritten) {
  EngineParams params;
  for (std::uint32_t version : {ENGINE_API_VERSION + 1, ENGINE_API_VERSION - 1, 0u, 0x02060000u}) {
    EXPECT_EQ(EngineStartup(version, nullptr, &params, "banner"), 0);
  }
  EXPECT_EQ(engine_state::g_logger, nullptr);
  EXPECT_FALSE(dir_.Exists("Room~0.log"));
}

TEST_F(EngineStartupTest, StartsWithBannerAndVersionAndShutsDownWithTheText) {
  EngineParams params;
  params.flashOn = 1;
  // With a nonzero value to begin with, it shows that start-up clears the field in the caller's
  // struct.
  params.reserved = 7;
  ASSERT_EQ(EngineStartup(ENGINE_API_VERSION, nullptr, &params, "DARU'D ORAV ORAZUZ."), 1);
  EXPECT_EQ(params.reserved, 0u);
  EXPECT_STREQ(GetWorkPath(), dir_.path().c_str());
  EXPECT_STREQ(GetProgramFolder(), dir_.path().c_str());
  EngineLog(LOG_INFO, "between");
  EXPECT_EQ(EngineShutdown("Successful release."), 1);
  EngineLog(LOG_INFO, "dropped after shut-down");

  std::vector<std::string> expected = {"DARU'D ORAV ORAZUZ.", "Version: 2.6.1016", "between",
                                       "Successful release."};
  EXPECT_EQ(Texts(dir_.Read("Room~0.log")), expected);
}

TEST_F(EngineStartupTest, TheBannerIsDataNotAFormat) {
  EngineParams params;
  ASSERT_EQ(EngineStartup(ENGINE_API_VERSION, nullptr, &params, "100% %s %n"), 1);
  EngineShutdown("done %d %s");
  std::vector<std::string> texts = Texts(dir_.Read("Room~0.log"));
  // Three messages: the version line stands between the two texts, so index 1 is not compared.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "100% %s %n");
  EXPECT_EQ(texts[2], "done %d %s");
}

TEST_F(EngineStartupTest, NoLoggerMeansNoFile) {
  EngineParams params;
  params.noLogger = 1;
  ASSERT_EQ(EngineStartup(ENGINE_API_VERSION, nullptr, &params, "banner"), 1);
  EXPECT_EQ(engine_state::g_logger, nullptr);
  // TearDown goes by the logger pointer, which is null here, so the test has to shut the engine
  // down itself.
  EngineShutdown(nullptr);
  EXPECT_FALSE(dir_.Exists("Room~0.log"));
}

}  // namespace

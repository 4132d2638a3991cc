// The program folder's "GameLevel.xml", as the skin maker writes it, read through the room
// frame's own loader into the player list: both tables have rows, their bounds rise, their
// names fit, and every player gets a level and a title.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "room/frame/game_frame.h"
#include "room/frame/user_list.h"
#include "tests/support/program_modules.h"

namespace {

struct Tables {
  std::vector<LevelRow> levels = std::vector<LevelRow>(kLevelRows);
  std::vector<LevelRow> titles = std::vector<LevelRow>(kLevelRows);
  std::int32_t levelCount = 0;
  std::int32_t titleCount = 0;
};

Tables LoadProgramTables() {
  Tables t;
  const std::string path = test_support::ProgramDir() + "/GameLevel.xml";
  GameFrame::LoadLevelTables(path.c_str(), t.levels.data(), &t.levelCount, t.titles.data(), &t.titleCount);
  return t;
}

void ExpectRisingNamedRows(const std::vector<LevelRow>& rows, std::int32_t count) {
  ASSERT_GE(count, 2);
  for (std::int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const std::string name = rows[i].name;
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 103u);
    EXPECT_EQ(platform::gbk::FromUtf8(platform::gbk::ToUtf8(name)), name) << "GBK text";
    if (i > 0) {
      EXPECT_GT(rows[i].bound, rows[i - 1].bound) << "bounds rise";
    }
  }
}

TEST(ProgramLevelTables, BothTablesReadThroughTheFramesLoaderRiseAndAreNamed) {
  const Tables t = LoadProgramTables();
  {
    SCOPED_TRACE("levels");
    ExpectRisingNamedRows(t.levels, t.levelCount);
  }
  {
    SCOPED_TRACE("titles");
    ExpectRisingNamedRows(t.titles, t.titleCount);
  }
}

// Wealth and points from nothing to far above the tables: each is named by a row.
TEST(ProgramLevelTables, ThePlayerListNamesEveryWealthAndPoints) {
  const Tables t = LoadProgramTables();
  uiUserList list;
  list.SetLevelTable(t.levels.data(), t.levelCount);
  list.SetTitleTable(t.titles.data(), t.titleCount);
  for (std::int64_t value : {std::int64_t{-50}, std::int64_t{0}, std::int64_t{10000}, std::int64_t{1} << 40}) {
    SCOPED_TRACE(value);
    EXPECT_STRNE(list.TitleName(value), "");
    EXPECT_STRNE(list.LevelName(value), "");
  }
  EXPECT_STRNE(list.TitleName(0), list.TitleName(std::int64_t{1} << 40)) << "titles change with wealth";
}

}  // namespace

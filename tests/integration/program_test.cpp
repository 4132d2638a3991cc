// The program as a user starts it: a program folder with the executable and its modules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ChildOptions;
using test_support::ChildResult;
using test_support::RunChild;

std::string ProgramDir() {
  const char* dir = std::getenv("SH_PROGRAM_DIR");
  return dir ? std::string(dir) + "/" : std::string();
}

// Lays out a program folder in a temporary directory: the executable and, when asked, the
// network library and the sound library modules next to it.
class ProgramFolder : public ::testing::Test {
 protected:
  void Install(bool withNetworkLibrary, bool withSoundLibrary = true) {
    fs::copy_file(ProgramDir() + "ShowHand", dir_.File("ShowHand"));
    if (withNetworkLibrary) fs::copy_file(ProgramDir() + "ZozIrur.so", dir_.File("ZozIrur.so"));
    if (withSoundLibrary) fs::copy_file(ProgramDir() + "bass.so", dir_.File("bass.so"));
  }

  ChildResult Start(const std::string& token) {
    ChildOptions options;
    options.env = {"SH_HEADLESS=1", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LD_LIBRARY_PATH="};
    return RunChild({dir_.File("ShowHand"), token}, options);
  }

  std::string Log() const { return dir_.Read("ShowHand~0.log"); }

  test_support::TempDir dir_;
};

// The program starts itself this way to show a box (a crashed run's apology too); it shows
// the box (here on standard error) and does nothing else, not even with its modules.
TEST_F(ProgramFolder, TheBoxModeShowsTheBoxAndNothingElse) {
  Install(true);
  ChildOptions options;
  options.env = {"SH_HEADLESS=1", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LD_LIBRARY_PATH="};
  ChildResult result = RunChild({dir_.File("ShowHand"), "--message-box", "16", "Caption", "Sorry #[42]"}, options);
  ASSERT_TRUE(result.exited) << result.output;
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("] Caption: Sorry #[42]\n"), std::string::npos) << result.output;
  EXPECT_FALSE(dir_.Exists("ShowHand~0.log"));
}

TEST_F(ProgramFolder, WithoutTheNetworkLibraryEndsWithMinusOneAndWritesNoLog) {
  Install(false);
  ChildResult result = Start("token-1");
  ASSERT_TRUE(result.exited) << result.output;
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_FALSE(dir_.Exists("ShowHand~0.log"));
}

// The engine does not start without its sound library; the line says which file it tried
// and opens no box (a headless box would show on standard error).
TEST_F(ProgramFolder, WithoutTheSoundLibraryTheEngineDoesNotStartAndNoBoxOpens) {
  Install(true, false);
  dir_.Write("resource.xml", "<resources name=\"PUBLIC\"></resources>");
  ChildResult result = Start("token-5");
  ASSERT_TRUE(result.exited) << result.output;
  EXPECT_EQ(result.exitCode, 1) << result.output;
  std::string log = Log();
  EXPECT_NE(log.find("] Can't load sound module " + dir_.File("bass.dll") + "!\r\n\r"), std::string::npos) << log;
  EXPECT_EQ(log.find("] Make Time = "), std::string::npos) << log;
  EXPECT_NE(log.find("] Successful release.\r\n\r"), std::string::npos) << log;
  EXPECT_EQ(result.output.find("sound module"), std::string::npos) << result.output;
}

// Without a skin the room frame cannot build, so the start fails after the engine started.
TEST_F(ProgramFolder, StartsTheEngineLoadsTheDescriptionAndReleases) {
  Install(true);
  dir_.Write("resource.xml", "<resources name=\"PUBLIC\"></resources>");
  ChildResult result = Start("secret-launch-token");
  ASSERT_TRUE(result.exited) << result.output;
  EXPECT_EQ(result.exitCode, 1) << result.output;

  std::string log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.find("DARU'D ORAV ORAZUZ.\r\n\r"), 11u) << log;
  EXPECT_NE(log.find("] Version: 2.6.1016\r\n\r"), std::string::npos);
  EXPECT_NE(log.find("] Make Time = "), std::string::npos);
  std::string last = "] Successful release.\r\n\r";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
  EXPECT_EQ(log.find("secret-launch-token"), std::string::npos);
}

TEST_F(ProgramFolder, LoadsTheDescriptionAndEveryResourceFromThePack) {
  Install(true);
  fs::copy_file(ProgramDir() + "resource.dat", dir_.File("resource.dat"));
  ChildResult result = Start("token-3");
  ASSERT_TRUE(result.exited) << result.output;
  EXPECT_EQ(result.exitCode, 1) << "no launch data";
  std::string log = Log();
  EXPECT_NE(log.find("] Make Time = "), std::string::npos) << log;
  EXPECT_EQ(log.find("failure"), std::string::npos) << log;
  EXPECT_NE(log.find("] Successful release.\r\n\r"), std::string::npos);
}

// A failed start ends with status 1 after the release, and the log says which step failed
// and why. The launch token stays out of the log.
TEST_F(ProgramFolder, AFailedStartEndsWithStatusOneAndTheLogSaysWhy) {
  const struct {
    const char* name;
    std::vector<std::string> files;  // from the build's program folder
    const char* description;         // a loose resource.xml, or null
    std::vector<std::string> lines;
  } cases[] = {
      {"no description", {}, nullptr, {"] Loading resources configuration ", "] Can't load global resources!"}},
      {"a texture that does not decode",
       {},
       "<resources><texture filename=\"broken.bmp\" resname=\"felt\"/></resources>",
       {"] Can't create texture PUBLIC.felt from '" + dir_.File("broken.bmp") + "'!",
        "] Loading resources data failure!", "] Can't load global resources!"}},
      {"no shared-data module",
       {"resource.dat"},
       nullptr,
       {"] CommandLine:", "] 错误 : 初始化动态数据失败!", "] Can't initialize framework!"}},
      {"no launch block under the token",
       {"resource.dat", "Shared.so"},
       nullptr,
       {"] Can't read the launch data: there is no launch block under the token!", "] Can't initialize framework!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
    Install(true);
    for (const std::string& file : c.files) fs::copy_file(ProgramDir() + file, dir_.File(file));
    if (c.description != nullptr) dir_.Write("resource.xml", c.description);
    dir_.Write("broken.bmp", "BM but no picture");
    ChildResult result = Start("token-4");
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 1) << result.output;
    std::string log = Log();
    for (const std::string& line : c.lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_NE(log.find("] Successful release.\r\n\r"), std::string::npos) << log;
    EXPECT_EQ(log.find("token-4"), std::string::npos) << log;
  }
}

}  // namespace

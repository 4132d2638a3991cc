// The crash handler of the program: the dump file's name next to the program, the handler in a
// crashing child program, and the box when it cannot be installed.
#include "room/crash_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::HasSubstr;

TEST(MakeCrashDumpPath, FolderOfTheProgramAndTheCleanedBaseName) {
  const std::string longName(MAX_PATH, 'n');
  // The folder is kept with its separator, the program name is dropped and ".dmp" is added. In the
  // base name each blank becomes an underscore and each dot a dash, one for one, so "a..b  c"
  // gives "a--b__c". An empty base name is accepted.
  const struct {
    const char* program;
    const char* base;
    const char* expected;  // null: refused
  } cases[] = {
      {"C:\\Games\\ShowHand.exe", "my app.new", "C:\\Games\\my_app-new.dmp"},
      {"/opt/show/ShowHand", "_crash", "/opt/show/_crash.dmp"},
      {"/opt/show/ShowHand", "a..b  c", "/opt/show/a--b__c.dmp"},
      {"/ShowHand", "", "/.dmp"},
      // 0x5C inside a double-byte character is no separator.
      {"/opt/\xB6\\ShowHand", "_crash", "/opt/_crash.dmp"},
      {"ShowHand", "_crash", nullptr},
      {"/opt/ShowHand", longName.c_str(), nullptr},
  };
  for (const auto& c : cases) {
    // The preset text shows that a refusal leaves the caller's buffer as it was.
    char out[MAX_PATH] = "untouched";
    const bool made = MakeCrashDumpPath(c.program, c.base, out);
    EXPECT_EQ(made, c.expected != nullptr) << c.program << " " << c.base;
    EXPECT_STREQ(out, c.expected != nullptr ? c.expected : "untouched") << c.program << " " << c.base;
  }
}

TEST(MakeCrashDumpPath, TheLongestNameThatFits) {
  const std::string folder = "/opt/";
  // Room is kept for the terminator, the folder and the 4 characters of ".dmp". With a MAX_PATH of
  // 260 the base has 250 characters and the path 259; one more character is refused below.
  const std::string base(MAX_PATH - 1 - folder.size() - 4, 'b');
  char out[MAX_PATH];
  ASSERT_TRUE(MakeCrashDumpPath((folder + "ShowHand").c_str(), base.c_str(), out));
  EXPECT_EQ(std::string(out), folder + base + ".dmp");
  EXPECT_FALSE(MakeCrashDumpPath((folder + "ShowHand").c_str(), (base + "b").c_str(), out));
}

// Runs only as the child of the test below: installs as the entry does and crashes.
TEST(CrashHandlerChild, DISABLED_InstallAndCrash) {
  // The parent test passes the path in the environment. Started by hand without it, the test fails
  // here and does not crash.
  const char* program = std::getenv("SH_CRASH_PROGRAM");
  ASSERT_NE(program, nullptr);
  // A core limit of zero keeps the deliberate crash from leaving a core file behind.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // Must come before the installation, which takes the dump's folder from the program file.
  // Otherwise the dump would land beside the test binary.
  platform::SetProgramFile(program);
  ASSERT_TRUE(InstallCrashHandler("my app.new", false));
  raise(SIGSEGV);
}

TEST(InstallCrashHandler, ACrashLeavesTheDumpInTheProgramFolder) {
  test_support::TempDir dir;
  std::error_code error;
  // The link leads to the running test binary, which is started again as the child. The filter
  // picks the crashing test, and the extra flag is needed because its name begins with DISABLED_.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  test_support::ChildOptions options;
  // No such file is created in this test; its folder is what decides where the dump goes.
  options.env = {"SH_CRASH_PROGRAM=" + dir.File("ShowHand")};
  const test_support::ChildResult result = test_support::RunChild(
      {self, "--gtest_also_run_disabled_tests", "--gtest_filter=CrashHandlerChild.DISABLED_InstallAndCrash"}, options);

  // After writing the dump the process must still die of the original signal, so that its parent
  // sees a crash and not a normal exit.
  EXPECT_EQ(result.signal, SIGSEGV) << result.output;
  ASSERT_TRUE(dir.Exists("my_app-new.dmp")) << result.output;
  EXPECT_THAT(dir.Read("my_app-new.dmp"), HasSubstr("signal 11 (SIGSEGV)\n"));
  // The cast makes a u8 literal usable as a char string where its type is char8_t.
  EXPECT_THAT(result.output, HasSubstr(reinterpret_cast<const char*>(
                                 u8"] 异常警告: 程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[")));
}

// With a display the apology is a box: the handler starts the program file in its box mode.
// A script in its place records how it was started.
TEST(InstallCrashHandler, WithADisplayTheProgramIsStartedToShowTheApology) {
  test_support::TempDir dir;
  dir.Write("ShowHand", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir.File("args") + "\"\n");
  ASSERT_TRUE(std::filesystem::exists(dir.File("ShowHand")));
  std::filesystem::permissions(dir.File("ShowHand"), std::filesystem::perms::owner_all);
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  test_support::ChildOptions options;
  options.env = {"SH_CRASH_PROGRAM=" + dir.File("ShowHand"), "SH_HEADLESS=0", "SDL_VIDEODRIVER=x11", "DISPLAY=:97"};
  const test_support::ChildResult result = test_support::RunChild(
      {self, "--gtest_also_run_disabled_tests", "--gtest_filter=CrashHandlerChild.DISABLED_InstallAndCrash"}, options);

  EXPECT_EQ(result.signal, SIGSEGV) << result.output;
  ASSERT_TRUE(dir.Exists("args")) << result.output;
  const std::string message = "程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[";
  EXPECT_EQ(dir.Read("args").rfind(std::string(platform::kMessageBoxOption) + "\n16\n异常警告\n" + message, 0), 0u)
      << dir.Read("args");
  EXPECT_THAT(result.output, testing::Not(HasSubstr(reinterpret_cast<const char*>(u8"] 异常警告: "))));
}

// The message box hook is a plain function without a context argument, so its record has to be
// reachable globally. It is shared between tests, which clear it before use.
std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

// Answers as if the user had pressed OK, so no test waits for input.
int RecordBox(const char* text, const char* caption, platform::UINT) {
  Boxes().push_back(std::string(caption) + ": " + text);
  return platform::IDOK;
}

// A program file without a folder leaves no place for the dump: nothing is installed, and
// only with showMessages does the user hear of it.
TEST(InstallCrashHandler, NoPlaceForTheDump) {
  // The program file name belongs to the whole process. It is saved here and put back at the end,
  // or later tests would run with a name that has no folder.
  char saved[4096] = "";
  platform::GetModuleFileName(nullptr, saved, sizeof saved);
  platform::SetProgramFile("ShowHand");
  platform::SetMessageBoxHook(RecordBox);
  Boxes().clear();

  EXPECT_FALSE(InstallCrashHandler("_crash", false));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(InstallCrashHandler("_crash", true));
  EXPECT_THAT(Boxes(), testing::ElementsAre("_crash: The crash handler could not be installed."));
  // A null base name is refused without a box even when messages are wanted, so the count stays at
  // 1.
  EXPECT_FALSE(InstallCrashHandler(nullptr, true));
  EXPECT_EQ(Boxes().size(), 1u);

  platform::SetMessageBoxHook(nullptr);
  platform::SetProgramFile(saved);
}

}  // namespace

// The development tools' command lines, run as a newcomer runs them: --help answers at once
// with every option and its meaning, a bad option or value is named with the reason, and an
// error is said in words.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_modules.h"
#include "tests/support/temp_dir.h"
#include "tools/room_server/room_server.h"

namespace {

// Runs the built tools as child processes and judges them by exit code and by the text they print.
// One helper starts a tool from the program directory, and two table-driven suites feed it: a help
// request must end with 0, and a command line the tool refuses must end with 2. The tests at the
// end give valid command lines whose work then fails, which must end with 1. The cases share no
// state, so they can run in any order or alone.
test_support::ChildResult Tool(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {test_support::ProgramDir() + "/" + name};
  argv.insert(argv.end(), args.begin(), args.end());
  test_support::ChildOptions options;
  // Bounds the wait for a tool that keeps running, such as a room server that accepted its
  // arguments and began to listen.
  options.timeoutMs = 10000;
  return test_support::RunChild(argv, options);
}

// The option names are pasted into a regular expression unescaped. Hyphens are literal there, but
// a name with a character such as + or ? would need escaping.
struct HelpCase {
  const char* tool;
  std::vector<std::string> options;  // each must be listed with a meaning
};

class ToolHelp : public ::testing::TestWithParam<HelpCase> {};

TEST_P(ToolHelp, ListsEveryOptionWithItsMeaningAndEndsAtOnce) {
  const test_support::ChildResult run = Tool(GetParam().tool, {"--help"});
  // The exit code says something only about a process that ended by itself, so the test stops here
  // otherwise.
  ASSERT_TRUE(run.exited) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(std::string("usage: ") + GetParam().tool), std::string::npos) << run.output;
  for (const std::string& option : GetParam().options) {
    // A match needs a line that starts with two spaces and the option, then perhaps a placeholder
    // in capitals such as N or KIND=URL, then at least two words, the first opening with a small
    // letter or a bracket. The space required after the name keeps a longer option from passing
    // for a shorter one.
    EXPECT_TRUE(std::regex_search(run.output, std::regex("\n  " + option + "( [A-Z=]+)? +[a-z(]\\S* \\S+")))
        << option << " with its meaning\n"
        << run.output;
  }
  // Every option line carries a meaning.
  const std::regex bare(R"(\n  -[-a-z]+( [A-Z=]+)? *\n)");
  // This also catches options that the table leaves out. A line holding just "  --seed N" matches
  // and fails the test, even if its meaning follows on the next line.
  EXPECT_FALSE(std::regex_search(run.output, bare)) << run.output;
}

// The tool's name becomes the test's name, which must be unique within the suite and hold only
// letters, digits and underscores. A second entry for the same tool would therefore clash.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolHelp,
    ::testing::Values(
        HelpCase{"room_server",
                 {"--host",          "--port",           "--computers",    "--seed",           "--chips",
                  "--act-delay",     "--ready-delay",    "--turn-seconds", "--countdown",      "--next-game-delay",
                  "--chat-interval", "--emote-interval", "--web-url",      "--seat",           "--table",
                  "--nickname",      "--alone",          "--script",       "--version-result", "--server-version",
                  "--key-length",    "--login-error",    "--once"}},
        HelpCase{"launcher",
                 {"--client", "--host", "--port", "--user-id", "--login-value", "--credential-file", "--title",
                  "--room", "--module"}},
        HelpCase{"skin_maker", {"-p", "--list"}}, HelpCase{"pack_maker", {"-p", "-n", "-s"}}),
    [](const auto& info) { return std::string(info.param.tool); });

// The text in said follows the tool's name and a colon, and is matched as a substring, so it may
// stop before the end of the message.
struct BadCase {
  const char* what;
  const char* tool;
  std::vector<std::string> args;
  std::string said;  // on standard error, with the pointer to --help
};

class ToolBadCommandLine : public ::testing::TestWithParam<BadCase> {};

// Code 2 sets a refused command line apart from work that failed, which the later tests expect to
// give 1.
TEST_P(ToolBadCommandLine, NamesTheOptionAndTheReason) {
  const BadCase& c = GetParam();
  const test_support::ChildResult run = Tool(c.tool, c.args);
  ASSERT_TRUE(run.exited) << run.output;
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find(std::string(c.tool) + ": " + c.said), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(std::string(c.tool) + " --help lists the options"), std::string::npos) << run.output;
}

// Each case should break one rule only, so the launcher cases about other options pass /bin/true
// as a client that exists. The long title is 128 letters of one byte each in GBK, one more than
// the 127 allowed. The two port ranges differ: the room server's starts at 0, the launcher's at 1.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolBadCommandLine,
    ::testing::Values(
        BadCase{"PortOutOfRange",
                "room_server",
                {"--port", "70000"},
                "--port \"70000\": not a whole number from 0 to 65535"},
        BadCase{"NotANumber",
                "room_server",
                {"--countdown", "2m"},
                "--countdown \"2m\": not a whole number from 1 to 3600"},
        BadCase{"MissingValue", "room_server", {"--seed"}, "--seed needs its value (N)"},
        BadCase{"UnknownOption", "room_server", {"--bogus"}, "unknown option --bogus"},
        BadCase{"BadWebUrl", "room_server", {"--web-url", "7=http://x"}, "--web-url \"7=http://x\": not KIND=URL"},
        BadCase{"UnreadableScript",
                "room_server",
                {"--script", "/no/such/script"},
                "--script \"/no/such/script\": cannot read /no/such/script"},
        BadCase{
            "StrayArgument", "room_server", {"extra"}, "takes no arguments besides its options; unexpected \"extra\""},
        BadCase{"LauncherWithoutClient", "launcher", {"--port", "5"}, "--client is required"},
        BadCase{"LauncherBadPort",
                "launcher",
                {"--client", "/bin/true", "--port", "0"},
                "--port \"0\": not a whole number from 1 to 65535"},
        BadCase{"LauncherMissingCredentialFile",
                "launcher",
                {"--client", "/bin/true", "--port", "1", "--credential-file", "/no/such/file"},
                "--credential-file \"/no/such/file\": No such file or directory"},
        BadCase{"LauncherLongTitle",
                "launcher",
                {"--client", "/bin/true", "--port", "1", "--title", std::string(128, 't')},
                "--title \"" + std::string(128, 't') + "\": longer than 127 bytes in GBK"},
        BadCase{"SkinMakerTwoFolders", "skin_maker", {"a", "b"}, "takes one FOLDER to write into; unexpected \"b\""},
        BadCase{"PackMakerNoInput", "pack_maker", {"out.dat"}, "takes the OUTPUT pack and at least one INPUT"}),
    [](const auto& info) { return std::string(info.param.what); });

// A port another program listens on: the reason in words, not a number.
TEST(ToolErrors, ATakenPortIsSaidInWords) {
  // Holds the port from inside the test process, and has to stay alive until the tool has ended.
  // The port is read back after the start, so no fixed number is needed.
  RoomServer holder(test_support::NetLibraryFactory(), RoomServerOptions{});
  ASSERT_TRUE(holder.Start());
  const test_support::ChildResult run = Tool("room_server", {"--port", std::to_string(holder.port())});
  ASSERT_TRUE(run.exited) << run.output;
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("room_server: cannot listen on 127.0.0.1:" + std::to_string(holder.port()) +
                            ": Address already in use (another program has that port)"),
            std::string::npos)
      << run.output;
}

TEST(ToolErrors, WriteFailuresSayWhy) {
  test_support::TempDir dir;
  dir.Write("a.txt", "a");
  // The input file exists, so the missing output folder is the only reason left to fail.
  const test_support::ChildResult pack = Tool("pack_maker", {"/no/such/folder/out.dat", dir.File("a.txt")});
  EXPECT_EQ(pack.exitCode, 1);
  EXPECT_NE(pack.output.find("cannot write '/no/such/folder/out.dat': No such file or directory"), std::string::npos)
      << pack.output;
  // A path below a regular file cannot become a folder, whatever rights the user running the test
  // has.
  const test_support::ChildResult skin = Tool("skin_maker", {dir.File("a.txt") + "/inside"});
  EXPECT_EQ(skin.exitCode, 1);
  EXPECT_NE(skin.output.find("skin_maker: cannot make the folder " + dir.File("a.txt") + "/inside: Not a directory"),
            std::string::npos)
      << skin.output;
}

}  // namespace

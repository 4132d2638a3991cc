// Message boxes: the box mode of the program, and the box program as a child test program
// starts it (a script stands in for it and records how it was started).
#include "platform/message_box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/signals.h"
#include "tests/support/box_program.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::HasSubstr;
using testing::Not;

constexpr char kCaption[] = "异常警告";
constexpr char kText[] = "错误 : 命令行数据不完整!";
const std::string kUtf8Line = reinterpret_cast<const char*>(u8"] 异常警告: 错误 : 命令行数据不完整!\n");
const std::vector<std::string> kDisplay = {"SH_HEADLESS=0", "SDL_VIDEODRIVER=x11", "DISPLAY=:97"};

std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

int RecordBox(const char* text, const char* caption, platform::UINT type) {
  Boxes().push_back(std::string(caption) + ": " + text + " " + std::to_string(type));
  return platform::IDOK;
}

TEST(RunMessageBoxHelper, OnlyItsOwnCommandLineShowsTheBox) {
  const char* box[] = {"ShowHand", platform::kMessageBoxOption, "48", "Caption", "Text"};
  const char* other[] = {"ShowHand", "token", "48", "Caption", "Text"};
  const char* shorter[] = {"ShowHand", platform::kMessageBoxOption, "48", "Caption"};
  const struct {
    const char* name;
    int argc;
    const char* const* argv;
    bool shown;
  } cases[] = {
      {"box", 5, box, true},
      {"another first argument", 5, other, false},
      {"without the text", 4, shorter, false},
      {"a plain start", 2, other, false},
  };
  platform::SetMessageBoxHook(RecordBox);
  for (const auto& c : cases) {
    Boxes().clear();
    int status = -1;
    EXPECT_EQ(platform::RunMessageBoxHelper(c.argc, c.argv, &status), c.shown) << c.name;
    EXPECT_EQ(status, c.shown ? 0 : -1) << c.name;
    EXPECT_EQ(Boxes(), c.shown ? std::vector<std::string>{"Caption: Text 48"} : std::vector<std::string>{}) << c.name;
  }
  platform::SetMessageBoxHook(nullptr);
}

// Runs only as the child of the tests below: shows one box, then another, as the
// environment sets them up.
TEST(MessageBoxChild, DISABLED_ShowTwoBoxes) {
  if (const char* program = std::getenv("SH_BOX_PROGRAM")) platform::SetMessageBoxProgram(program);
  if (std::getenv("SH_BOX_QUIT_SIGNALS") != nullptr) {
    ASSERT_TRUE(platform::InstallQuitSignals());
  }
  for (int i = 0; i < 2; ++i) {
    const int answer = platform::MessageBox(nullptr, kText, kCaption, platform::MB_ICONEXCLAMATION);
    std::fprintf(stderr, "box %d answered %d\n", i, answer);
  }
}

test_support::ChildResult ShowTwoBoxes(const test_support::TempDir& dir, std::vector<std::string> env,
                                       std::function<bool()> terminateWhen = {}) {
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  test_support::ChildOptions options;
  options.env = std::move(env);
  options.terminateWhen = std::move(terminateWhen);
  return test_support::RunChild(
      {self, "--gtest_also_run_disabled_tests", "--gtest_filter=MessageBoxChild.DISABLED_ShowTwoBoxes"}, options);
}

// With a display, the box program shows each box and the call waits for it; when it cannot
// (it fails, there is none, no display), the text goes to standard error.
TEST(MessageBoxProgram, ShowsTheBoxOrElseStandardErrorHasIt) {
  const std::vector<std::string> headless = {"SH_HEADLESS=1"};
  const struct {
    const char* name;
    const std::vector<std::string>* env;
    int status;  // of the box program; -1: none is set
    bool started;
    bool shown;
  } cases[] = {
      {"shown", &kDisplay, 0, true, true},
      {"the box program fails", &kDisplay, 1, true, false},
      {"no box program", &kDisplay, -1, false, false},
      {"headless", &headless, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    test_support::WriteBoxProgram(dir, {c.status, 0, "echo started >> \"" + dir.File("box.starts") + "\""});
    std::vector<std::string> env = *c.env;
    if (c.status >= 0) env.push_back("SH_BOX_PROGRAM=" + dir.File("box"));
    const test_support::ChildResult result = ShowTwoBoxes(dir, env);

    EXPECT_TRUE(result.exited) << result.output;
    EXPECT_THAT(result.output, HasSubstr("box 1 answered 1\n"));
    EXPECT_EQ(dir.Exists("box.starts") ? dir.Read("box.starts") : "", c.started ? "started\nstarted\n" : "");
    if (c.started) {
      EXPECT_EQ(dir.Read("box.args"), std::string(platform::kMessageBoxOption) + "\n48\n" + kCaption + "\n" + kText + "\n");
    }
    EXPECT_EQ(result.output.find(kUtf8Line) != std::string::npos, !c.shown) << result.output;
  }
}

// An open box ends with the program: killed, or told to quit. Told to quit, the call returns
// with the text on standard error, and no further box opens.
TEST(MessageBoxProgram, AnOpenBoxEndsWithTheProgram) {
  for (bool quitSignals : {false, true}) {
    SCOPED_TRACE(quitSignals ? "told to quit" : "killed");
    test_support::TempDir dir;
    test_support::WriteBoxProgram(dir, {0, 60, "echo started >> \"" + dir.File("box.starts") + "\""});
    std::vector<std::string> env = kDisplay;
    env.push_back("SH_BOX_PROGRAM=" + dir.File("box"));
    if (quitSignals) env.push_back("SH_BOX_QUIT_SIGNALS=1");
    const test_support::ChildResult result =
        ShowTwoBoxes(dir, env, [&dir] { return test_support::BoxProcess(dir) != 0; });

    ASSERT_NE(test_support::BoxProcess(dir), 0) << result.output;
    EXPECT_TRUE(test_support::ProcessEnds(test_support::BoxProcess(dir), 5000));
    EXPECT_EQ(dir.Read("box.starts"), "started\n");
    if (quitSignals) {
      EXPECT_TRUE(result.exited) << result.output;
      EXPECT_THAT(result.output, HasSubstr("box 1 answered 1\n"));
      EXPECT_THAT(result.output, HasSubstr(kUtf8Line));
    } else {
      EXPECT_EQ(result.signal, SIGTERM) << result.output;
      EXPECT_THAT(result.output, Not(HasSubstr("answered")));
    }
  }
}

}  // namespace

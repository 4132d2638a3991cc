// Crash signals: a child test program installs the handler and crashes in one of several ways;
// the parent looks at how it ended, at the dump file and at what reached standard error.
#include "platform/crash_handler.h"

#include <gmock/gmock.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/message_box.h"
#include "platform/signals.h"
#include "platform/thread_signal_stack.h"
#include "tests/support/box_program.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

constexpr char kCaption[] = "异常警告";
// The number is filled with errno at the moment of the crash. The crashing code sets it to 42, so
// the tests look for 42 in the finished text.
constexpr char kMessage[] = "程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[%d]";
// The same texts as they reach standard error.
const std::string kCaptionUtf8 = reinterpret_cast<const char*>(u8"异常警告");
// Stops before the number; the tests append "42]" themselves.
const std::string kMessageUtf8 =
    reinterpret_cast<const char*>(u8"程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[");

// Kept out of line so the crash has a frame of its own, and not instrumented, so that a sanitizer
// build takes a real SIGSEGV here instead of reporting the null write itself.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull() {
  errno = 42;  // errno is per thread
  // The pointer is volatile too, so the compiler cannot see that it is null and drop or change the
  // write.
  volatile int* volatile target = nullptr;
  *target = 1;
}

volatile bool g_deeper = true;  // the compiler cannot see that the recursion never ends

// The volatile frame takes at least 256 bytes a call, and the addition after the recursive call
// keeps it from becoming a loop, so the stack really runs out: 8 MiB, for example, lasts for at
// most 32768 calls.
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[256];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  return g_deeper ? Recurse(depth + 1) + frame[0] : 0;
}

// Runs the way of crashing named by mode. "raise", like any name without a line of its own, falls
// through to the SIGSEGV at the end.
void Crash(const std::string& mode) {
  errno = 42;
  if (mode == "null") WriteThroughNull();
  if (mode == "thread") std::thread(WriteThroughNull).join();
  if (mode == "thread-overflow") {
    std::thread([] {
      // An alternate signal stack belongs to one thread, and a handler cannot run on a stack that
      // has overflowed. This object has to be alive while Recurse runs.
      platform::ThreadSignalStack stack;
      // Set after the signal stack is in place, since the calls that set it up may change errno.
      errno = 42;
      Recurse(0);
    }).join();
  }
  if (mode == "overflow") Recurse(0);
  if (mode == "abort") std::abort();
  if (mode == "bus") raise(SIGBUS);
  if (mode == "fpe") raise(SIGFPE);
  if (mode == "ill") raise(SIGILL);
  if (mode == "usr1") raise(SIGUSR1);
  if (mode == "at-exit") std::exit(0);  // the handler registered below crashes
  raise(SIGSEGV);
}

// "number via": the library sets its handler for signal number through sigaction or signal,
// after the crash handler is in place, as a library loaded late does.
void LetTheLibraryTakeASignal(const char* request) {
  int number = 0;
  char via[16] = {};
  // The width 15 leaves room for the ending zero in via. A failed ASSERT leaves only this
  // function, so the child still goes on to crash and the parent sees the missing line in the
  // output.
  ASSERT_EQ(std::sscanf(request, "%d %15s", &number, via), 2) << request;
  // Not closed again: the handler's code must stay loaded until the signal arrives.
  void* library = dlopen(SH_SIGNAL_TAKER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto take = reinterpret_cast<int (*)(int, int)>(dlsym(library, "TakeSignal"));
  ASSERT_NE(take, nullptr);
  std::fprintf(stderr, "the library's call answered %d\n", take(number, std::strcmp(via, "sigaction") == 0));
}

// Runs only as the child of the tests below, which pass the dump file and the way to crash.
TEST(CrashSignalsChild, DISABLED_InstallAndCrash) {
  const char* dump = std::getenv("SH_CRASH_DUMP");
  const char* mode = std::getenv("SH_CRASH_MODE");
  ASSERT_NE(dump, nullptr);
  ASSERT_NE(mode, nullptr);
  const rlimit noCore{0, 0};
  // The child dies by signals that would normally write a core file; a limit of 0 prevents that.
  setrlimit(RLIMIT_CORE, &noCore);
  // Std::exit in Crash runs this function, so the signal arrives while the process is already
  // ending.
  if (std::strcmp(mode, "at-exit") == 0) std::atexit([] { raise(SIGSEGV); });
  if (std::getenv("SH_CRASH_QUIT_SIGNALS") != nullptr) {
    ASSERT_TRUE(platform::InstallQuitSignals());
  }
  // With SH_CRASH_DIALOG unset the last argument is null, so no dialog program is named.
  ASSERT_TRUE(platform::InstallCrashSignals(dump, kCaption, kMessage, std::getenv("SH_CRASH_DIALOG")));
  // Prints 0 because the handler is already installed; the parent checks that line.
  std::fprintf(stderr, "second install %d\n", platform::InstallCrashSignals(dump, kCaption, kMessage));
  // Must follow the installation: the point is a library that asks for the signal when the crash
  // handler already has it.
  if (const char* take = std::getenv("SH_CRASH_LIBRARY_TAKES")) LetTheLibraryTakeASignal(take);
  Crash(mode);
}

// The running test program itself, found through Linux's /proc. With the error_code a failure
// gives an empty path instead of an exception.
std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// Starts this same program again with a filter that picks the disabled child test, and passes its
// instructions through the environment. When terminateWhen is given, the child is sent SIGTERM
// once it answers true.
test_support::ChildResult CrashChild(const std::string& dump, const std::string& mode,
                                     const std::vector<std::string>& env = {},
                                     std::function<bool()> terminateWhen = {}) {
  test_support::ChildOptions options;
  options.terminateWhen = std::move(terminateWhen);
  options.env = {"SH_CRASH_DUMP=" + dump, "SH_CRASH_MODE=" + mode};
  options.env.insert(options.env.end(), env.begin(), env.end());
  return test_support::RunChild(
      {SelfPath(), "--gtest_also_run_disabled_tests", "--gtest_filter=CrashSignalsChild.DISABLED_InstallAndCrash"},
      options);
}

struct CrashCase {
  const char* mode;
  int signal;
  const char* name;
};

class CrashSignalsTest : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashSignalsTest, DumpMessageAndDeathBySignal) {
  const CrashCase& c = GetParam();
  test_support::TempDir dir;
  const test_support::ChildResult result = CrashChild(dir.File("_crash.dmp"), c.mode);

  // The handler must let the signal end the process; an exit with some code would hide the crash
  // from whoever started the program.
  EXPECT_FALSE(result.exited) << result.output;
  EXPECT_EQ(result.signal, c.signal) << result.output;
  EXPECT_THAT(result.output, HasSubstr("second install 0"));
  EXPECT_THAT(result.output, HasSubstr("] " + kCaptionUtf8 + ": " + kMessageUtf8 + "42]\n"));
  // MatchesRegex has to match the whole text, hence the open patterns at both ends. The middle
  // asks for the apology on a line of its own behind a time such as [09:41:07].
  EXPECT_THAT(result.output, MatchesRegex("(.|\n)*\n\\[[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\] [^\n]*42]\n(.|\n)*"));

  ASSERT_TRUE(dir.Exists("_crash.dmp")) << result.output;
  const std::string dump = dir.Read("_crash.dmp");
  EXPECT_THAT(dump, HasSubstr("signal " + std::to_string(c.signal) + " (" + c.name + ")\n"));
  EXPECT_THAT(dump, HasSubstr("\nerrno 42\n"));
  // At least two frames, so a backtrace that holds nothing but one entry fails.
  EXPECT_THAT(dump, MatchesRegex("(.|\n)*\nregisters\n(.|\n)+\nbacktrace\n(.+\n){2,}"));
}

INSTANTIATE_TEST_SUITE_P(Modes, CrashSignalsTest,
                         testing::Values(CrashCase{"raise", SIGSEGV, "SIGSEGV"}, CrashCase{"null", SIGSEGV, "SIGSEGV"},
                                         CrashCase{"thread", SIGSEGV, "SIGSEGV"},
                                         CrashCase{"thread-overflow", SIGSEGV, "SIGSEGV"},
                                         CrashCase{"overflow", SIGSEGV, "SIGSEGV"},
                                         CrashCase{"abort", SIGABRT, "SIGABRT"}, CrashCase{"bus", SIGBUS, "SIGBUS"},
                                         CrashCase{"fpe", SIGFPE, "SIGFPE"}, CrashCase{"ill", SIGILL, "SIGILL"}),
                         [](const testing::TestParamInfo<CrashCase>& info) {
                           std::string name = info.param.mode;
                           // Test names may hold letters, digits and underscores, so
                           // "thread-overflow" becomes "thread_overflow".
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

TEST(CrashSignals, NullWriteDumpsTheFaultingAddressAndTheRegisters) {
  test_support::TempDir dir;
  const test_support::ChildResult result = CrashChild(dir.File("_crash.dmp"), "null");
  ASSERT_EQ(result.signal, SIGSEGV) << result.output;
  const std::string dump = dir.Read("_crash.dmp");
  EXPECT_THAT(dump, HasSubstr("\naddress 0x0000000000000000\n"));
#if defined(__x86_64__)
  EXPECT_THAT(dump, MatchesRegex("(.|\n)*\nrip 0x[0-9a-f]{16}\n(.|\n)*"));
#endif
}

TEST(CrashSignals, ASecondCrashReplacesTheFirstDump) {
  test_support::TempDir dir;
  // Made far longer than a dump, so that writing over the old file without cutting it would leave
  // a tail of x behind.
  dir.Write("_crash.dmp", std::string(100000, 'x'));
  ASSERT_EQ(CrashChild(dir.File("_crash.dmp"), "raise").signal, SIGSEGV);
  const std::string first = dir.Read("_crash.dmp");
  EXPECT_THAT(first, Not(HasSubstr("xxxx")));
  ASSERT_EQ(CrashChild(dir.File("_crash.dmp"), "abort").signal, SIGABRT);
  const std::string second = dir.Read("_crash.dmp");
  EXPECT_THAT(second, HasSubstr("(SIGABRT)"));
  EXPECT_THAT(second, Not(HasSubstr("(SIGSEGV)")));
}

TEST(CrashSignals, TheDumpIsReadableByTheUserAlone) {
  for (bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over an older dump" : "a new dump");
    test_support::TempDir dir;
    if (existed) {
      dir.Write("_crash.dmp", "old");
      // Set explicitly because the mode of a newly written file depends on the umask. A dump that
      // kept the old file's mode would then show 0644.
      ASSERT_EQ(chmod(dir.File("_crash.dmp").c_str(), 0644), 0);
    }
    ASSERT_EQ(CrashChild(dir.File("_crash.dmp"), "raise").signal, SIGSEGV);
    struct stat st {};
    ASSERT_EQ(stat(dir.File("_crash.dmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

// A library that sets its own handler for a crash signal later leaves ours in place: the
// dump is written and the signal ends the process. Other signals are the library's to take.
TEST(CrashSignals, ALibraryLoadedLaterCannotReplaceTheHandler) {
  // The numbers in take are Linux's: 11 SIGSEGV, 7 SIGBUS, 6 SIGABRT, 10 SIGUSR1. The mode beside
  // each one raises that same signal.
  const struct {
    const char* take;
    const char* mode;
    int signal;  // 0: the library's handler ends the process
  } cases[] = {
      {"11 sigaction", "null", SIGSEGV},
      {"11 signal", "raise", SIGSEGV},
      {"7 signal", "bus", SIGBUS},
      {"6 sigaction", "abort", SIGABRT},
      {"10 sigaction", "usr1", 0},
      {"10 signal", "usr1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.take);
    test_support::TempDir dir;
    const test_support::ChildResult result =
        CrashChild(dir.File("_crash.dmp"), c.mode, {std::string("SH_CRASH_LIBRARY_TAKES=") + c.take});
    // The library is told that its call succeeded even when the crash handler stays in place, so
    // it carries on as usual.
    EXPECT_THAT(result.output, HasSubstr("the library's call answered 0\n"));
    if (c.signal != 0) {
      EXPECT_EQ(result.signal, c.signal) << result.output;
      EXPECT_THAT(result.output, Not(HasSubstr("the library's handler ran")));
      ASSERT_TRUE(dir.Exists("_crash.dmp")) << result.output;
      EXPECT_THAT(dir.Read("_crash.dmp"), HasSubstr("signal " + std::to_string(c.signal) + " ("));
    } else {
      EXPECT_TRUE(result.exited) << result.output;
      // The library's handler ends the process with 3, which tells its exit apart from a normal
      // end of the child.
      EXPECT_EQ(result.exitCode, 3) << result.output;
      EXPECT_THAT(result.output, HasSubstr("the library's handler ran"));
      EXPECT_FALSE(dir.Exists("_crash.dmp"));
    }
  }
}

// Before the handler is installed, the program's libraries set their handlers as usual.
TEST(CrashSignals, BeforeInstallationHandlersChangeAsUsual) {
  // This runs in the test process itself, which works because the successful installations happen
  // in children. The old handler is saved so that it can be put back.
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGSEGV, nullptr, &saved), 0);
  void* library = dlopen(SH_SIGNAL_TAKER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto take = reinterpret_cast<int (*)(int, int)>(dlsym(library, "TakeSignal"));
  ASSERT_NE(take, nullptr);
  for (int throughSigaction : {1, 0}) {
    ASSERT_EQ(take(SIGSEGV, throughSigaction), 0);
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &now), 0);
    EXPECT_NE(now.sa_handler, saved.sa_handler) << throughSigaction;
    // Put back before the next round and before dlclose, which could otherwise leave SIGSEGV
    // pointing at code that is no longer loaded.
    ASSERT_EQ(sigaction(SIGSEGV, &saved, nullptr), 0);
  }
  dlclose(library);
}

const std::vector<std::string> kDisplay = {"SH_HEADLESS=0", "SDL_VIDEODRIVER=x11", "DISPLAY=:97"};

TEST(CrashSignals, WithADisplayTheApologyIsABoxOfAStartedProgram) {
  const std::vector<std::string> headless = {"SH_HEADLESS=1"};
  // The message up to its %d, then the number: the box gets the bytes of the text as passed in,
  // whereas standard error gets UTF-8.
  const std::string gbkMessage = std::string(kMessage).substr(0, std::string(kMessage).find('%')) + "42]";
  struct Case {
    const char* name;
    const std::vector<std::string>* env;
    int scriptStatus;  // -1: no such program
    bool dialogShown;  // the program ran and answered that the box was closed
    bool dialogRan;
    // Cases that leave this out crash by a null write while the program is running.
    const char* mode = "null";
  } cases[] = {
      {"dialog closed", &kDisplay, 0, true, true},
      {"dialog failed", &kDisplay, 1, false, true},
      {"no dialog program", &kDisplay, -1, false, false},
      {"headless", &headless, 0, false, false},
      {"a crash while the process exits", &kDisplay, 0, false, false, "at-exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    // Whether the dump was complete when the box came up.
    const std::string dumped =
        "grep -q '^backtrace' \"" + dir.File("_crash.dmp") + "\" && echo dumped >> \"" + dir.File("box.args") + "\"";
    if (c.scriptStatus >= 0) test_support::WriteBoxProgram(dir, {c.scriptStatus, 0, dumped});
    std::vector<std::string> env = *c.env;
    // Set in every case, also when no program was written there, so that one case covers a dialog
    // that cannot be started.
    env.push_back("SH_CRASH_DIALOG=" + dir.File("box"));
    const test_support::ChildResult result = CrashChild(dir.File("_crash.dmp"), c.mode, env);

    EXPECT_EQ(result.signal, SIGSEGV) << result.output;
    EXPECT_TRUE(dir.Exists("_crash.dmp"));
    EXPECT_EQ(dir.Exists("box.args"), c.dialogRan);
    if (c.dialogRan) {
      // The box program writes its arguments one to a line, so this fixes their order: option,
      // number, caption, message.
      EXPECT_EQ(dir.Read("box.args"), std::string(platform::kMessageBoxOption) + "\n16\n" + kCaption + "\n" +
                                          gbkMessage + "\ndumped\n");
    }
    // Standard error has the apology exactly when no dialog was shown.
    EXPECT_EQ(result.output.find("] " + kCaptionUtf8 + ": " + kMessageUtf8 + "42]\n") != std::string::npos,
              !c.dialogShown)
        << result.output;
  }
}

// The box of a crash ends with the process, however it ends: killed while the box is up, or
// told to quit (then the crash goes on as without a box).
TEST(CrashSignals, TheApologysBoxEndsWithTheProcess) {
  for (bool quitSignals : {false, true}) {
    SCOPED_TRACE(quitSignals ? "told to quit" : "killed");
    test_support::TempDir dir;
    test_support::WriteBoxProgram(dir, {0, 60, ""});
    std::vector<std::string> env = kDisplay;
    env.push_back("SH_CRASH_DIALOG=" + dir.File("box"));
    if (quitSignals) env.push_back("SH_CRASH_QUIT_SIGNALS=1");
    // SIGTERM is sent once the box process exists, so it arrives while the crash handler is
    // waiting on the box.
    const test_support::ChildResult result = CrashChild(dir.File("_crash.dmp"), "raise", env,
                                                        [&dir] { return test_support::BoxProcess(dir) != 0; });

    EXPECT_FALSE(result.exited) << result.output;
    // By default SIGTERM kills the process at once. With the quit signals installed the crash
    // carries on instead: the apology goes to standard error and SIGSEGV ends the process.
    EXPECT_EQ(result.signal, quitSignals ? SIGSEGV : SIGTERM) << result.output;
    ASSERT_NE(test_support::BoxProcess(dir), 0);
    // The box may outlive its parent for a moment, so its end is waited for rather than checked
    // once.
    EXPECT_TRUE(test_support::ProcessEnds(test_support::BoxProcess(dir), 5000));
    EXPECT_EQ(result.output.find(kCaptionUtf8 + ": ") != std::string::npos, quitSignals) << result.output;
  }
}

// Without a written dump nothing is shown, and the signal still ends the process.
TEST(CrashSignals, NoDumpNoMessage) {
  test_support::TempDir dir;
  // The directory does not exist, so the dump cannot be opened, and the handler must not create
  // the directory either.
  const test_support::ChildResult result = CrashChild(dir.File("missing/_crash.dmp"), "raise");
  EXPECT_EQ(result.signal, SIGSEGV);
  EXPECT_THAT(result.output, Not(HasSubstr(kCaptionUtf8)));
  EXPECT_FALSE(dir.Exists("missing"));
}

// A link or a FIFO under the dump's name is replaced by the dump, never written through.
TEST(CrashSignals, WhatStandsUnderTheDumpsNameIsReplaced) {
  const struct {
    const char* name;
    // Puts something under the dump's name. A plain function pointer is enough because the lambdas
    // below capture nothing.
    int (*place)(const char* target, const char* dump);
  } cases[] = {
      {"a link", [](const char* t, const char* d) { return symlink(t, d); }},
      {"a second hard link", [](const char* t, const char* d) { return link(t, d); }},
      {"a FIFO", [](const char*, const char* d) { return mkfifo(d, 0600); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    dir.Write("target", "kept");
    ASSERT_EQ(c.place(dir.File("target").c_str(), dir.File("_crash.dmp").c_str()), 0);
    // Opening a FIFO for writing waits for a reader, and there is none here, so a handler that
    // wrote into it would hang instead of ending the process.
    const test_support::ChildResult result = CrashChild(dir.File("_crash.dmp"), "raise");
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_THAT(dir.Read("_crash.dmp"), HasSubstr("signal 11 (SIGSEGV)\n"));
    // Both kinds of link lead to this file, so a dump written through either one would show here.
    EXPECT_EQ(dir.Read("target"), "kept");
  }
}

// Refusals happen before any signal is touched, so they can run in this process.
TEST(CrashSignals, RefusesTextsItCannotFormat) {
  const std::string tooLong(5000, 'a');
  // One argument is bad in each case: null, too long, or a format that is not exactly one %d, such
  // as another conversion, a second number or a lone percent sign.
  const struct {
    const char* dump;
    const char* caption;
    const char* format;
  } cases[] = {
      {nullptr, kCaption, kMessage},         {"/tmp/x.dmp", nullptr, kMessage},
      {"/tmp/x.dmp", kCaption, nullptr},     {"/tmp/x.dmp", kCaption, "%s"},
      {"/tmp/x.dmp", kCaption, "#[%d] %d"},  {"/tmp/x.dmp", kCaption, "100%"},
      {tooLong.c_str(), kCaption, kMessage}, {"/tmp/x.dmp", tooLong.c_str(), kMessage},
  };
  struct sigaction before {};
  sigaction(SIGSEGV, nullptr, &before);
  for (const auto& c : cases) {
    // A null format is replaced in the failure text because a null char pointer must not be
    // streamed.
    EXPECT_FALSE(platform::InstallCrashSignals(c.dump, c.caption, c.format)) << (c.format ? c.format : "null");
  }
  struct sigaction after {};
  sigaction(SIGSEGV, nullptr, &after);
  // A refused call must leave the handler as it was, which also keeps this process fit for the
  // tests that follow.
  EXPECT_EQ(before.sa_sigaction, after.sa_sigaction);
}

}  // namespace

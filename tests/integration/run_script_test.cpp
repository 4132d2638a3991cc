// The README's run command without a display, on the build's program folder: it starts a
// virtual X server of its own and says how to look at it; Ctrl-C ends the room server, the
// client and the virtual display and leaves no folder or X cookie behind; when the start
// countdown or the server ends the session, the terminal says why. --help answers at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_modules.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class RunScript : public ::testing::Test {
 protected:
  test_support::ChildResult Run(const std::vector<std::string>& serverArgs, test_support::ChildOptions options = {}) {
    const std::string source = std::getenv("SH_SOURCE_DIR");
    options.env = {"DISPLAY=",
                   "WAYLAND_DISPLAY=",
                   "SH_RUN_BIN=" + test_support::ProgramDir(),
                   "SH_RUN_LOG=" + logs_.File("server.log"),
                   "TMPDIR=" + tmp_.path(),
                   "SDL_VIDEODRIVER=x11",
                   "SDL_AUDIODRIVER=dummy",
                   "LD_LIBRARY_PATH=",
                   "LSAN_OPTIONS=suppressions=" + source + "/tests/support/lsan_desktop.supp"};
    if (options.timeoutMs == 20000) options.timeoutMs = 120000;
    std::vector<std::string> argv = {"/bin/bash", source + "/scripts/run"};
    argv.insert(argv.end(), serverArgs.begin(), serverArgs.end());
    return test_support::RunChild(argv, options);
  }

  std::string ServerLog() const { return logs_.Exists("server.log") ? logs_.Read("server.log") : ""; }

  // Nothing the run made is left: no process of its group, no file in its temporary folder
  // (the virtual display's cookie lives there), and the virtual display's socket and lock gone.
  void ExpectNothingLeft(const test_support::ChildResult& run) {
    EXPECT_TRUE(run.exited) << run.output;
    EXPECT_EQ(kill(-run.pid, 0), -1) << "a process of the run is left";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(fs::is_empty(tmp_.path()))
        << "left in the temporary folder: " << fs::directory_iterator(tmp_.path())->path();
    std::smatch display;
    ASSERT_TRUE(
        std::regex_search(run.output, display, std::regex(R"(virtual X server \(:(\d+), process (\d+)\))")))
        << run.output;
    const pid_t xserver = std::stoi(display[2].str());
    EXPECT_EQ(kill(xserver, 0), -1) << "the virtual X server is left";
    // A test running beside this one may start its own X server on the number ours freed: its
    // socket answers and its lock names it. A socket nobody answers on was left behind.
    const std::string socket = "/tmp/.X11-unix/X" + display[1].str();
    const pid_t holder = LockHolder("/tmp/.X" + display[1].str() + "-lock");
    EXPECT_TRUE(!fs::exists(socket) || Answers(socket)) << "the virtual display's socket; its lock names " << holder;
    EXPECT_NE(holder, xserver) << "the virtual display's lock";
  }

  // The process an X server's lock file names (it holds the number as text), or 0.
  static pid_t LockHolder(const std::string& lock) {
    std::ifstream in(lock);
    long pid = 0;
    in >> pid;
    return static_cast<pid_t>(pid);
  }

  static bool Answers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
  }

  test_support::TempDir tmp_;
  test_support::TempDir logs_;
};

TEST_F(RunScript, SaysTheWindowIsOnAVirtualDisplayAndCtrlCEndsEverythingItStarted) {
  test_support::ChildOptions options;
  options.ownProcessGroup = true;
  options.terminateSignal = SIGINT;
  // Ctrl-C once the player has logged in, a moment after, as a person would.
  int seen = 0;
  options.terminateWhen = [&] { return ServerLog().find("received 11100") != std::string::npos && ++seen > 25; };
  const test_support::ChildResult run = Run({"--countdown", "900"}, options);

  EXPECT_EQ(run.exitCode, 130) << run.output;
  EXPECT_NE(run.output.find("no display: the window is on a virtual X server"), std::string::npos) << run.output;
  EXPECT_TRUE(
      std::regex_search(run.output, std::regex(R"(XAUTHORITY=\S+ xwd -display :\d+ -root -silent \| xwdtopnm)")))
      << "the screenshot command\n"
      << run.output;
  EXPECT_NE(run.output.find("press Ctrl-C to end"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("interrupted"), std::string::npos) << run.output;
  EXPECT_NE(ServerLog().find("closed by the client"), std::string::npos) << "the client ended its connection\n"
                                                                         << ServerLog();
  ExpectNothingLeft(run);
}

struct Ending {
  const char* what;
  std::vector<std::string> serverArgs;
  std::string said;  // what the terminal says last
};

class RunEndings : public RunScript, public ::testing::WithParamInterface<Ending> {};

TEST_P(RunEndings, TheTerminalSaysWhyTheSessionEnded) {
  test_support::TempDir scripts;
  scripts.Write("close.txt", "500 close\n");
  std::vector<std::string> args = GetParam().serverArgs;
  for (std::string& arg : args) {
    if (arg == "CLOSE_SCRIPT") arg = scripts.File("close.txt");
  }
  const test_support::ChildResult run = Run(args);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(GetParam().said), std::string::npos) << run.output << "\nserver:\n" << ServerLog();
  ExpectNothingLeft(run);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RunEndings,
    // The countdown's room names no advertisement page: the program's leak check at its end is
    // kept in the sanitizer build, which cannot check a process that loaded the web engine.
    ::testing::Values(Ending{"StartCountdown",
                             {"--countdown", "3", "--ready-delay", "100", "--web-url", "0=about:blank"},
                             "the start countdown ran out: nobody pressed the start button"},
                      Ending{"ServerClosesTheConnection",
                             {"--alone", "--script", "CLOSE_SCRIPT"},
                             "the room server closed the connection"},
                      Ending{"ServerEnds",
                             {"--alone", "--once", "--script", "CLOSE_SCRIPT"},
                             "the local room server ended (status 0); the client ends 10 seconds after"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RunScript, HelpAnswersAtOnceWithTheRoomServersOptions) {
  test_support::ChildOptions options;
  options.timeoutMs = 10000;
  const test_support::ChildResult run = Run({"--countdown", "5", "--help"}, options);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("usage: scripts/run"), std::string::npos) << run.output;
  EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(--countdown N +seconds the player has to press start)")))
      << run.output;
  EXPECT_EQ(ServerLog(), "") << "nothing started";
}

}  // namespace

#include "tests/support/box_program.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace test_support {

void WriteBoxProgram(const TempDir& dir, const BoxProgram& program) {
  const std::string end = program.lingerSeconds > 0 ? "exec sleep " + std::to_string(program.lingerSeconds)
                                                    : "exit " + std::to_string(program.status);
  // Its output goes nowhere, so a box that outlives its starter holds no pipe of the test's open.
  dir.Write("box", "#!/bin/sh\nexec > /dev/null 2>&1\n"
                   "printf '%s\\n' \"$@\" > \"" + dir.File("box.args") + "\"\n" +
                       program.before + "\n"
                       "echo $$ > \"" + dir.File("box.pid.new") + "\"\n"
                       "mv \"" + dir.File("box.pid.new") + "\" \"" + dir.File("box.pid") + "\"\n" +
                       end + "\n");
  chmod(dir.File("box").c_str(), 0700);
}

int BoxProcess(const TempDir& dir) {
  if (!dir.Exists("box.pid")) return 0;
  return std::stoi(dir.Read("box.pid"));
}

namespace {

bool Running(int pid) {
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 0; i < 3 && stat >> field; ++i) {
  }
  return field != "Z";
}

}  // namespace

bool ProcessEnds(int pid, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (Running(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace test_support

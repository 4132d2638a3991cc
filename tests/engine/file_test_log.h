// Catches what the engine logs while a test runs: a logger of its own in a temporary folder
// takes the engine's place and gives the previous one back afterwards.
#pragma once
#include <string>

#include "engine/logger.h"
#include "engine/runtime_state.h"
#include "platform/module.h"
#include "tests/support/temp_dir.h"

namespace file_test {

class LogCapture {
 public:
  LogCapture() {
    char program[MAX_PATH] = {};
    if (platform::GetModuleFileName(nullptr, program, sizeof program) != 0) previousProgram_ = program;
    platform::SetProgramFile(dir_.File("file_test").c_str());
    Logger::ResetFlushCounter();
    logger_.Init(nullptr, "file_test", 0, 0, 1);
    previous_ = engine_state::g_logger;
    engine_state::g_logger = &logger_;
  }
  ~LogCapture() {
    engine_state::g_logger = previous_;
    platform::SetProgramFile(previousProgram_.c_str());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Text() const { return dir_.Read("file_test~0.log"); }
  bool Has(const std::string& line) const { return Text().find(line) != std::string::npos; }

 private:
  test_support::TempDir dir_;
  Logger logger_;
  Logger* previous_ = nullptr;
  std::string previousProgram_;
};

}  // namespace file_test

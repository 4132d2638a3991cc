// A stand-in for the program's message box mode, for tests of what starts it: a script that
// records how it was started and how long it lives.
#pragma once
#include <string>

#include "tests/support/temp_dir.h"

namespace test_support {

struct BoxProgram {
  int status = 0;         // its exit status
  int lingerSeconds = 0;  // > 0: it stays that long as an open box does, then exits with 0
  std::string before;     // a shell line run first (it may append to box.args)
};

// Writes dir/"box": it writes its arguments to dir/"box.args" (one a line), runs `before`,
// writes its process id to dir/"box.pid", then lingers or exits.
void WriteBoxProgram(const TempDir& dir, const BoxProgram& program);

// The process id the box program wrote; 0 before it did.
int BoxProcess(const TempDir& dir);

// True when the process ends (or is a zombie no one reaps) within waitMs.
bool ProcessEnds(int pid, int waitMs);

}  // namespace test_support

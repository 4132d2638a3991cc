// The program's start-up and shut-down order, from the process entry to the exit code.
#pragma once
#include "platform/net_library/zoz_irur.h"

// Answers the process exit code: -1 when the network library cannot be loaded, else 0.
int ProgramMain(int argc, const char* const* argv);

// The network library's entry points, resolved at start-up and kept for the process
// (the library is never freed). ZNLInterface is the network client's g_pfnZNLInterface.
extern ZNLStartupProc g_pfnZNLStartup;
extern ZNLCleanupProc g_pfnZNLCleanup;

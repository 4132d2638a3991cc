// The program's start-up and shut-down order, from the process entry to the exit code.
#pragma once
#include "platform/net_library/zoz_irur.h"

// Answers the process exit code: -1 when the network library cannot be loaded, 1 when a later
// start-up step fails (the step's log line says which), 0 after the frame loop ran. In its box
// mode (platform/message_box.h) the program shows the box and answers the box's status.
int ProgramMain(int argc, const char* const* argv);

// The network library's entry points, resolved at start-up and kept for the process
// (the library is never freed). ZNLInterface is the network client's g_pfnZNLInterface.
extern ZNLStartupProc g_pfnZNLStartup;
extern ZNLCleanupProc g_pfnZNLCleanup;

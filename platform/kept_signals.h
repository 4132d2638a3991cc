// Keeps the crash handler in place. Once it is installed, a library that sets its own handler
// for a crash signal later (through sigaction or the signal family) leaves ours in place: the
// call answers as if it had worked and reports the handler that stays.
//
// No library's code is patched. The executable defines sigaction and the signal family itself
// (kept_signals.cpp) and exports them, so the dynamic linker binds every library's calls to
// these definitions first, the calls of libraries loaded later included. They forward every
// call, except the change of a kept signal's handler, to the next definition in the search
// order: the C library's, or a sanitizer runtime's interceptor in front of it.
#pragma once
#include <signal.h>

namespace platform {

// From now on the handlers of these signals stay as they are. Called once, by the crash
// handler right after it set its handlers.
void KeepSignalHandlers(const sigset_t& signals);

// The next sigaction, which changes kept handlers too: the crash handler's own. Async-signal-
// safe once any sigaction call was made (the program's start makes one).
int NextSigaction(int signal, const struct sigaction* action, struct sigaction* previous);

}  // namespace platform

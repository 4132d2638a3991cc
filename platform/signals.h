// SIGTERM and SIGINT end the program through its normal release: the signal posts the quit
// message to the thread that installed the handlers, which its message loop then takes.
#pragma once

namespace platform {

// The program entry calls this on its UI thread before the message loop runs.
bool InstallQuitSignals();

// True once SIGTERM or SIGINT arrived after InstallQuitSignals: whatever waits for the user
// (a message box) stops waiting, so the program can end. Async-signal-safe.
bool QuitRequested();

}  // namespace platform

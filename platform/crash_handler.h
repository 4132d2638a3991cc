// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) write a text dump of the crash (mode
// 0600): the signal, the faulting address, the registers and a backtrace, no memory contents.
// Once the dump is written, the crash message is shown: as a box of the box program
// (platform/message_box.h) that the handler starts and waits for, when a display is available
// and such a program is given; otherwise (or when it cannot be started) on standard error in
// the form of a headless message box. The box ends with the process; a process that has begun
// to exit (exit, or the end of main) shows none.
// Then the signal's default action ends the process, so its exit status shows the crash.
// Later calls that would set another handler for these signals leave this one in place
// (platform/kept_signals.h).
//
// The handler runs on an alternate stack (of the installing thread; other threads take one
// with ThreadSignalStack) and is async-signal-safe: every text it writes is converted and
// every path resolved here, at installation, into fixed buffers; at the time of the crash it
// only formats numbers and calls write(2), fork and execve. No windowing call is made from the
// handler itself, since none is safe there.
#pragma once

namespace platform {

// dumpFile: the GBK program name of the dump file, created anew on every crash. caption and
// messageFormat: GBK; the format holds at most one "%d", which becomes the error number
// (errno) of the crashing thread. boxProgram: the GBK name of the box program, or null.
// Installs once per process; false when called again, when a text does not fit its buffer or
// the format has another conversion, or when the signals cannot be set up.
bool InstallCrashSignals(const char* dumpFile, const char* caption, const char* messageFormat,
                         const char* boxProgram = nullptr);

}  // namespace platform

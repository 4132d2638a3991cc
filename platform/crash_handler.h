// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) write a text dump of the crash: the
// signal, the faulting address, the registers and a backtrace, no memory contents. Once the dump
// is written, the crash message goes to standard error in the form of a headless message box.
// Then the signal's default action ends the process, so its exit status shows the crash.
//
// The handler runs on an alternate stack (of the installing thread) and is async-signal-safe:
// every text it writes is converted and every path resolved here, at installation, into fixed
// buffers; at the time of the crash it only formats numbers and calls write(2). A real dialog
// is never shown from the handler, since no windowing call is safe there.
#pragma once

namespace platform {

// dumpFile: the GBK program name of the dump file, created anew on every crash. caption and
// messageFormat: GBK; the format holds at most one "%d", which becomes the error number
// (errno) of the crashing thread. Installs once per process; false when called again, when a
// text does not fit its buffer or the format has another conversion, or when the signals
// cannot be set up.
bool InstallCrashSignals(const char* dumpFile, const char* caption, const char* messageFormat);

}  // namespace platform

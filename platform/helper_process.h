// Processes the program starts to show something for it (a message box, the crash dialog).
// A helper ends with the program, whatever way the program ends, so that no box or window of
// a program that is gone stays on the screen. Both calls are async-signal-safe: the crash
// handler uses them.
#pragma once

namespace platform {

// Starts path (a system path) with argv (null-terminated) and the program's environment. The
// helper gets SIGKILL when the thread that started it ends, the program's end included (a
// helper whose starter is already gone ends at once); it keeps only standard input, output and
// error, and starts with no signal blocked. The process id, or -1.
int StartHelperProcess(const char* path, char* const argv[]);

// Waits until the helper ends; its exit status (0 to 255), or -1 when a signal ended it or it
// cannot be waited for. When a quit signal arrives meanwhile (QuitRequested), the helper is
// ended at once and the answer is -1.
int WaitForHelperProcess(int pid);

}  // namespace platform

// Message boxes. A box is a dialog of its own, shown by a helper process (the program started
// in its box mode, see RunMessageBoxHelper) for which the calling thread waits. The helper
// ends with the program whatever way it ends, and a quit signal (SIGTERM, SIGINT) closes an
// open box at once, so the program can still end. When no box can be shown (no display,
// SH_HEADLESS set, no box program, a helper that fails, a quit under way), the text goes to
// standard error with the time and the box answers at once.
#pragma once
#include "platform/types.h"

namespace platform {

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr int IDOK = 1;

// text and caption are GBK.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// True when no box can be shown and the text goes to standard error instead.
bool IsHeadless();

// Tests observe every box through this hook instead of showing or printing it; null removes it.
using MessageBoxHook = int (*)(const char* text, const char* caption, UINT type);
void SetMessageBoxHook(MessageBoxHook hook);

// The program that shows the boxes (GBK name; null: none, the start's setting). It is started
// as: program kMessageBoxOption type caption text (the type in decimal, the texts GBK).
inline constexpr char kMessageBoxOption[] = "--message-box";
void SetMessageBoxProgram(const char* program);

// The box mode, for the program's entry: when argv is that command line, shows the box in
// this process and answers true, with the exit status for the process in *status: 0 once the
// box was closed (or, headless, written to standard error), 1 when it could not be shown.
// False for any other command line.
bool RunMessageBoxHelper(int argc, const char* const* argv, int* status);

}  // namespace platform

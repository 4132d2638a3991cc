// Turns a crash into a dump file in the program folder and an apology (a box shown by the
// program started anew in its box mode, or standard error without a display), then lets the
// signal end the process (platform/crash_handler.h has the how). Once installed it stays in
// place: a library that sets its own handler for a fatal signal later leaves it there
// (platform/kept_signals.h).
#pragma once
#include <cstddef>

// Called once by the program entry, before anything else, with ("_crash", false); the base
// name is kept (at most 259 characters). Answers whether the handler is in place; when it is
// not and showMessages is set, a box captioned with the base name says so.
bool InstallCrashHandler(const char* baseName, bool showMessages);

// The dump file of baseName for the program file programFile (GBK): the program's folder (up to
// and including its last '\' or '/'), baseName with every '.' replaced by '-' and every blank
// by '_', then ".dmp". out holds MAX_PATH bytes. False, with out left alone, when the program
// file has no folder or the result does not fit (a cut name would be another file).
bool MakeCrashDumpPath(const char* programFile, const char* baseName, char* out);

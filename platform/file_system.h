// The one road from a program file name to the operating system.
#pragma once
#include <cstdio>
#include <string>

namespace platform {

// Turns a GBK name as the program writes it (either separator, any case) into the UTF-8
// path to hand to the system: '\' becomes '/' (never inside a double-byte character), GBK
// becomes UTF-8, and when that path does not exist its components are looked up again
// without regard to ASCII case, since the data was written for a case-insensitive system.
std::string OsPath(const char* name);

// True when the name (GBK) names an existing directory.
bool IsDirectory(const char* name);

// The program's own files (the log, the crash dump) are plain files under one name. Opens an
// empty plain file for writing at osPath (a system path, as OsPath gives) with the mode when
// it is made; whatever else stands under the name (a symbolic or second hard link, a FIFO, a
// device) is removed first, never written through, emptied or waited on. The descriptor, or
// -1. Async-signal-safe: the crash handler calls it.
int OpenFreshFile(const char* osPath, unsigned mode);

// The same for a GBK name, as a stream, made with mode 0644. Null when that fails.
std::FILE* CreateFreshFile(const char* name);

}  // namespace platform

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

// Creates (or empties) the file for writing without following a symbolic link in its place:
// such a link is removed and a plain file made instead. Null when that fails.
std::FILE* CreateFileReplacingLink(const char* name);

}  // namespace platform

// The program file and run-time loading of libraries.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace platform {

// Sets the program file from /proc/self/exe. The process entry calls it first, before any
// name is resolved against the program folder. Answers false when the link cannot be read.
bool InitProgramFile();

// Sets the program file explicitly (tests, tools).
void SetProgramFile(const char* gbkPath);

// The program's own module handle (never null).
HINSTANCE GetModuleHandle(const char* name);

// Writes the full path of the module's file (GBK, '/' separated) into buffer and answers its
// length; 0 when it does not fit or is unknown. Only the program's own module is known.
std::size_t GetModuleFileName(HINSTANCE module, char* buffer, std::size_t size);

// Loads a library. A trailing ".dll" becomes ".so"; a name with a folder is loaded as given,
// a bare name through the usual search. Answers null on failure.
HMODULE LoadLibrary(const char* name);
void* GetProcAddress(HMODULE module, const char* symbol);
void FreeLibrary(HMODULE module);

}  // namespace platform

// The program folder the build lays out, and the shared modules in it, loaded once per test
// program the way the client loads them.
#pragma once
#include <string>

#include "platform/net_library/zoz_irur.h"
#include "platform/shared_data/zds_interface.h"

namespace test_support {

// SH_PROGRAM_DIR, or the build's bin folder beside the tests' folder. No trailing '/'.
std::string ProgramDir();

// The network library's socket factory after ZNLStartup; null when the module is missing.
ZNLInterfaceProc NetLibraryFactory();

// "Shared.dll" in the program folder, and its interface; null when the module is missing.
std::string SharedDataModulePath();
platform::SharedDataInterface* SharedDataStore();

}  // namespace test_support

/*
 * Finds the program folder and loads the network and shared-data modules from it on first use.
 * Each accessor keeps its result in a local static, so loading is tried once, and a null from a
 * missing module stays for the rest of the process.
 */
#include "tests/support/program_modules.h"

#include <cstdlib>
#include <filesystem>

#include "platform/module.h"

namespace test_support {

std::string ProgramDir() {
  if (const char* dir = std::getenv("SH_PROGRAM_DIR")) return dir;
  std::error_code error;
  // For a test program at /b/tests/t the two parent steps give /b, and the answer is /b/bin.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "bin").string();
}

ZNLInterfaceProc NetLibraryFactory() {
  static ZNLInterfaceProc factory = [] {
    platform::HMODULE module = platform::LoadLibrary((ProgramDir() + "/ZozIrur.dll").c_str());
    if (module == nullptr) return ZNLInterfaceProc{nullptr};
    // ZNLStartup runs inside the initialiser, so no caller gets the factory before it.
    reinterpret_cast<ZNLStartupProc>(platform::GetProcAddress(module, "ZNLStartup"))();
    return reinterpret_cast<ZNLInterfaceProc>(platform::GetProcAddress(module, "ZNLInterface"));
  }();
  return factory;
}

std::string SharedDataModulePath() { return ProgramDir() + "/Shared.dll"; }

platform::SharedDataInterface* SharedDataStore() {
  static platform::SharedDataInterface* store = [] {
    platform::HMODULE module = platform::LoadLibrary(SharedDataModulePath().c_str());
    auto getter = module ? reinterpret_cast<ZDSInterfaceProc>(platform::GetProcAddress(module, "ZDSInterface")) : nullptr;
    return getter ? getter() : nullptr;
  }();
  return store;
}

}  // namespace test_support

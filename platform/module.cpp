/*
 * Keeps the program's own path and wraps dlopen, dlsym and dlclose. The program's module is
 * represented by the address of g_self, while a loaded library's HMODULE is the dlopen handle
 * itself, so the functions compare against g_self before they use a handle. g_lock guards the path
 * alone.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/file_system.h"
#include "platform/gbk.h"

namespace platform {

struct ModuleObject {};

namespace {
ModuleObject g_self;
std::mutex g_lock;
std::string g_programFile;  // GBK
}  // namespace

bool InitProgramFile() {
  char buffer[4096];
  // readlink writes no terminator, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return false;
  buffer[n] = '\0';
  std::lock_guard<std::mutex> guard(g_lock);
  g_programFile = gbk::FromUtf8(buffer);
  return true;
}

void SetProgramFile(const char* gbkPath) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_programFile = gbkPath ? gbkPath : "";
}

HINSTANCE GetModuleHandle(const char*) { return &g_self; }

std::size_t GetModuleFileName(HINSTANCE module, char* buffer, std::size_t size) {
  if (module != nullptr && module != &g_self) return 0;
  std::lock_guard<std::mutex> guard(g_lock);
  // The terminator must fit too: a path of 10 bytes needs a size of 11.
  if (g_programFile.empty() || g_programFile.size() + 1 > size) return 0;
  std::memcpy(buffer, g_programFile.c_str(), g_programFile.size() + 1);
  return g_programFile.size();
}

namespace {
std::string LibraryFileName(const char* name) {
  std::string s = name;
  // The suffix matches in either case: "zoo.DLL" becomes "zoo.so".
  if (s.size() >= 4 && strcasecmp(s.c_str() + s.size() - 4, ".dll") == 0) s.replace(s.size() - 4, 4, ".so");
  return s;
}
}  // namespace

HMODULE LoadLibrary(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  std::string file = LibraryFileName(name);
  bool hasFolder = file.find_first_of("/\\") != std::string::npos;
  std::string osName = hasFolder ? OsPath(file.c_str()) : gbk::ToUtf8(file);
  void* handle = dlopen(osName.c_str(), RTLD_NOW | RTLD_LOCAL);
  return static_cast<HMODULE>(handle);
}

void* GetProcAddress(HMODULE module, const char* symbol) {
  if (module == nullptr || module == &g_self) return nullptr;
  return dlsym(module, symbol);
}

void FreeLibrary(HMODULE module) {
  // g_self never came from dlopen, so it must not reach dlclose.
  if (module != nullptr && module != &g_self) dlclose(module);
}

}  // namespace platform

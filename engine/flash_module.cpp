/*
 * Keeps one library handle and a flag that is set even when no library loads, so IsShowSupported
 * can be true while GetFlashModule returns null.
 */
#include "engine/flash_module.h"

#include "platform/module.h"

namespace {
platform::HMODULE g_flashModule = nullptr;
bool g_showSupport = false;
}  // namespace

int LoadFlashModule(const char* path) {
  g_showSupport = true;
  g_flashModule = path ? platform::LoadLibrary(path) : nullptr;
  // Tried both without a path and after a failed one.
  if (g_flashModule == nullptr) g_flashModule = platform::LoadLibrary("flash.ocx");
  return 1;
}

int UnloadFlashModule() {
  if (g_flashModule != nullptr) platform::FreeLibrary(g_flashModule);
  g_flashModule = nullptr;
  g_showSupport = false;
  return 1;
}

bool IsShowSupported() { return g_showSupport; }

platform::HMODULE GetFlashModule() { return g_flashModule; }

/*
 * Brings the engine's shared services up in a fixed order and takes them down again. Start-up
 * opens the log early so that later steps can write to it, then prepares handle pools, sound, the
 * flash module and the random seed; a failing step returns 0 and leaves the earlier ones in place.
 */
#include <cstring>
#include <string>

#include "engine/flash_module.h"
#include "engine/handle_pool.h"
#include "engine/logger.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "engine/runtime_state.h"
#include "engine/sound.h"
#include "platform/clock.h"

using namespace engine_state;

namespace {
// Start-up keeps its own copy: the caller may hand a path in MakePath's shared buffer.
std::string g_soundModule;
}  // namespace

int EngineStartup(std::uint32_t version, HINSTANCE module, EngineParams* params, const char* banner) {
  if (version != ENGINE_API_VERSION) return 0;
  EngineParams none;
  if (params == nullptr) params = &none;
  if (!InitModuleRecord(module)) return 0;
  if (params->noLogger == 0) {
    params->reserved = 0;
    if (!CreateLogger(params->logName, 0, 0)) return 0;
  }
  // The banner and the version are data, never format text.
  if (banner != nullptr) EngineLog(LOG_INFO, "%s", banner);
  EngineLog(LOG_INFO, "Version: %d.%d.%d", 2, 6, 1016);
  LogStartupNotice(nullptr);
  if (!InitHandlePools()) return 0;
  if (params->soundOn) {
    g_soundModule = params->soundModule ? params->soundModule : "";
    // Without a module name SoundInit gets null, not the stored copy.
    if (!SoundInit(params->soundModule ? g_soundModule.c_str() : nullptr, 44100)) return 0;
  }
  if (params->flashOn && !LoadFlashModule(params->flashModule)) return 0;
  SeedRandom(platform::GetTickCount());
  return 1;
}

int EngineShutdown(const char* text) {
  if (text != nullptr) EngineLog(LOG_INFO, "%s", text);
  DetachAllPacks();
  UnloadFlashModule();
  SoundShutdown();
  // The logger goes last so that the steps above can still log. g_logger is cleared before the
  // object is closed and deleted, so it never names a dying logger.
  if (g_logger != nullptr) {
    Logger* logger = g_logger;
    g_logger = nullptr;
    logger->Close();
    delete logger;
  }
  return 1;
}

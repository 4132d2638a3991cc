// Module state of the runtime shared by its own files (start-up, log function, paths).
#pragma once
#include "engine/runtime.h"

class Logger;

namespace engine_state {
extern HINSTANCE g_module;
extern char g_programFolder[MAX_PATH];
extern Logger* g_logger;
}  // namespace engine_state

// Starting the web engine module: loaded from a file the first time a page from the web is to
// be shown, started on the X display of the window it is for, and kept for the rest of the
// process (its toolkit cannot be unloaded). Its main context joins the frame loop's wait.
#pragma once
#include "platform/html/web_engine_module.h"
#include "platform/types.h"

namespace platform {

enum class WebEngineStatus {
  kRunning,
  kNoModule,   // the module is missing or is not one
  kNoDisplay,  // the window is not on an X display (offscreen tests among them)
  kFailed,     // the toolkit or the engine did not start
};

// Starts the engine from modulePath (a path, GBK) for window, the first time only: every later
// call answers what the first one found. On the frame loop's thread.
WebEngineStatus StartWebEngine(const char* modulePath, HWND window);

// The started engine; null before StartWebEngine succeeded.
WebEngineModule* RunningWebEngine();

// As the program ends: lets a started engine reap its processes that have ended. Nothing
// without one.
void FinishWebEngine();

}  // namespace platform

/*
 * Loads the module, asks its entry point for an engine, starts that on the window's X display and
 * joins it to the frame loop's wait. The whole sequence runs once, inside a function-local static,
 * and g_engine is set only after every step has succeeded.
 */
#include "platform/html/web_engine_loader.h"

#include "platform/module.h"
#include "platform/window/display_wait.h"
#include "platform/window/native_window.h"

namespace platform {
namespace {

// The engine's main context served by the frame loop's wait.
class EngineWaitSource final : public detail::WaitSource {
 public:
  explicit EngineWaitSource(WebEngineModule* engine) : engine_(engine) {}
  int PrepareWait(pollfd* fds, int capacity, int* timeoutMs) override {
    return engine_->PrepareWait(fds, capacity, timeoutMs);
  }
  void Dispatch(pollfd* fds, int count) override { engine_->Dispatch(fds, count); }

 private:
  WebEngineModule* engine_;
};

WebEngineModule* g_engine = nullptr;

WebEngineModule* LoadEngine(const char* modulePath) {
  HMODULE module = LoadLibrary(modulePath);
  auto entry = module != nullptr ? reinterpret_cast<WebEngineInterfaceProc>(GetProcAddress(module, "WebEngineInterface"))
                                 : nullptr;
  // A file without the entry point, or one that answers null for this version, counts as kNoModule
  // just as a missing file does.
  return entry != nullptr ? entry(WEB_ENGINE_INTERFACE_VERSION) : nullptr;
}

WebEngineStatus Start(const char* modulePath, HWND window) {
  NativeWindow native;
  if (!GetNativeWindow(window, &native)) return WebEngineStatus::kNoDisplay;
  WebEngineModule* engine = LoadEngine(modulePath);
  if (engine == nullptr) return WebEngineStatus::kNoModule;
  if (!engine->Start(native.display.c_str())) return WebEngineStatus::kFailed;
  // Static, so that the address given to SetWaitSource stays valid after this function returns.
  static EngineWaitSource source(engine);
  detail::SetWaitSource(&source);
  g_engine = engine;
  return WebEngineStatus::kRunning;
}

}  // namespace

WebEngineStatus StartWebEngine(const char* modulePath, HWND window) {
  // Failures are remembered too: after kNoModule, a later call with another path or window gets
  // kNoModule again.
  static const WebEngineStatus status = Start(modulePath, window);
  return status;
}

WebEngineModule* RunningWebEngine() { return g_engine; }

void FinishWebEngine() {
  if (g_engine != nullptr) g_engine->Finish();
}

}  // namespace platform

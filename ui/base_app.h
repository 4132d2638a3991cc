// The application shell: start-up and release order of the engine, the resource manager and
// the input method; creation of the framework window; the pending-resource loop; the hand-over
// to the frame loop. Applications override the virtual operations.
#pragma once
#include <cstdint>

#include "engine/runtime.h"
#include "platform/types.h"
#include "ui/class_info.h"

class uiRoot;
struct WindowCreateInfo;
using ARGB = std::uint32_t;

// Stages of BaseApp::OnLoadProgress.
inline constexpr int LOAD_BEGIN = 0;
inline constexpr int LOAD_END = 1;
inline constexpr int LOAD_STEP = 2;

class BaseApp {
 public:
  BaseApp() = default;
  BaseApp(const BaseApp&) = delete;
  BaseApp& operator=(const BaseApp&) = delete;

  // Slot 0.
  virtual const ClassInfo* GetClassInfo() const;
  // Slot 1: the deleting destructor.
  virtual ~BaseApp() = default;
  // Slot 2: its result is the result of Init.
  virtual int OnInit();
  // Slot 3: 0 stops Release before anything is released.
  virtual int OnRelease();
  // Slot 4.
  virtual int LoadGlobalResources();
  // Slot 5: may change position, icons and cursor before the window is made.
  virtual void PreCreateWindow(const char* title, WindowCreateInfo* info);
  // Slot 6.
  virtual int LoadFrameworkResources(uiRoot* root);
  // Slot 7.
  virtual int InitFramework(uiRoot* root);
  // Slot 8: nonzero shows the window.
  virtual int OnFrameworkReady(uiRoot* root);
  // Slot 9: nonzero lets WM_CLOSE destroy the window.
  virtual int OnCloseQuery(uiRoot* root);
  // Slot 10.
  virtual void OnLoadProgress(uiRoot* root, int stage, int percent);

  int Init(HINSTANCE module, EngineParams* params, const char* banner);
  void Release(const char* text);
  platform::HWND CreateFramework(const char* title, int width, int height, std::uint32_t style,
                                 platform::HWND parent);
  int DestroyFramework(platform::HWND hwnd);
  int Run(platform::HWND hwnd, int mode, ARGB clearColor, std::uint32_t fps, std::uint32_t sleepMs);

 private:
  int BuildPendingResources(uiRoot* root);
};

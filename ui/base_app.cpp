/*
 * Runs an application's life around the engine: Init starts it, CreateFramework makes a window,
 * Run loads what the window needs and enters the frame loop, and Release takes everything down.
 * The virtual operations are called at fixed points between these steps, and most of their results
 * decide whether the next step happens. A window is known to callers by its handle alone, and its
 * uiRoot is looked up again on each call. Run needs the resource manager that Init checked for.
 */
#include "ui/base_app.h"

#include "engine/ime.h"
#include "engine/painter.h"
#include "engine/resource_manager.h"
#include "platform/window/window.h"
#include "ui/ui_root.h"

using namespace platform;

namespace {

// The last member is null because BaseApp has no base class to link to.
const ClassInfo kBaseAppClass = {"BaseApp", sizeof(BaseApp), nullptr};

constexpr char kDefaultBanner[] = "DARU'D ORAV ORAZUZ.";
constexpr char kDefaultReleaseText[] = "Successful release.";

// The flags make the call ignore the zero position and size. HWND_TOP raises the window once and
// does not keep it above others.
void ShowOnTop(HWND hwnd) { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW); }

// The root of a live framework window, or null.
uiRoot* RootOf(HWND hwnd) { return hwnd != nullptr && IsWindow(hwnd) ? uiRoot::FindRoot(hwnd) : nullptr; }

}  // namespace

const ClassInfo* BaseApp::GetClassInfo() const { return &kBaseAppClass; }
// The default hooks answer 1, which lets the step that called them go on, so an application
// overrides only those it needs.
int BaseApp::OnInit() { return 1; }
int BaseApp::OnRelease() { return 1; }
int BaseApp::LoadGlobalResources() { return 1; }
void BaseApp::PreCreateWindow(const char*, WindowCreateInfo*) {}
int BaseApp::LoadFrameworkResources(uiRoot*) { return 1; }
int BaseApp::InitFramework(uiRoot*) { return 1; }
int BaseApp::OnFrameworkReady(uiRoot*) { return 1; }
int BaseApp::OnCloseQuery(uiRoot*) { return 1; }
void BaseApp::OnLoadProgress(uiRoot*, int, int) {}

int BaseApp::Init(HINSTANCE module, EngineParams* params, const char* banner) {
  if (banner == nullptr || *banner == '\0') banner = kDefaultBanner;
  if (!EngineStartup(ENGINE_API_VERSION, module, params, banner)) return 0;
  if (ResourceManager::Instance() == nullptr) {
    EngineLog(LOG_INFO, "Can't create resource manager!");
    return 0;
  }
  if (!LoadGlobalResources()) {
    EngineLog(LOG_INFO, "Can't load global resources!");
    return 0;
  }
  // A missing input method is only logged, and start-up goes on without it.
  if (!ImeLoad()) EngineLog(LOG_INFO, "Can't load input method module!");
  return OnInit();
}

// Takes things down in the reverse of their start: the input method, the windows, the resource
// manager and last the engine. The windows go while the manager still exists.
void BaseApp::Release(const char* text) {
  if (!OnRelease()) return;
  ImeUnload();
  uiRoot::DestroyAll();
  if (ResourceManager::Instance() != nullptr) ResourceManager::Destroy();
  EngineShutdown(text != nullptr && *text != '\0' ? text : kDefaultReleaseText);
}

HWND BaseApp::CreateFramework(const char* title, int width, int height, std::uint32_t style, HWND parent) {
  if (parent != nullptr && !IsWindow(parent)) {
    EngineLog(LOG_INFO, "Parent window handle is invalid!");
    // A dead parent handle does not fail the call; the window is made without a parent.
    parent = nullptr;
  }
  // The nothrow form returns null when memory runs out, which the test below relies on.
  auto* root = new (std::nothrow) uiRoot(this);
  if (root == nullptr) {
    EngineLog(LOG_INFO, "Can't new framework interfaces!");
    return nullptr;
  }
  HWND hwnd = root->Create(title, width, height, style, parent);
  if (hwnd == nullptr) {
    // Only a failed Create deletes the root here. After success it lives on with its window and is
    // reached through the handle.
    delete root;
    EngineLog(LOG_INFO, "Can't create framework interfaces!");
    return nullptr;
  }
  return hwnd;
}

// Answers 0 for a null handle, a window already gone or one that has no root.
int BaseApp::DestroyFramework(HWND hwnd) {
  uiRoot* root = RootOf(hwnd);
  return root != nullptr ? root->Destroy() : 0;
}

// Answers 0 when a step before the loop fails; otherwise the result is that of the root's own
// loop, apart from the two early returns of 1.
int BaseApp::Run(HWND hwnd, int mode, ARGB clearColor, std::uint32_t fps, std::uint32_t sleepMs) {
  uiRoot* root = RootOf(hwnd);
  if (root == nullptr) return 0;
  // A second call for a running window neither loads again nor starts another loop.
  if (root->IsRunning()) return 1;
  if (!LoadFrameworkResources(root)) {
    EngineLog(LOG_INFO, "Can't load framework resources!");
    return 0;
  }
  ResourceManager* manager = ResourceManager::Instance();
  if (manager == nullptr) {
    EngineLog(LOG_INFO, "Can't access resource manager!");
    return 0;
  }
  if (manager->GetPendingCount() > 0) {
    int built = BuildPendingResources(root);
    // A quit message during loading (-1) is a normal end and becomes 1; a failed build stays 0.
    // Either way the frame loop is not entered.
    if (built <= 0) return built < 0 ? 1 : 0;
  }
  if (!InitFramework(root)) {
    EngineLog(LOG_INFO, "Can't initialize framework!");
    return 0;
  }
  // A 0 from the hook skips only this raise; the loop starts all the same. A window that had
  // pending resources was already shown while they were built.
  if (OnFrameworkReady(root)) ShowOnTop(hwnd);
  return root->Run(mode, clearColor, fps, sleepMs);
}

// Builds one pending resource per idle turn, drawing a black frame after each. Answers 1 when
// all are built, 0 on a failure and -1 when a quit message arrived first.
int BaseApp::BuildPendingResources(uiRoot* root) {
  ResourceManager* manager = ResourceManager::Instance();
  // Taken once as the base for the percentage. Run calls this only with a count above 0, so the
  // division below is never by zero.
  std::uint32_t total = manager->GetPendingCount();
  ShowOnTop(root->GetWindowHandle());
  OnLoadProgress(root, LOAD_BEGIN, 0);
  Painter* painter = root->GetPainter();
  if (painter == nullptr) return 0;
  while (true) {
    MSG msg;
    // Waiting messages are handled first, and a resource is built only when the queue is empty, so
    // the window keeps responding between builds.
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // PM_REMOVE has already taken WM_QUIT off the queue, so the caller has to learn of it from
      // the -1.
      if (msg.message == WM_QUIT) return -1;
      DispatchMessage(&msg);
      continue;
    }
    int remaining = manager->LoadNext();
    if (remaining < 0) {
      EngineLog(LOG_INFO, "Can't build framework resources!");
      return 0;
    }
    // With 8 in total and 6 remaining, 2 / 8 is reported as 25.
    float done = static_cast<float>(total - static_cast<std::uint32_t>(remaining)) / static_cast<float>(total);
    OnLoadProgress(root, LOAD_STEP, static_cast<int>(done * 100.0f));
    painter->BeginScene(0);
    painter->Clear(0xFF000000);
    root->Render();
    painter->EndScene(1);
    if (remaining == 0) {
      OnLoadProgress(root, LOAD_END, 0);
      return 1;
    }
  }
}

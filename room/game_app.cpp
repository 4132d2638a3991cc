#include "room/game_app.h"

#include <new>

#include "build_settings.h"
#include "engine/file_data.h"
#include "engine/resource_manager.h"
#include "engine/resource_pack.h"
#include "platform/clock.h"
#include "room/frame/game_frame.h"
#include "room/game_registration.h"
#include "room/loading_splash.h"
#include "ui/ui_root.h"

using namespace platform;

namespace {

void CentreAndShow(HWND splash) {
  RECT rect{};
  GetWindowRect(splash, &rect);
  int x = (GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2;
  SetWindowPos(splash, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

// The description inside the attached pack (or on disk before it), read with the pack password.
int LoadDescriptionThroughPacks(const char* name) {
  std::uint32_t size = 0;
  void* data = LoadFileData(name, &size);
  // Empty data would be taken for a file name by the reader.
  int ok = data != nullptr && size > 0 && LoadResourceXml(data, size, build_settings::kPackPassword, 0);
  FreeFileData(data);
  if (!ok) EngineLog(LOG_INFO, "Loading resources %s failure!", "resource.dat");
  return ok;
}

int LoadLooseDescription(const char* name) {
  char path[MAX_PATH] = {};
  if (MakePath(name, path) == nullptr || !LoadResourceXml(path, 0, nullptr, 0)) {
    EngineLog(LOG_INFO, "Loading resources configuration %s failure!", path);
    return 0;
  }
  return 1;
}

}  // namespace

int GameApp::LoadGlobalResources() {
  m_dwStartTick = GetTickCount();
  m_hSplash = g_GameRegistration.splash;
  if (m_hSplash != nullptr) CentreAndShow(m_hSplash);

  const char* pack = MakePath("resource.dat");
  bool attached = pack != nullptr && AttachPack(pack, build_settings::kPackPassword);
  int loaded = attached ? LoadDescriptionThroughPacks(g_GameRegistration.resourceXml)
                        : LoadLooseDescription(g_GameRegistration.resourceXml);
  if (!loaded) return 0;

  EngineLog(LOG_INFO, "Make Time = %d", static_cast<int>(GetTickCount() - m_dwStartTick));
  if (!LoadAllResources(m_hSplash, WM_SPLASH_PROGRESS)) {
    EngineLog(LOG_INFO, "Loading resources data failure!");
    return 0;
  }
  return 1;
}

int GameApp::InitFramework(uiRoot* root) {
  // The frame builds itself when it is attached: a frame that fails either step is freed
  // here, and the program ends without a window.
  auto* frame = new (std::nothrow) GameFrame();
  if (frame == nullptr || !frame->Create("主游戏框架", root->GetWidth(), root->GetHeight()) ||
      !root->AddChild(frame, 0, 0)) {
    delete frame;
    if (m_hSplash != nullptr) ShowWindow(m_hSplash, SW_HIDE);
    return 0;
  }
  m_pFrame = frame;
  return 1;
}

int GameApp::OnFrameworkReady(uiRoot*) {
  if (m_hSplash != nullptr) ShowWindow(m_hSplash, SW_HIDE);
  return 1;
}

int GameApp::OnCloseQuery(uiRoot*) { return m_pFrame != nullptr ? m_pFrame->OnCloseQuery() : 1; }

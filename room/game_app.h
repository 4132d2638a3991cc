// The program's application: loads the global resources while the splash is up, creates the
// room frame and answers the close query.
#pragma once
#include <cstdint>

#include "ui/base_app.h"

class GameFrame;

class GameApp : public BaseApp {
 public:
  GameApp() = default;
  ~GameApp() override = default;

  int LoadGlobalResources() override;
  int InitFramework(uiRoot* root) override;
  int OnFrameworkReady(uiRoot* root) override;
  int OnCloseQuery(uiRoot* root) override;

 private:
  // The room frame once attached; the window's control tree owns it.
  GameFrame* m_pFrame = nullptr;
  std::uint32_t m_dwStartTick = 0;
  platform::HWND m_hSplash = nullptr;
};

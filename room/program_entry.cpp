#include "room/program_entry.h"

#include "engine/runtime.h"
#include "engine/web_view.h"
#include "platform/command_line.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/signals.h"
#include "room/crash_handler.h"
#include "room/game_app.h"
#include "room/game_registration.h"
#include "room/loading_splash.h"
#include "room/net_client.h"

ZNLStartupProc g_pfnZNLStartup = nullptr;
ZNLCleanupProc g_pfnZNLCleanup = nullptr;

namespace {

constexpr char kNetworkLibrary[] = "ZozIrur.dll";
constexpr std::uint32_t kMainWindowStyle = 0x161;  // pop-up, system menu, minimise box, double clicks
// A start that fails after the network library loaded; the failing step's log line says why.
constexpr int kFailedStart = 1;

// The library from the program folder, else by bare name through the usual search.
bool LoadNetworkLibrary() {
  const char* path = MakePath(kNetworkLibrary);
  platform::HMODULE module = path ? platform::LoadLibrary(path) : nullptr;
  if (module == nullptr) {
    EngineLog(LOG_INFO, "LoadLibrary %s error", path ? path : kNetworkLibrary);
    module = platform::LoadLibrary(kNetworkLibrary);
  }
  if (module == nullptr) return false;
  g_pfnZNLStartup = reinterpret_cast<ZNLStartupProc>(platform::GetProcAddress(module, "ZNLStartup"));
  g_pfnZNLCleanup = reinterpret_cast<ZNLCleanupProc>(platform::GetProcAddress(module, "ZNLCleanup"));
  g_pfnZNLInterface = reinterpret_cast<ZNLInterfaceProc>(platform::GetProcAddress(module, "ZNLInterface"));
  if (g_pfnZNLStartup != nullptr) g_pfnZNLStartup();
  return true;
}

void ShowBoxesWithThisProgram() {
  char program[MAX_PATH];
  if (platform::GetModuleFileName(platform::GetModuleHandle(nullptr), program, sizeof program) != 0) {
    platform::SetMessageBoxProgram(program);
  }
}

EngineParams MakeEngineParams() {
  EngineParams params;
  params.noLogger = g_GameRegistration.noLogger;
  params.reserved = g_GameRegistration.engineReserved;
  params.soundOn = g_GameRegistration.soundOn;
  params.soundModule = MakePath("bass.dll");
  params.flashOn = 1;
  return params;
}

}  // namespace

int ProgramMain(int argc, const char* const* argv) {
  // Started to show a message box for a run of the program (a crashed one's apology
  // included), and nothing else.
  int boxStatus = 0;
  if (platform::RunMessageBoxHelper(argc, argv, &boxStatus)) return boxStatus;
  // The program folder and the work directory come first: every name below resolves against them.
  platform::InitProgramFile();
  ShowBoxesWithThisProgram();
  InstallCrashHandler("_crash", false);
  platform::SetCommandLine(argc, argv);
  InitModuleRecord(nullptr);
  platform::InstallQuitSignals();

  if (!LoadNetworkLibrary()) return -1;
  WebViewStartup();
  g_GameRegistration.splash = CreateLoadingSplash();

  GameApp app;
  EngineParams params = MakeEngineParams();
  bool ran = false;
  if (app.Init(platform::GetModuleHandle(nullptr), &params, nullptr)) {
    platform::HWND hwnd = app.CreateFramework(g_GameRegistration.title, static_cast<int>(g_GameRegistration.width),
                                              static_cast<int>(g_GameRegistration.height), kMainWindowStyle,
                                              nullptr);
    ran = hwnd != nullptr && app.Run(hwnd, 0, 0, 30, 1) != 0;
    app.DestroyFramework(hwnd);
  }
  app.Release(nullptr);
  WebViewCleanup();
  return ran ? 0 : kFailedStart;
}

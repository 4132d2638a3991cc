// A room frame built the way the program builds it: the program folder's skin loaded once,
// data files of the test's own in a work folder, a launch block under a token of the test's,
// a view of the test's own from the registered factory, a window root with a real window and
// a screen the test chooses. No connection is made (no socket factory).
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/handle_pool.h"
#include "engine/resource_manager.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "engine/sound.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/window/window.h"
#include "room/frame/game_frame.h"
#include "room/frame/screen_metrics.h"
#include "room/game_registration.h"
#include "room/game_view_base.h"
#include "room/launch_data.h"
#include "room/net_client.h"
#include "room/shared_block.h"
#include "tests/engine/file_test_log.h"
#include "tests/engine/resource_test_support.h"
#include "tests/game/program_skin.h"
#include "tests/support/program_modules.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/gui_test_support.h"

namespace frametest {

using Line = std::pair<std::string, std::uint32_t>;
using Tick = std::pair<std::uint32_t, std::uint32_t>;

// The card game's registration: a 1024 x 768 window, title 28, side 232, ad 165, four seats.
inline GameRegistration CardGameRegistration() {
  GameRegistration reg{};
  reg.titleHeight = 28;
  reg.sideWidth = 232;
  reg.width = 1024;
  reg.height = 768;
  reg.adHeight = 165;
  reg.maxSeats = 4;
  return reg;
}

// The view the factory makes: it records its timer ticks and answers the close question.
class ProbeView : public GameViewBase {
 public:
  // What the next view made does while it builds and when asked to quit.
  static bool& ForceMaximizedWhileBuilding() {
    static bool on = false;
    return on;
  }
  static std::int32_t& FrameInitAnswer() {
    static std::int32_t answer = 1;
    return answer;
  }

  std::int32_t OnGameMessage(std::uint16_t id, const std::uint8_t*, std::uint16_t) override {
    messages.push_back(id);
    return 1;
  }
  void OnSetup() override { ++setups; }
  std::int32_t OnFrameInit() override { return FrameInitAnswer(); }
  void OpenUrl(const char* url) override { opened.emplace_back(url != nullptr ? url : "(null)"); }
  bool OnCreate(int width, int height) override {
    if (ForceMaximizedWhileBuilding()) SetForceMaximized(1);
    return GameViewBase::OnCreate(width, height);
  }
  void OnGameTimer(std::uint32_t id, std::uint32_t secondsLeft) override { ticks.emplace_back(id, secondsLeft); }
  std::int32_t CanQuit() override {
    ++quitQuestions;
    return canQuit;
  }

  std::vector<Tick> ticks;
  std::vector<std::uint16_t> messages;
  std::vector<std::string> opened;
  int setups = 0;
  std::int32_t canQuit = 1;
  int quitQuestions = 0;
};

inline GameViewBase* MakeProbeView() { return new ProbeView(); }

// The frame, with the system lines it writes kept in order.
class ProbeFrame : public GameFrame {
 public:
  bool AddSystemMessage(const char* text, std::uint32_t kind) override {
    lines.emplace_back(text != nullptr ? text : "(null)", kind);
    return GameFrame::AddSystemMessage(text, kind);
  }
  ProbeView* View() const { return static_cast<ProbeView*>(m_pGameView); }

  std::vector<Line> lines;
};

// The frame that gets the window's messages first, as the framework window's root gives them
// to the holder of ROLE_MAIN; null: none.
inline GameFrame*& RoutedFrame() {
  static GameFrame* frame = nullptr;
  return frame;
}

inline platform::LRESULT HostProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                                  platform::LPARAM lParam) {
  if (RoutedFrame() != nullptr) return RoutedFrame()->WindowProc(message, wParam, lParam);
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

// A stand-in root whose window is real: the frame's timers, ad page and chat view live in it.
class WindowRoot : public guitest::TestRoot {
 public:
  WindowRoot() : TestRoot(1024, 768) {
    static const bool registered = [] {
      platform::WNDCLASSEX wc{0, &HostProc, nullptr, "GameFrameTestHost"};
      return platform::RegisterClassEx(&wc);
    }();
    EXPECT_TRUE(registered);
    hwnd = platform::CreateWindowEx(0, "GameFrameTestHost", "room", platform::WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                                    nullptr, nullptr, nullptr);
  }
  ~WindowRoot() override { platform::DestroyWindow(hwnd); }
  platform::HWND GetWindowHandle() override { return hwnd; }
  platform::HWND hwnd = nullptr;
};

// The engine and the program folder's skin, for one suite of tests, with a sound table that
// records what plays.
inline bool LoadSkin() {
  InitHandlePools();  // once per process; later calls refuse, which is fine here
  SetSoundModuleLoader(resource_test::RecordingSoundLoader);
  SoundInit(nullptr, 44100);
  return tabletest::LoadProgramSkin((test_support::ProgramDir() + "/").c_str());
}

inline void ReleaseSkin() {
  ResourceManager::Destroy();
  DetachAllPacks();
  SoundShutdown();
  SetSoundModuleLoader(nullptr);
}

// Whether this thread has a quit message waiting; it is left there. Taking it would end this
// thread's message loop for good, so the tests' quits happen on threads of their own.
inline bool QuitPending() {
  platform::MSG msg;
  return platform::PeekMessage(&msg, nullptr, platform::WM_QUIT, platform::WM_QUIT, platform::PM_NOREMOVE);
}

// Runs step on a thread of its own; true when it posted the quit message there.
inline bool QuitsOnItsOwnThread(const std::function<void()>& step) {
  bool quit = false;
  std::thread([&] {
    step();
    platform::MSG msg;
    quit = platform::PeekMessage(&msg, nullptr, platform::WM_QUIT, platform::WM_QUIT, platform::PM_REMOVE);
  }).join();
  return quit;
}

// The window's messages of one number taken; true when there was one.
inline bool TakePosted(platform::HWND hwnd, platform::UINT message) {
  bool found = false;
  platform::MSG msg;
  while (platform::PeekMessage(&msg, hwnd, message, message, platform::PM_REMOVE)) found = true;
  return found;
}

// The ids the launch block gives the own player.
inline constexpr std::uint32_t kOwnIdHigh = 7;
inline constexpr std::uint32_t kOwnIdLow = 1234;

class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SkinLoaded() = LoadSkin(); }
  static void TearDownTestSuite() { ReleaseSkin(); }
  static bool& SkinLoaded() {
    static bool loaded = false;
    return loaded;
  }

  void SetUp() override {
    ASSERT_TRUE(SkinLoaded()) << "the program folder's skin: " << test_support::ProgramDir();
    const std::string folder = test_support::ProgramDir() + "/";
    std::filesystem::create_symlink(folder + "ChatView.html", work_.File("ChatView.html"));
    std::filesystem::create_symlink(folder + "Shared.so", work_.File("Shared.so"));
    ASSERT_EQ(SetWorkPath(work_.path().c_str()), 1);
    registration_ = CardGameRegistration();
    RegisterGame(&registration_, &factory_);
    SetScreen(1280, 1024);
    savedNetFactory_ = g_pfnZNLInterface;
    g_pfnZNLInterface = nullptr;
    WriteLaunchBlock();
    ProbeView::ForceMaximizedWhileBuilding() = false;
    ProbeView::FrameInitAnswer() = 1;
  }

  void TearDown() override {
    RoutedFrame() = nullptr;
    // As the window's tree does it: detached first, then deleted.
    if (frame_ != nullptr) frame_->RemoveFromParent(false);
    delete frame_;
    frame_ = nullptr;
    EXPECT_FALSE(QuitPending()) << "a quit on the test thread would end its message loop";
    if (test_support::SharedDataStore() != nullptr) test_support::SharedDataStore()->Remove(token_.c_str());
    const char* argv[] = {"test"};
    platform::SetCommandLine(1, argv);
    g_pfnZNLInterface = savedNetFactory_;
    SetFakeScreen(nullptr);
    platform::SetFakeClock(nullptr);
    RegisterGame(nullptr, nullptr);
    SetWorkPath((test_support::ProgramDir() + "/").c_str());
  }

  void SetScreen(int width, int height) {
    screen_.size = {width, height};
    screen_.workArea = {0, 0, width, height - 30};
    SetFakeScreen(&screen_);
  }

  void WriteLaunchBlock(int port = 1) {
    LaunchData data;
    std::snprintf(data.host, sizeof data.host, "127.0.0.1");
    std::snprintf(data.port, sizeof data.port, "%d", port);
    data.userIdHigh = kOwnIdHigh;
    data.userIdLow = kOwnIdLow;
    std::snprintf(data.windowTitle, sizeof data.windowTitle, "room window");
    std::snprintf(data.roomName, sizeof data.roomName, "room");
    SharedBlock writer;
    ASSERT_EQ(writer.Load(test_support::SharedDataModulePath().c_str()), 1);
    ASSERT_EQ(writer.CopyIn(&data), 1);
    ASSERT_EQ(writer.Write(token_.c_str()), 1);
    const char* argv[] = {"ShowHand", token_.c_str()};
    platform::SetCommandLine(2, argv);
  }

  // Makes the frame and attaches it, which builds it; a frame that did not build is freed.
  bool Build() {
    frame_ = new ProbeFrame();
    if (frame_->Create(nullptr, 1024, 768) && root_.AddChild(frame_, 0, 0)) return true;
    delete frame_;
    frame_ = nullptr;
    return false;
  }

  ProbeView* View() const { return frame_->View(); }

  test_support::TempDir work_;
  std::string token_ = "frame_test_" + std::to_string(getpid());
  GameRegistration registration_{};
  GameViewFactory factory_{&MakeProbeView};
  ScreenMetrics screen_{};
  ZNLInterfaceProc savedNetFactory_ = nullptr;
  WindowRoot root_;
  ProbeFrame* frame_ = nullptr;
};

}  // namespace frametest

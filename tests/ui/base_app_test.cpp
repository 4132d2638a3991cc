/*
 * Takes the application shell through Init, CreateFramework, Run, DestroyFramework and Release
 * with a real window, and checks which application callbacks it makes and in what order. The
 * fixture places the program in a temporary folder with four small bitmaps, and RecordingApp
 * writes each recorded callback into calls, which the tests compare as a whole. Run returns once a
 * quit message is found, so each test that enters the loop arranges for one: from InitFramework,
 * from a control, or before Run.
 */
#include "ui/base_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resource_manager.h"
#include "engine/runtime_state.h"
#include "platform/module.h"
#include "platform/window/window.h"
#include "tests/support/bmp_file.h"
#include "tests/support/temp_dir.h"
#include "ui/gui/gui.h"
#include "ui/ui_root.h"

namespace {

using platform::HWND;

// An application that records which of its operations the shell calls.
class RecordingApp : public BaseApp {
 public:
  std::vector<std::string> calls;
  std::string description;  // loaded, not built, by the global-resource step
  // OnRelease's answer: 0 makes the shell refuse the release.
  int releaseAnswer = 1;
  GUI* childToAdd = nullptr;

  int LoadGlobalResources() override {
    calls.push_back("global");
    // Without a description the step succeeds with nothing to load, so those tests see no progress
    // calls.
    if (description.empty()) return 1;
    return LoadResourceXml(description.data(), static_cast<std::uint32_t>(description.size()), nullptr, 0);
  }
  int InitFramework(uiRoot* root) override {
    calls.push_back("init framework");
    // The added child then has to post the quit itself, or Run would not return.
    if (childToAdd != nullptr) return root->AddChild(childToAdd, 0, 0);
    platform::PostQuitMessage(0);
    return 1;
  }
  int OnFrameworkReady(uiRoot*) override {
    calls.push_back("ready");
    return 1;
  }
  int OnRelease() override { return releaseAnswer; }
  void OnLoadProgress(uiRoot*, int stage, int percent) override {
    calls.push_back("progress " + std::to_string(stage) + " " + std::to_string(percent));
  }
};

class BaseAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts the program in the temporary folder, where the tests then find its log as App~0.log.
    platform::SetProgramFile(dir_.File("App").c_str());
    for (int i = 0; i < 4; ++i) dir_.Write("t" + std::to_string(i) + ".bmp", test_support::SolidBmp(4, 4, 9, 9, 9));
  }
  void TearDown() override {
    // A test may have left a refusal set; the engine's global state has to be gone before the next
    // test starts.
    app_.releaseAnswer = 1;
    app_.Release(nullptr);
  }

  // Leaves the textures declared but not built, so that Run has work to report. A failed ASSERT
  // leaves this function only, and the calling test goes on.
  void StartWithFourPendingTextures() {
    app_.description = "<resources name=\"PUBLIC\">";
    for (int i = 0; i < 4; ++i) {
      app_.description += "<texture filename=\"t" + std::to_string(i) + ".bmp\" resname=\"t" + std::to_string(i) + "\"/>";
    }
    app_.description += "</resources>";
    EngineParams params;
    ASSERT_EQ(app_.Init(nullptr, &params, nullptr), 1);
    ASSERT_EQ(ResourceManager::Instance()->GetPendingCount(), 4u);
    hwnd_ = app_.CreateFramework("test", 64, 48, 0, nullptr);
    ASSERT_NE(hwnd_, nullptr);
  }

  test_support::TempDir dir_;
  RecordingApp app_;
  HWND hwnd_ = nullptr;
};

TEST_F(BaseAppTest, BuildsPendingResourcesWithProgressThenInitialisesAndRuns) {
  StartWithFourPendingTextures();
  EXPECT_EQ(app_.Run(hwnd_, 0, 0, 30, 1), 1);
  // Each of the four textures is worth 25 percent, and the framework is initialised only after the
  // last. The quit posted in InitFramework does not keep "ready" from being called.
  std::vector<std::string> expected = {"global",       "progress 0 0",   "progress 2 25", "progress 2 50",
                                       "progress 2 75", "progress 2 100", "progress 1 0",  "init framework",
                                       "ready"};
  EXPECT_EQ(app_.calls, expected);
  EXPECT_NE(GetResource(RES_TEXTURE, "t3"), 0u);
  EXPECT_TRUE(platform::IsWindowVisible(hwnd_));
  EXPECT_EQ(app_.DestroyFramework(hwnd_), 1);
  // The window is already gone, so a second call answers 0.
  EXPECT_EQ(app_.DestroyFramework(hwnd_), 0);
}

TEST_F(BaseAppTest, AQuitWhileBuildingEndsRunBeforeTheFrameworkIsInitialised) {
  StartWithFourPendingTextures();
  // The quit already waits when Run starts, so no texture is reported as built, yet Run still
  // answers 1.
  platform::PostQuitMessage(0);
  EXPECT_EQ(app_.Run(hwnd_, 0, 0, 30, 1), 1);
  EXPECT_EQ(app_.calls, (std::vector<std::string>{"global", "progress 0 0"}));
  app_.DestroyFramework(hwnd_);
}

// Asks the shell to run the window again from inside the running loop, then ends it.
class ReentrantControl : public GUI {
 public:
  BaseApp* app = nullptr;
  HWND hwnd = nullptr;
  int answer = -1;
  bool OnUpdate(float seconds) override {
    // The -1 lets only the first update make the nested call; the quit posted after it ends the
    // outer loop.
    if (answer < 0) {
      answer = app->Run(hwnd, 0, 0, 30, 1);
      platform::PostQuitMessage(0);
    }
    return GUI::OnUpdate(seconds);
  }
};

TEST_F(BaseAppTest, RunOnAWindowWhoseLoopRunsAnswers1AtOnce) {
  EngineParams params;
  ASSERT_EQ(app_.Init(nullptr, &params, nullptr), 1);
  hwnd_ = app_.CreateFramework("test", 64, 48, 0, nullptr);
  ASSERT_NE(hwnd_, nullptr);
  auto* control = new ReentrantControl;
  ASSERT_TRUE(control->Create("reentrant", 10, 10, nullptr, 0));
  control->app = &app_;
  control->hwnd = hwnd_;
  app_.childToAdd = control;
  EXPECT_EQ(app_.Run(hwnd_, 0, 0, 30, 1), 1);
  EXPECT_EQ(control->answer, 1);
  // Each entry appears once, so the nested Run did not initialise the framework again.
  EXPECT_EQ(app_.calls, (std::vector<std::string>{"global", "init framework", "ready"}));
  app_.DestroyFramework(hwnd_);
}

TEST_F(BaseAppTest, AReleaseRefusedByTheApplicationKeepsEverything) {
  EngineParams params;
  ASSERT_EQ(app_.Init(nullptr, &params, nullptr), 1);
  hwnd_ = app_.CreateFramework("test", 64, 48, 0, nullptr);
  ResourceManager* manager = ResourceManager::Instance();
  app_.releaseAnswer = 0;
  app_.Release(nullptr);
  // The logger, the resource manager, the window and its root must all outlast the refused
  // release.
  EXPECT_NE(engine_state::g_logger, nullptr);
  EXPECT_EQ(ResourceManager::Instance(), manager);
  EXPECT_TRUE(platform::IsWindow(hwnd_));
  EXPECT_NE(uiRoot::FindRoot(hwnd_), nullptr);

  app_.releaseAnswer = 1;
  app_.Release(nullptr);
  EXPECT_EQ(engine_state::g_logger, nullptr);
  EXPECT_EQ(uiRoot::FindRoot(hwnd_), nullptr);
  // Read after the release, whose success message must be the very last thing in the log.
  std::string log = dir_.Read("App~0.log");
  std::string last = "] Successful release.\r\n\r";
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

TEST_F(BaseAppTest, NullOrDeadWindowsAreRefused) {
  EXPECT_EQ(app_.DestroyFramework(nullptr), 0);
  EXPECT_EQ(app_.Run(nullptr, 0, 0, 30, 1), 0);
  EXPECT_STREQ(app_.GetClassInfo()->name, "BaseApp");
  EXPECT_EQ(app_.GetClassInfo()->base, nullptr);
}

TEST_F(BaseAppTest, AFailingGlobalResourceStepIsLoggedAndInitFails) {
  app_.description = "<resources name=\"bad.name\">";
  EngineParams params;
  EXPECT_EQ(app_.Init(nullptr, &params, nullptr), 0);
  // Release also works after a failed Init, and TearDown calls it once more.
  app_.Release(nullptr);
  EXPECT_NE(dir_.Read("App~0.log").find("] Can't load global resources!\r\n\r"), std::string::npos);
}

}  // namespace

// The table's Flash animation: a Flash control that a right press ends when it takes input,
// without telling its owner of the right button; movie commands end it as in its base.
#include "game/flash_anim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/flash_module.h"
#include "engine/handle_pool.h"
#include "engine/show.h"
#include "engine/show_handle.h"
#include "platform/clock.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/gui_test_support.h"

using namespace guitest;

namespace {

// The fake clock is a plain function without state of its own, so the time lives in a global that
// the tests move forward.
std::uint32_t g_now = 0;
std::uint32_t FakeNow() { return g_now; }

// Searches each line for a fragment, so a check can name just the notification code and ignore the
// sender and the other arguments.
bool Has(const Log& log, const std::string& part) {
  for (const std::string& line : log) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// A 128 x 128 animation on a panel that records its notifications, playing a movie of 24
// frames at 12 a second.
class FlashAnimTest : public ::testing::Test {
 protected:
  // The handle pools, the Flash module and the clock are set up before the control that plays a
  // movie. The log is cleared last, so the tests see no notifications from the setup.
  void SetUp() override {
    InitHandlePools();
    LoadFlashModule(nullptr);
    g_now = 5000;
    platform::SetFakeClock(FakeNow);
    root_ = std::make_unique<TestRoot>(400, 300);
    root_->painter = &painter_;
    panel_ = new RecordingControl(&log_, "panel", 300, 300);
    ASSERT_TRUE(root_->AddChild(panel_, 0, 0));
    anim_ = new FlashAnim;
    ASSERT_TRUE(anim_->Create("等待动画", 128, 128, nullptr, 0));
    ASSERT_TRUE(panel_->AddChild(anim_, 10, 20));
    // Both strings are built with explicit lengths, because a plain C string would end at the
    // first zero byte.
    const std::string body("\x00\x00\x0C\x18\x00\x00\x00", 7);
    dir_.Write("wait.swf", std::string("FWS\x06\x0F\x00\x00\x00", 8) + body);
    ASSERT_TRUE(anim_->Play(dir_.File("wait.swf").c_str(), 2, true, true));
    Frame();
    log_.clear();
  }
  void TearDown() override {
    // The tree goes first, while the clock and the module it was built on are still in place.
    root_.reset();
    platform::SetFakeClock(nullptr);
    UnloadFlashModule();
  }
  // The step passed here does not decide when a play ends. That follows g_now, which a test must
  // move itself.
  void Frame() {
    root_->UpdateTree(0.02f);
    root_->Render();
  }
  // An end tick of 0 means that no play is running.
  bool Playing() const { return anim_->GetEndTick() != 0; }

  Log log_;
  test_support::TempDir dir_;
  RecordingPainter painter_;
  std::unique_ptr<TestRoot> root_;
  RecordingControl* panel_ = nullptr;
  FlashAnim* anim_ = nullptr;
};

TEST_F(FlashAnimTest, AnswersWithTheFlashControlsRecord) {
  EXPECT_EQ(anim_->GetClassInfo(), &uiFlashCtrl::kClassInfo);
  EXPECT_TRUE(anim_->IsVisible());
  EXPECT_TRUE(Playing());
}

TEST_F(FlashAnimTest, ARightPressEndsThePlayAndTheControlHidesAtTheNextFrame) {
  // The point lies inside the animation, which covers x 10 to 137 and y 20 to 147.
  root_->Mouse(WM_RBUTTONDOWN, 50, 60);
  EXPECT_FALSE(Playing());
  // The press only ends the play. Hiding waits for the update in the next Frame().
  EXPECT_TRUE(anim_->IsVisible());
  root_->Mouse(WM_RBUTTONUP, 50, 60);
  Frame();
  EXPECT_FALSE(anim_->IsVisible());
  EXPECT_FALSE(GetShow(anim_->GetShowHandle())->IsPlaying());
  EXPECT_FALSE(Has(log_, ",0x104,")) << "no right-button notification";
}

TEST_F(FlashAnimTest, ALeftClickDoesNotEndIt) {
  root_->Mouse(WM_LBUTTONDOWN, 50, 60);
  root_->Mouse(WM_LBUTTONUP, 50, 60);
  Frame();
  EXPECT_TRUE(Playing());
  EXPECT_TRUE(anim_->IsVisible());
}

TEST_F(FlashAnimTest, OnlyThePressStateStopsAndNoStateIsNotified) {
  // MSTATE_DOWN must stay the last case: it ends the play, and the cases before it expect the play
  // to be running.
  struct Case {
    MouseState state;
    bool stops;
  } cases[] = {{MSTATE_UP, false},     {MSTATE_CLICK, false}, {MSTATE_DBLCLK, false},
               {MSTATE_CANCEL, false}, {MSTATE_DOWN, true}};
  for (const Case& c : cases) {
    anim_->OnRButton(5, 5, c.state);
    EXPECT_EQ(Playing(), !c.stops) << c.state;
  }
  EXPECT_FALSE(Has(log_, ",0x104,"));
}

TEST_F(FlashAnimTest, WithInputOffTheMouseDoesNotStopIt) {
  // With input off the animation is passed over and the panel beneath gets the press. The panel
  // sits at 0, 0, so the coordinates stay 50, 60.
  anim_->EnableInput(false);
  root_->Mouse(WM_RBUTTONDOWN, 50, 60);
  root_->Mouse(WM_RBUTTONUP, 50, 60);
  Frame();
  EXPECT_TRUE(Playing());
  EXPECT_TRUE(anim_->IsVisible());
  EXPECT_TRUE(Has(log_, "panel:rbutton(50,60,1)")) << "the press reached the panel instead";
}

TEST_F(FlashAnimTest, AMovieCommandOrTheEndOfThePlayTimeEndsIt) {
  // The command is queued on the show and takes effect in the next frame.
  GetShow(anim_->GetShowHandle())->PushCommand("done", "");
  Frame();
  EXPECT_FALSE(anim_->IsVisible());

  ASSERT_TRUE(anim_->Play(dir_.File("wait.swf").c_str(), 2, true, true));
  // The second play shows the control again. It is still up 9999 ms after the start and gone at
  // exactly 10000.
  g_now += 9999;
  Frame();
  EXPECT_TRUE(anim_->IsVisible());
  g_now += 1;
  Frame();
  EXPECT_FALSE(anim_->IsVisible());
}

}  // namespace

// The Flash control: hidden until it plays, plays its show for ten seconds by the clock or
// until the movie sends a command, then stops the movie and hides at its next draw.
#include "ui/flash_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/flash_module.h"
#include "engine/show.h"
#include "engine/show_handle.h"
#include "platform/clock.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/gui_test_support.h"

using namespace guitest;

namespace {

// Milliseconds read through the fake clock. SetUp puts it back to 1000 before each test, so a
// ten-second play started there ends at tick 11000.
std::uint32_t g_now = 0;
std::uint32_t FakeNow() { return g_now; }

// Records the shows queued besides what the recording painter keeps.
class ShowPainter : public RecordingPainter {
 public:
  struct Queued {
    int x, y;
    HSHOW show;
  };
  std::vector<Queued> shows;
  int DrawShow(const RECT* clip, int x, int y, int, int, std::uint32_t, HSHOW show) override {
    // The control is expected to queue its show without a clip rectangle; a failure is reported
    // from inside the draw that caused it.
    EXPECT_EQ(clip, nullptr);
    shows.push_back({x, y, show});
    return 1;
  }
};

// Counts its updates and keeps the commands it receives; passes them to the base unless told.
class RecordingFlash : public uiFlashCtrl {
 public:
  // Counting before handing on lets a test tell a control that was skipped from one that was
  // updated with nothing to do.
  bool OnUpdate(float seconds) override {
    ++updates;
    return uiFlashCtrl::OnUpdate(seconds);
  }
  // Each command is kept as "command|arguments", so "say" with "hello" becomes "say|hello". The
  // base handler is what ends the play; with callBase false the command is recorded and the movie
  // goes on.
  void OnFlashCommand(std::string* command, std::string* arguments) override {
    commands.push_back(*command + "|" + *arguments);
    if (callBase) uiFlashCtrl::OnFlashCommand(command, arguments);
  }
  int updates = 0;
  bool callBase = true;
  std::vector<std::string> commands;
};

// Matches all four edges exactly, so a larger rectangle that merely covers r does not count.
bool HasRect(const std::vector<RECT>& rects, RECT r) {
  for (const RECT& x : rects) {
    if (x.left == r.left && x.top == r.top && x.right == r.right && x.bottom == r.bottom) return true;
  }
  return false;
}

class FlashCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitHandlePools();
    LoadFlashModule(nullptr);
    g_now = 1000;
    platform::SetFakeClock(FakeNow);
    root_.painter = &painter_;
    // A movie of 24 frames at 12 a second, its frame rectangle empty.
    const std::string body("\x00\x00\x0C\x18\x00\x00\x00", 7);
    dir_.Write("say01.swf", std::string("FWS\x06\x0F\x00\x00\x00", 8) + body);
    movie_ = dir_.File("say01.swf");
    ASSERT_TRUE(flash_.Create("emote", 200, 150, nullptr, 0));
    ASSERT_TRUE(root_.AddChild(&flash_, 10, 20));
  }
  void TearDown() override {
    platform::SetFakeClock(nullptr);
    UnloadFlashModule();
  }
  // One pass in the order the control relies on: the update takes a movie command, and the draw
  // after it notices that the play is over and hides the control. The 0.02 seconds do not move
  // g_now, so a play runs out only when a test advances the clock.
  void Frame() {
    root_.UpdateTree(0.02f);
    root_.Render();
  }
  Show* TheShow() { return GetShow(flash_.GetShowHandle()); }

  // Members are destroyed in reverse order, after TearDown has unloaded the module: flash_ goes
  // first, while the root it was added to and the painter still exist.
  test_support::TempDir dir_;
  std::string movie_;
  ShowPainter painter_;
  TestRoot root_{400, 300};
  RecordingFlash flash_;
};

TEST_F(FlashCtrlTest, StartsHiddenAndAsleepWithItsOwnClassRecord) {
  EXPECT_STREQ(flash_.GetClassInfo()->name, "uiFlashCtrl");
  EXPECT_EQ(flash_.GetClassInfo()->base, &GUI::kClassInfo);
  EXPECT_EQ(flash_.GetClassInfo()->size, sizeof(uiFlashCtrl));
  EXPECT_FALSE(flash_.IsVisible());
  EXPECT_EQ(flash_.GetDuration(), 10u);
  EXPECT_EQ(flash_.GetShowHandle(), 0u);
  Frame();
  EXPECT_EQ(flash_.updates, 0);
  EXPECT_TRUE(painter_.shows.empty());
}

TEST_F(FlashCtrlTest, APlayLastsTenSecondsThenStopsTheMovieAndHides) {
  ASSERT_TRUE(flash_.Play(movie_.c_str(), 1, true, true));
  ASSERT_NE(TheShow(), nullptr);
  EXPECT_TRUE(flash_.IsVisible());
  EXPECT_EQ(flash_.GetEndTick(), 11000u);
  EXPECT_TRUE(TheShow()->IsPlaying());
  EXPECT_TRUE(TheShow()->GetLoop());
  // The last step sets the clock to 10999, one millisecond before the end tick, and the movie must
  // still be drawn.
  for (std::uint32_t at : {0u, 5000u, 9999u}) {
    g_now = 1000 + at;
    painter_.invalidated.clear();
    Frame();
    ASSERT_FALSE(painter_.shows.empty()) << at;
    EXPECT_EQ(painter_.shows.back().x, 10);
    EXPECT_EQ(painter_.shows.back().y, 20);
    EXPECT_EQ(painter_.shows.back().show, flash_.GetShowHandle());
    EXPECT_TRUE(HasRect(painter_.invalidated, {10, 20, 210, 170})) << at;  // every frame
    EXPECT_TRUE(flash_.IsVisible()) << at;
  }
  std::size_t queued = painter_.shows.size();
  int updates = flash_.updates;
  g_now = 11000;
  Frame();
  EXPECT_FALSE(flash_.IsVisible());
  EXPECT_EQ(painter_.shows.size(), queued);
  EXPECT_FALSE(TheShow()->IsPlaying());
  // The frame that ends the play still counts one update, because the control goes inactive only
  // in the draw that follows it. That draw queues no show.
  EXPECT_EQ(flash_.updates, updates + 1);
  Frame();
  EXPECT_EQ(flash_.updates, updates + 1);  // inactive: no longer updated

  // The show is kept and reused by the next play.
  HSHOW show = flash_.GetShowHandle();
  ASSERT_TRUE(flash_.Play(movie_.c_str(), 1, false, false));
  EXPECT_EQ(flash_.GetShowHandle(), show);
  EXPECT_TRUE(flash_.IsVisible());
  EXPECT_FALSE(TheShow()->GetLoop());
}

TEST_F(FlashCtrlTest, QualityTakesLowMediumAndHighForAnyOther) {
  struct Case {
    std::uint8_t quality;
    const char* name;
  } cases[] = {{0, "Low"}, {1, "Medium"}, {7, "High"}, {2, "High"}, {255, "High"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(flash_.Play(movie_.c_str(), c.quality, false, false));
    // The braces turn the byte into an int so that a failure prints a number and not a character.
    EXPECT_STREQ(TheShow()->GetQuality(), c.name) << int{c.quality};
  }
}

TEST_F(FlashCtrlTest, RewindStartsTheMovieAtItsFirstFrame) {
  ASSERT_TRUE(flash_.Play(movie_.c_str(), 1, true, false));
  EXPECT_EQ(TheShow()->GetCurrentFrame(), 0);
  g_now += 1000;
  // 1000 ms at 12 frames a second is frame 12. The clock then stands still, so only the second
  // Play can bring the frame back to 0.
  EXPECT_EQ(TheShow()->GetCurrentFrame(), 12);
  ASSERT_TRUE(flash_.Play(movie_.c_str(), 1, true, false));
  EXPECT_EQ(TheShow()->GetCurrentFrame(), 0);
  EXPECT_TRUE(TheShow()->IsPlaying());
}

TEST_F(FlashCtrlTest, AMovieCommandEndsThePlayAndOnlyOneIsTakenAFrame) {
  ASSERT_TRUE(flash_.Play(movie_.c_str(), 1, true, false));
  TheShow()->PushCommand("say", "hello");
  TheShow()->PushCommand("next", "");
  // The update takes "say" alone, the base handler sets the end tick to 0, and the draw of the
  // same frame hides the control.
  Frame();
  EXPECT_EQ(flash_.commands, (std::vector<std::string>{"say|hello"}));
  EXPECT_EQ(flash_.GetEndTick(), 0u);
  EXPECT_FALSE(flash_.IsVisible());
  std::string command, arguments;
  // Popping "next" shows that it was left waiting, and also removes it before the second half
  // queues its own commands.
  ASSERT_EQ(TheShow()->PopCommand(&command, &arguments), 1);
  EXPECT_EQ(command, "next");

  // A control that does not end on commands takes them one per update and plays on.
  flash_.callBase = false;
  flash_.commands.clear();
  ASSERT_TRUE(flash_.Play(movie_.c_str(), 1, true, false));
  TheShow()->PushCommand("a", "1");
  TheShow()->PushCommand("b", "2");
  Frame();
  EXPECT_EQ(flash_.commands.size(), 1u);
  Frame();
  // By now both commands have been taken; this extra frame shows that an empty queue adds nothing
  // to the list.
  Frame();
  EXPECT_EQ(flash_.commands, (std::vector<std::string>{"a|1", "b|2"}));
  EXPECT_TRUE(flash_.IsVisible());
}

TEST_F(FlashCtrlTest, StopHidesAtTheNextDrawAndStopsTheMovie) {
  ASSERT_TRUE(flash_.Play(movie_.c_str(), 1, true, true));
  Frame();
  EXPECT_TRUE(flash_.Stop());
  // Stop leaves the control visible and the movie running; the draw does the rest. Render is
  // called without an update to show that the draw alone is enough.
  EXPECT_TRUE(flash_.IsVisible());
  EXPECT_TRUE(TheShow()->IsPlaying());
  root_.Render();
  EXPECT_FALSE(flash_.IsVisible());
  EXPECT_FALSE(TheShow()->IsPlaying());
}

TEST_F(FlashCtrlTest, AMovedControlRepaintsWhereItWas) {
  ASSERT_TRUE(flash_.Play(movie_.c_str(), 1, true, true));
  Frame();
  painter_.invalidated.clear();
  flash_.MoveTo(50, 60);
  Frame();
  // The old place and the new one are both repainted, each being the position plus 200 x 150. The
  // frame after that must leave the old place alone, so it is reported just once.
  EXPECT_TRUE(HasRect(painter_.invalidated, {10, 20, 210, 170}));
  EXPECT_TRUE(HasRect(painter_.invalidated, {50, 60, 250, 210}));
  EXPECT_EQ(painter_.shows.back().x, 50);
  painter_.invalidated.clear();
  Frame();
  EXPECT_FALSE(HasRect(painter_.invalidated, {10, 20, 210, 170}));
}

TEST_F(FlashCtrlTest, WithoutAShowNothingPlaysAndTheChildrenWait) {
  UnloadFlashModule();
  EXPECT_FALSE(flash_.Play(movie_.c_str(), 1, true, false));
  EXPECT_FALSE(flash_.IsVisible());
  EXPECT_EQ(flash_.GetShowHandle(), 0u);

  Log log;
  RecordingControl child(&log, "child");
  ASSERT_TRUE(flash_.AddChild(&child, 0, 0));
  // The failed Play left the control hidden. It is woken and shown by hand so that the frame
  // reaches it; otherwise the silent child would prove nothing about the lacking show.
  flash_.SetActive(true);
  flash_.Show(true);
  log.clear();
  Frame();
  // The message is evaluated only when the check fails, and then the log has a first entry.
  EXPECT_TRUE(log.empty()) << log.front();
  // With a show the children follow; without a painter too.
  LoadFlashModule(nullptr);
  ASSERT_TRUE(flash_.Play(movie_.c_str(), 1, true, false));
  Frame();
  EXPECT_EQ(log, (Log{"child:update", "child:draw(10,20)(10,10)"}));
  root_.painter = nullptr;
  // Called directly with no painter on the root: both calls must still return true.
  EXPECT_TRUE(flash_.OnDraw(10, 20, 200, 150));
  EXPECT_TRUE(flash_.OnUpdate(0));
}

TEST_F(FlashCtrlTest, TheDestructorReleasesTheShow) {
  HSHOW show = 0;
  {
    uiFlashCtrl flash;
    ASSERT_TRUE(flash.Create("emote", 20, 20, nullptr, 0));
    ASSERT_TRUE(flash.Play(movie_.c_str(), 1, true, false));
    show = flash.GetShowHandle();
    ASSERT_NE(GetShow(show), nullptr);
  }
  EXPECT_EQ(GetShow(show), nullptr);
}

}  // namespace

// The frame's timers: game timers counting down once a second, the auto-close countdowns
// after a lost connection and their quit, and the three answers to a close request.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "tests/room/game_frame_fixture.h"

using frametest::Line;
using frametest::QuitPending;
using frametest::QuitsOnItsOwnThread;
using frametest::Tick;

namespace {

// Works on a built frame whose recorded lines are cleared, so comparisons see only the lines that
// a test itself causes.
class GameFrameTimerTest : public frametest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Build());
    frame_->lines.clear();
  }
  // Sends WM_TIMER straight to the window procedure, so no real time passes. The id is the window
  // timer's, which for a game timer is its own id plus 100.
  void Ticks(std::uintptr_t id, int n) {
    for (int i = 0; i < n; ++i) frame_->WindowProc(platform::WM_TIMER, id, 0);
  }
  // True when the window timer was still running (it is stopped now).
  bool TimerRunning(std::uintptr_t id) { return platform::KillTimer(root_.hwnd, id); }
};

std::vector<Line> CountdownLines(std::vector<int> seconds) {
  std::vector<Line> lines;
  for (int s : seconds) lines.emplace_back("自动关闭倒计时,剩余" + std::to_string(s) + "秒", 1);
  return lines;
}

// A count of 3 needs four ticks: the reports are 2, 1, 0 and then 0 again, and with that last one
// the window timer is stopped.
TEST_F(GameFrameTimerTest, AGameTimerReportsEachSecondThenZeroOnceMoreAndStops) {
  ASSERT_EQ(frame_->SetGameTimer(1, 3), 1);
  Ticks(101, 4);
  EXPECT_EQ(View()->ticks, (std::vector<Tick>{{1, 2}, {1, 1}, {1, 0}, {1, 0}}));
  EXPECT_FALSE(TimerRunning(101));
}

// The new count replaces what was left. After two ticks of 3 the rest is 1, yet the tick after the
// restart reports 4, from the new 5.
TEST_F(GameFrameTimerTest, SettingATimerAgainRestartsItFromTheNewCount) {
  frame_->SetGameTimer(1, 3);
  Ticks(101, 2);
  ASSERT_EQ(frame_->SetGameTimer(1, 5), 1);
  Ticks(101, 1);
  EXPECT_TRUE(TimerRunning(101)) << "game timer 1 runs as window timer 101";
  EXPECT_EQ(View()->ticks, (std::vector<Tick>{{1, 2}, {1, 1}, {1, 4}}));
}

// Setting zero seconds answers whether there was a timer to stop: 0 for one never set, 1 for a
// known one. The tick sent afterwards stands for a message still queued when the timer was
// stopped, and it must not reach the view.
TEST_F(GameFrameTimerTest, ATimerAtZeroSecondsIsStoppedAndUnknownOnesAnswerZero) {
  EXPECT_EQ(frame_->SetGameTimer(7, 0), 0) << "never set";
  frame_->SetGameTimer(7, 4);
  EXPECT_EQ(frame_->SetGameTimer(7, 0), 1);
  EXPECT_FALSE(TimerRunning(107));
  Ticks(107, 1);
  EXPECT_TRUE(View()->ticks.empty());
}

// The window timer id is the game id plus 100 in 32 bits. UINT32_MAX - 99 would wrap to 0 and
// UINT32_MAX - 95 to 4, while UINT32_MAX - 100 lands exactly on UINT32_MAX.
TEST_F(GameFrameTimerTest, TimerIdsThatWouldWrapIntoTheFramesOwnAreRefused) {
  for (std::uint32_t id : {UINT32_MAX, UINT32_MAX - 99, UINT32_MAX - 95}) {
    EXPECT_EQ(frame_->SetGameTimer(id, 3), 0) << id;
  }
  EXPECT_EQ(frame_->SetGameTimer(UINT32_MAX - 100, 3), 1) << "the highest id that fits";
}

// The timer is set behind the frame's back, so id 150 has no count behind it. The frame stops it
// on its first tick and does not report it as game timer 50.
TEST_F(GameFrameTimerTest, AWindowTimerWithoutAGameTimerIsStopped) {
  platform::SetTimer(root_.hwnd, 150, 1000);
  Ticks(150, 1);
  EXPECT_FALSE(TimerRunning(150));
  EXPECT_TRUE(View()->ticks.empty());
}

TEST_F(GameFrameTimerTest, AViewMayStartItsTimerAgainWhenItEnds) {
  // One second takes two ticks: the first reports 0, the second reports 0 again and ends the
  // timer.
  frame_->SetGameTimer(2, 1);
  Ticks(102, 2);
  ASSERT_EQ(View()->ticks.back(), (Tick{2, 0}));
  // The last report came with the timer already stopped: a restart now keeps running.
  frame_->SetGameTimer(2, 4);
  EXPECT_TRUE(TimerRunning(102));
}

TEST_F(GameFrameTimerTest, AFailedConnectionCountsDownTenSecondsThenQuits) {
  frame_->WindowProc(WM_NET_CONNECT, 0, 0);
  EXPECT_EQ(frame_->lines, (std::vector<Line>{{"网络连接失败!", 2}}));
  EXPECT_TRUE(TimerRunning(TIMER_AUTOCLOSE));
  frame_->lines.clear();
  Ticks(TIMER_AUTOCLOSE, 9);
  EXPECT_EQ(frame_->lines, CountdownLines({9, 8, 7, 6, 5, 4, 3, 2, 1}));
  // Checked before the last tick, so that the quit is known to come from the tenth tick and not
  // from an earlier one.
  ASSERT_FALSE(QuitPending());
  EXPECT_TRUE(QuitsOnItsOwnThread([&] { Ticks(TIMER_AUTOCLOSE, 1); }));
  EXPECT_EQ(frame_->lines.size(), 9u) << "the tenth tick quits without a line";
}

TEST_F(GameFrameTimerTest, AFailedConnectionRestoresAndRaisesTheWindow) {
  // Another top-level window over the frame's, and the frame's minimised.
  platform::HWND other = platform::CreateWindowEx(0, "static", "other", platform::WS_VISIBLE, 0, 0, 1024, 768,
                                                  nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  platform::ShowWindow(root_.hwnd, platform::SW_MINIMIZE);
  ASSERT_TRUE(platform::IsIconic(root_.hwnd));
  frame_->WindowProc(WM_NET_CONNECT, 0, 0);
  EXPECT_FALSE(platform::IsIconic(root_.hwnd));
  platform::POINT inGameArea{100, 100};
  platform::ClientToScreen(root_.hwnd, &inGameArea);
  EXPECT_EQ(platform::WindowFromPoint(inGameArea), root_.hwnd) << "raised over the other window";
  platform::DestroyWindow(other);
}

TEST_F(GameFrameTimerTest, ALostConnectionShowsItsLineAndCountsDown) {
  frame_->WindowProc(WM_NET_CLOSE, 1, 0);
  EXPECT_EQ(frame_->lines, (std::vector<Line>{{"[系统提示]网络连接断开!", 2}}));
  EXPECT_TRUE(TimerRunning(TIMER_AUTOCLOSE));
}

TEST_F(GameFrameTimerTest, ASuccessfulConnectionShowsItsLineOnly) {
  frame_->WindowProc(WM_NET_CONNECT, 1, 0);
  EXPECT_EQ(frame_->lines, (std::vector<Line>{{"网络连接成功!", 2}}));
  EXPECT_FALSE(TimerRunning(TIMER_AUTOCLOSE));
}

// The ticks are sent without starting this timer first, so its count begins at three by itself: 2,
// 1, then the quit.
TEST_F(GameFrameTimerTest, TheShortCountdownShowsTwoAndOneThenQuits) {
  Ticks(TIMER_AUTOCLOSE_SHORT, 2);
  EXPECT_EQ(frame_->lines, CountdownLines({2, 1}));
  ASSERT_FALSE(QuitPending());
  EXPECT_TRUE(QuitsOnItsOwnThread([&] { Ticks(TIMER_AUTOCLOSE_SHORT, 1); }));
}

TEST_F(GameFrameTimerTest, AnAutoCloseOfFewerThanTenSecondsCountsAsClosingAtOnce) {
  EXPECT_FALSE(frame_->IsAutoClosing());
  frame_->StartAutoClose(3);
  EXPECT_TRUE(frame_->IsAutoClosing());
  Ticks(TIMER_AUTOCLOSE, 2);
  EXPECT_EQ(frame_->lines, CountdownLines({2, 1}));
  ASSERT_FALSE(QuitPending());
  EXPECT_TRUE(QuitsOnItsOwnThread([&] { Ticks(TIMER_AUTOCLOSE, 1); }));
}

// IsAutoClosing turns true once fewer than ten seconds remain. A lost connection starts at the
// full ten, so the first tick, down to 9, is what changes the answer.
TEST_F(GameFrameTimerTest, TheCountdownCountsAsClosingFromItsFirstTick) {
  frame_->WindowProc(WM_NET_CONNECT, 0, 0);
  EXPECT_FALSE(frame_->IsAutoClosing());
  Ticks(TIMER_AUTOCLOSE, 1);
  EXPECT_TRUE(frame_->IsAutoClosing());
}

// viewAnswer is what the view's CanQuit returns, expected is the frame's answer (1 lets it close),
// and questions counts how often the view was asked.
struct CloseCase {
  const char* what;
  bool autoClosing;
  std::int32_t viewAnswer;
  int expected;
  int questions;
};

class GameFrameCloseTest : public GameFrameTimerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(GameFrameCloseTest, AnswersTheCloseRequest) {
  const CloseCase& c = GetParam();
  View()->canQuit = c.viewAnswer;
  // Five seconds is below ten, so the frame counts as closing without a tick. The view would
  // refuse in that case, which shows that it is not consulted.
  if (c.autoClosing) frame_->StartAutoClose(5);
  EXPECT_EQ(frame_->OnCloseQuery(), c.expected);
  EXPECT_EQ(View()->quitQuestions, c.questions);
}

INSTANTIATE_TEST_SUITE_P(Paths, GameFrameCloseTest,
                         ::testing::Values(CloseCase{"closing: no question", true, 0, 1, 0},
                                           CloseCase{"the view agrees", false, 1, 1, 1},
                                           CloseCase{"the view vetoes", false, 0, 0, 1}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so they are
                           // built from the flags; the texts in what contain spaces and colons.
                           return std::string(info.param.autoClosing ? "AutoClosing"
                                              : info.param.viewAnswer ? "ViewAgrees"
                                                                      : "ViewVetoes");
                         });

}  // namespace

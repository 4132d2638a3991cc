// The framework window's creation, frame loop and destruction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/painter.h"
#include "platform/message_box.h"
#include "platform/window/window_present.h"
#include "tests/engine/file_test_log.h"
#include "tests/ui/ui_root_test_support.h"

namespace uiroottest {
namespace {

// Drives one uiRoot through its life on a real window: creation, frame loop, resize and
// destruction. The fixture supplies a shown 300 x 200 window, probes added as children record the
// updates and roles the root hands them, and a stepping clock makes frame times repeatable. Loops
// end through a posted quit, a destroyed window or Destroy. Destroy deletes the root, at once or
// when the running loop or message returns, so tests that use it clear the root pointer before
// TearDown reads it.
class RootTest : public RootFixture {};

TEST_F(RootTest, CreateRegistersAWindowOfTheClientSizeCentredOnTheScreen) {
  EXPECT_EQ(uiRoot::FindRoot(hwnd), root);
  EXPECT_EQ(root->GetWindowHandle(), hwnd);
  EXPECT_STREQ(root->GetClassInfo()->name, "uiRoot");
  EXPECT_EQ(root->GetClassInfo()->base, &GUI::kClassInfo);
  EXPECT_STREQ(root->GetName(), "RootTest");
  EXPECT_EQ(root->GetWidth(), 300);
  EXPECT_EQ(root->GetHeight(), 200);
  EXPECT_EQ(root->GetRoleHolder(ROLE_FOCUS), root);
  ASSERT_NE(root->GetPainter(), nullptr);
  EXPECT_EQ(root->GetPainter()->GetWidth(), 300);
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  ASSERT_EQ(app.titles.size(), 1u);
  // The application's hook saw the position before the window existed. On a screen 1920 wide, x is
  // (1920 - 300) / 2 = 810.
  EXPECT_EQ(app.seen.x, (GetSystemMetrics(SM_CXSCREEN) - 300) / 2);
  EXPECT_EQ(app.seen.y, (GetSystemMetrics(SM_CYSCREEN) - 200) / 2);
  EXPECT_EQ(root->Create("again", 100, 100, 0, nullptr), nullptr) << "one window per root";
  EXPECT_FALSE(root->IsMuted());
}

TEST_F(RootTest, UntitledChildWindowIsMadeHiddenAtTheParentsOrigin) {
  uiRoot* child = new uiRoot(&app);
  HWND h = child->Create(nullptr, 100, 80, UIWS_CHILD, hwnd);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(app.titles.back(), "Unnamed Window.");
  EXPECT_EQ(app.seen.x, 0);
  EXPECT_EQ(app.seen.y, 0);
  EXPECT_STREQ(child->GetName(), "Unnamed Window.");
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(platform::GetParent(h), hwnd);
  EXPECT_EQ(child->Destroy(), 1);
  EXPECT_EQ(uiRoot::FindRoot(h), nullptr);
  // TearDown looks only at hwnd, so this second window has to be ended here.
  DestroyWindow(h);
}

TEST_F(RootTest, WindowWithoutAPainterIsNotKept) {
  file_test::LogCapture captured;
  // On the stack, so it must never go through Destroy, which deletes the root. The width of 0 is
  // what makes the painter's creation fail.
  uiRoot bad(&app);
  EXPECT_EQ(bad.Create("NoPainter", 0, 100, UIWS_POPUP, nullptr), nullptr);
  EXPECT_TRUE(captured.Has("Can't create painter of window NoPainter!"));
  EXPECT_EQ(bad.GetWindowHandle(), nullptr);
  EXPECT_EQ(bad.GetPainter(), nullptr);
  EXPECT_EQ(bad.Run(0, 0, 30, 1), 0);
}

TEST_F(RootTest, RateIsThirtyForZeroAndAtMostOneThousand) {
  struct Case {
    std::uint32_t fps;
    std::uint32_t expected;
  };
  for (const Case& c : {Case{0, 30}, Case{60, 60}, Case{5000, 1000}}) {
    SCOPED_TRACE(c.fps);
    // Each rate gets a new probe, because steps keeps growing for as long as a probe lives.
    Probe* ticker = Add("T", 0, 0, 10, 10);
    std::uint32_t before = root->GetFrameCount();
    ASSERT_EQ(RunFrames(ticker, 3, c.fps), 1);
    EXPECT_EQ(root->GetFps(), c.expected);
    // The turn that takes the quit message still runs a frame when one is due.
    ASSERT_GE(ticker->steps.size(), 3u);
    EXPECT_LE(ticker->steps.size(), 4u);
    EXPECT_EQ(root->GetFrameCount() - before, ticker->steps.size());
    // At 60 frames a second the interval is about 16.7 ms. The clock moves 1 ms per reading, so a
    // frame can start a few readings late but not early; the 1e-6 absorbs float rounding.
    const float interval = 1.0f / static_cast<float>(c.expected);
    for (float dt : ticker->steps) {
      EXPECT_GE(dt, interval - 1e-6f);
      EXPECT_LT(dt, interval + 0.005f);
    }
    root->RemoveChild(ticker, false);
    delete ticker;
  }
}

TEST_F(RootTest, StallOfTwoSecondsIsPassedOnAsOneInterval) {
  Probe* ticker = Add("T", 0, 0, 10, 10);
  ticker->onUpdate = [ticker] {
    // The probe stores the step before calling onUpdate, so a size of 2 means the second update is
    // under way. The jump therefore falls between the second and third frames, and steps[2] must
    // read 0.0333 s, not 2 s.
    if (ticker->steps.size() == 2) SteppingClock::Advance(2000);
    if (ticker->steps.size() == 3) PostQuitMessage(0);
  };
  SteppingClock clock;
  ASSERT_EQ(root->Run(0, 0, 30, 0), 1);
  ASSERT_EQ(ticker->steps.size(), 3u);
  EXPECT_FLOAT_EQ(ticker->steps[2], 1000.0f / 30.0f * 0.001f);
}

TEST_F(RootTest, QuitMessageEndsTheLoopAndTheWindowOutlivesTheRoot) {
  Probe* ticker = Add("T", 0, 0, 10, 10);
  // Queued before Run, so the first turn takes it, only a few clock readings in and well short of
  // the 33 ms a frame needs.
  PostQuitMessage(0);
  {
    SteppingClock clock;
    ASSERT_EQ(root->Run(0, 0, 30, 1), 1);
  }
  EXPECT_EQ(root->IsRunning(), 0u);
  EXPECT_TRUE(ticker->steps.empty()) << "the turn that took the quit message was early";
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(root->Destroy(), 1);
  root = nullptr;
  EXPECT_EQ(uiRoot::FindRoot(hwnd), nullptr);
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(RootTest, DestroyedWindowEndsTheLoopAfterItsTurn) {
  Probe* main = Add("MAIN", 0, 0, 10, 10);
  main->SetRole(ROLE_MAIN);
  main->onUpdate = [main, this] {
    // The turn under way is finished and no third update follows, hence exactly two steps below.
    if (main->steps.size() == 2) DestroyWindow(hwnd);
  };
  {
    SteppingClock clock;
    ASSERT_EQ(root->Run(0, 0, 1000, 0), 1);
  }
  EXPECT_EQ(main->steps.size(), 2u);
  EXPECT_TRUE(Contains(Take(), "MAIN:windowdestroy"));
  EXPECT_FALSE(IsWindow(hwnd));
  // The loop's end does not free the root here; TearDown finds it still registered and destroys
  // it.
  EXPECT_EQ(uiRoot::FindRoot(hwnd), root) << "registered until destroyed";
}

TEST_F(RootTest, DestroyFromInsideTheLoopDeletesTheRootWhenTheLoopReturns) {
  Probe* ticker = Add("T", 0, 0, 10, 10);
  int destroyed = 0;
  ticker->destroyed = &destroyed;
  int answer = -1;
  ticker->onUpdate = [&] {
    if (ticker->steps.size() == 2) {
      // Destroy answers 1 and drops the registration immediately, but the tree stays alive until
      // Run unwinds. The counter is a local of the test because the probe is gone by the time it
      // is checked.
      answer = root->Destroy();
      EXPECT_EQ(destroyed, 0) << "the frame under way still runs";
      EXPECT_EQ(uiRoot::FindRoot(hwnd), nullptr);
    }
  };
  {
    SteppingClock clock;
    ASSERT_EQ(root->Run(0, 0, 1000, 0), 1);
  }
  root = nullptr;
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(RootTest, DestroyFromInsideAMessageWaitsForTheMessageToReturn) {
  Probe* main = Add("MAIN", 0, 0, 10, 10);
  int destroyed = 0;
  main->destroyed = &destroyed;
  main->SetRole(ROLE_MAIN);
  main->seeMessages = true;
  root->SetKeyFocusCtrl(main);
  main->onRole = [this](GUIRole role, bool gained) {
    if (role == ROLE_KEYFOCUS && !gained) root->Destroy();
  };
  // The key focus goes while the focus is given away inside a message.
  Probe* other = Add("O", 50, 50, 10, 10);
  other->onRole = [other](GUIRole role, bool gained) {
    if (role == ROLE_FOCUS && gained) other->SetRole(ROLE_KEYFOCUS);
  };
  // The point lies inside O, which spans 50 to 60. O gains the focus and takes the key focus, MAIN
  // loses it, and MAIN's handler calls Destroy while the click is still being handled.
  Mouse(WM_LBUTTONDOWN, 55, 55, MK_LBUTTON);
  root = nullptr;
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(uiRoot::FindRoot(hwnd), nullptr);
}

TEST_F(RootTest, RunRefusesAWindowlessRootAndASecondLoop) {
  uiRoot bare(&app);
  EXPECT_EQ(bare.Run(0, 0, 30, 1), 0);

  Probe* ticker = Add("T", 0, 0, 10, 10);
  int nested = -1;
  std::uint32_t runningInside = 0;
  ticker->onUpdate = [&] {
    // Only the first update tries the nested Run; later ones leave its answer alone.
    if (nested != -1) return;
    runningInside = root->IsRunning();
    nested = root->Run(0, 0, 30, 1);
    PostQuitMessage(0);
  };
  SteppingClock clock;
  ASSERT_EQ(root->Run(0, 0, 1000, 0), 1);
  EXPECT_EQ(runningInside, 1u);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(root->IsRunning(), 0u);
}

TEST_F(RootTest, FramesClearToTheColourAndReachTheWindow) {
  Probe* ticker = Add("T", 0, 0, 10, 10);
  int count = 0;
  ticker->onUpdate = [&count] {
    // Quitting in the second update leaves the first frame complete, so there are pixels to read.
    if (++count == 2) PostQuitMessage(0);
  };
  {
    SteppingClock clock;
    ASSERT_EQ(root->Run(0, 0xFF336699, 1000, 0), 1);
  }
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadWindowPixels(hwnd, &pixels, &w, &h));
  ASSERT_EQ(w, 300);
  ASSERT_EQ(h, 200);
  EXPECT_EQ(pixels[0], 0xFF336699u);
  EXPECT_EQ(pixels[static_cast<std::size_t>(w) * h - 1], 0xFF336699u);
}

TEST_F(RootTest, WindowRectOfAClientSizeResizesTheTree) {
  Probe* a = Add("A", 0, 0, 10, 10);
  // Called on a child, yet it is the root's window that changes size.
  ASSERT_TRUE(a->SetWindowRect(10, 20, 320, 240, true));
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  EXPECT_EQ(root->GetWidth(), 320);
  EXPECT_EQ(root->GetHeight(), 240);
  EXPECT_EQ(root->GetPainter()->GetWidth(), 320);
}

// At namespace scope because the message box hook captures nothing.
int g_boxes = 0;

TEST_F(RootTest, ResizeDuringADrawResizesThePainterWithoutASecondScene) {
  Probe* ticker = Add("T", 0, 0, 10, 10);
  ticker->onDraw = [this] {
    // Draws outside the loop leave the size alone, so the resize always lands inside a frame of
    // Run.
    if (root->IsRunning() != 0) root->SetSize(320, 240);
  };
  g_boxes = 0;
  SetMessageBoxHook([](const char*, const char*, UINT) {
    ++g_boxes;
    return 1;
  });
  ASSERT_EQ(RunFrames(ticker, 2), 1);
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(g_boxes, 0) << "no frame was begun inside another";
  EXPECT_EQ(root->GetPainter()->GetWidth(), 320);
}

TEST_F(RootTest, DestroyAllDestroysEveryRegisteredRoot) {
  uiRoot* second = new uiRoot(&app);
  HWND h2 = second->Create("Second", 120, 90, UIWS_POPUP, nullptr);
  ASSERT_NE(h2, nullptr);
  // The answer is not a count: two roots are registered and it is still 1.
  EXPECT_EQ(uiRoot::DestroyAll(), 1);
  root = nullptr;
  EXPECT_EQ(uiRoot::FindRoot(hwnd), nullptr);
  EXPECT_EQ(uiRoot::FindRoot(h2), nullptr);
  DestroyWindow(h2);
}

}  // namespace
}  // namespace uiroottest

// SDL-backed windows under the offscreen video driver: placement and state, child rectangles,
// input translated from pushed SDL events, caption drag, presentation and the input method.
// SDL wants its events on the thread that made the windows: these tests all run on the main
// thread.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <future>

#include "platform/ime.h"
#include "platform/input.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_present.h"
#include "window_test_support.h"

namespace {

using namespace platform;
using window_test::DrainQueue;
using window_test::Log;
using window_test::Received;

// Tests push made-up SDL events, let DrainQueue turn them into window messages, and read what the
// recording windows received from Log(). Log().Take empties the log, so each check sees only what
// came since the last one; a filtered Take also shows that none of the other listed messages
// arrived.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_test::TestClass();
    // Leftovers are handled before the log is emptied, because draining delivers messages that the
    // log would record.
    SDL_PumpEvents();
    DrainQueue();
    Log().Take();
  }
  void TearDown() override {
    // Some tests have already destroyed their window by now, as the one that closes it does, so
    // the handle here may be dead. Draining comes after the destruction and the log is emptied
    // last, so nothing reaches the next test.
    for (HWND w : made_) DestroyWindow(w);
    DrainQueue();
    Log().Take();
  }

  // WS_POPUP gives a window without a frame, so client and window size are the same and client (0,
  // 0) lies at screen (x, y). The handle is kept for TearDown.
  HWND MakeTopLevel(int x, int y, int w, int h, bool visible = true, bool doubleClicks = false) {
    HWND hwnd = CreateWindowEx(0, window_test::TestClass(doubleClicks), "top", WS_POPUP | (visible ? WS_VISIBLE : 0),
                               x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    made_.push_back(hwnd);
    return hwnd;
  }
  // A recording child, or one of the predefined "static" class (as web views use).
  HWND MakeChild(HWND parent, int x, int y, int w, int h, bool recording = true) {
    // Not entered in made_: the child's end is left to that of its parent.
    return CreateWindowEx(0, recording ? window_test::TestClass() : "static", nullptr, WS_CHILD | WS_VISIBLE, x, y, w,
                          h, parent, nullptr, nullptr, nullptr);
  }

  // SDL_PushEvent answers 1 only when the event was queued. ASSERT_EQ leaves just this function,
  // so a failed push marks the test failed but the test runs on.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  // Position is relative to the top-level window, also when a child lies there. The state is a
  // mask of held buttons and is independent of earlier Button calls, so a test has to pass it
  // itself.
  static void Motion(HWND hwnd, int x, int y, Uint32 state = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = detail::SdlWindowId(hwnd);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    Push(e);
  }
  static void Button(HWND hwnd, Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = detail::SdlWindowId(hwnd);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void WindowEvent(HWND hwnd, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = detail::SdlWindowId(hwnd);
    e.window.event = event;
    Push(e);
  }
  static void Key(HWND hwnd, SDL_Keycode key, Uint16 mods, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = detail::SdlWindowId(hwnd);
    e.key.keysym.sym = key;
    e.key.keysym.mod = mods;
    Push(e);
  }
  // Editing text is a composition still in progress, otherwise the text is committed. Both are
  // copied into the event's fixed array, which cuts off text too long for it.
  static void Text(HWND hwnd, const char* utf8, bool editing) {
    SDL_Event e{};
    if (editing) {
      e.type = SDL_TEXTEDITING;
      e.edit.windowID = detail::SdlWindowId(hwnd);
      SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
    } else {
      e.type = SDL_TEXTINPUT;
      e.text.windowID = detail::SdlWindowId(hwnd);
      SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    }
    Push(e);
  }

  std::vector<HWND> made_;
};

// The macros keep the sign of each half, needed for captured positions left of or above the
// window: -20 stays -20, where LOWORD would give 65516.
POINT PointOf(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

TEST_F(SdlWindowTest, ShowMoveSizeMinimiseAndRestoreSendTheirMessages) {
  HWND w = MakeTopLevel(100, 50, 320, 200, false);
  ASSERT_NE(w, nullptr);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(w, &r));
  // Right and bottom are exclusive: 100 + 320 = 420 and 50 + 200 = 250.
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{100, 50, 420, 250}));
  ASSERT_TRUE(GetClientRect(w, &r));
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 320, 200}));
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_NE(SDL_GetWindowFlags(SDL_GetWindowFromID(detail::SdlWindowId(w))) & SDL_WINDOW_BORDERLESS, 0u);
  // Drops what creating the window sent, so the next check sees only the messages of showing it.
  Log().Take();

  // ShowWindow answers whether the window was visible before, not whether the call worked: false
  // here, true for the hide at the end.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  auto shown = Log().Take({WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
  // WM_SIZE and WM_MOVE are in the filter as well, so a single entry means that showing sends
  // neither of them.
  ASSERT_EQ(shown.size(), 1u);
  // The pointer is only compared with null. The structure is the sender's and need not outlive the
  // message, so it must not be read from the log.
  EXPECT_NE(reinterpret_cast<WINDOWPOS*>(shown[0].lParam), nullptr);
  EXPECT_TRUE(IsWindowVisible(w));

  ASSERT_TRUE(SetWindowPos(w, HWND_TOP, 10, 20, 400, 300, 0));
  auto moved = Log().Take({WM_MOVE, WM_SIZE});
  // The move comes before the size, and both carry the new client values.
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].message, WM_MOVE);
  EXPECT_EQ(moved[0].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(moved[1].wParam, SIZE_RESTORED);
  EXPECT_EQ(moved[1].lParam, MAKELPARAM(400, 300));
  ASSERT_TRUE(SetWindowPos(w, HWND_TOP, 10, 20, 400, 300, SWP_NOZORDER));  // no change, no size message
  EXPECT_TRUE(Log().Take({WM_SIZE, WM_MOVE}).empty());

  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  auto minimised = Log().Take({WM_SIZE});
  ASSERT_EQ(minimised.size(), 1u);
  EXPECT_EQ(minimised[0].wParam, SIZE_MINIMIZED);
  EXPECT_TRUE(OpenIcon(w));
  EXPECT_FALSE(IsIconic(w));
  auto restored = Log().Take({WM_SIZE});
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0].wParam, SIZE_RESTORED);
  // Restoring reports the size from before minimising, 400 x 300, which therefore has to survive
  // the minimised state.
  EXPECT_EQ(restored[0].lParam, MAKELPARAM(400, 300));

  // SDL's own events about these changes bring no second round of messages.
  SDL_PumpEvents();
  DrainQueue();
  EXPECT_TRUE(Log().Take({WM_SIZE, WM_MOVE}).empty());

  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  auto hidden = Log().Take({WM_WINDOWPOSCHANGED});
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(SdlWindowTest, TitleIsGbkAndShownAsUtf8) {
  HWND w = MakeTopLevel(0, 0, 50, 50, false);
  // GBK bytes go in and the UTF-8 form of the same character, U+65B0, must reach SDL.
  ASSERT_TRUE(SetWindowText(w, "\xD0\xC2"));  // 新
  EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(detail::SdlWindowId(w))), "\xE6\x96\xB0");
}

TEST_F(SdlWindowTest, ScreenSizeWorkAreaAndMaximise) {
  int cx = GetSystemMetrics(SM_CXSCREEN);
  int cy = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_GT(cx, 0);
  EXPECT_GT(cy, 0);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_LE(work.right - work.left, cx);
  EXPECT_FALSE(SystemParametersInfo(0x1234, 0, &work, 0));

  HWND w = MakeTopLevel(5, 6, 100, 80);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(w));
  RECT r{};
  GetWindowRect(w, &r);
  // Only the width is compared with the work area. The restore below must bring back the rectangle
  // from before: 5 + 100 = 105 and 6 + 80 = 86.
  EXPECT_EQ(r.right - r.left, work.right - work.left);
  ShowWindow(w, SW_RESTORE);
  GetWindowRect(w, &r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{5, 6, 105, 86}));
}

TEST_F(SdlWindowTest, ChildRectanglesAndWindowFromPoint) {
  // On the screen the top-level window covers x 200 to 500 and y 100 to 300, child x 210 to 310
  // and y 120 to 170, over x 260 to 360 and y 140 to 190. The point (265, 145) is thus in both
  // children and tells which one is in front.
  HWND top = MakeTopLevel(200, 100, 300, 200);
  HWND child = MakeChild(top, 10, 20, 100, 50);
  HWND over = MakeChild(top, 60, 40, 100, 50, false);  // made later, so it lies on top
  ASSERT_NE(child, nullptr);
  // Without a motion first, WindowFromPoint would find none of these windows: it answers for them
  // only while SDL has the cursor over one of ours, as the end of this test shows.
  Motion(top, 1, 1);  // the cursor is over the window
  DrainQueue();

  EXPECT_EQ(WindowFromPoint(POINT{215, 125}), child);
  EXPECT_EQ(WindowFromPoint(POINT{265, 145}), over);
  EXPECT_EQ(WindowFromPoint(POINT{205, 105}), top);
  // One pixel left of the window's edge at 200.
  EXPECT_EQ(WindowFromPoint(POINT{199, 105}), nullptr);
  // A hidden window no longer catches the point, so the one beneath it is found.
  ShowWindow(over, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{265, 145}), child);
  BringWindowToTop(child);

  RECT r{};
  GetWindowRect(child, &r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{210, 120, 310, 170}));
  POINT p{215, 125};
  ScreenToClient(child, &p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 5);
  // A child's position is relative to its parent, so it now covers screen x 200 to 220 and y 100
  // to 120: 215 is inside, 225 is not.
  ASSERT_TRUE(MoveWindow(child, 0, 0, 20, 20, true));
  EXPECT_EQ(WindowFromPoint(POINT{215, 115}), child);
  EXPECT_EQ(WindowFromPoint(POINT{225, 115}), top);

  // SDL saw the cursor leave: at the cursor another program's window covers ours.
  WindowEvent(top, SDL_WINDOWEVENT_LEAVE);
  DrainQueue();
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  // Leaving does not change the last known position: 200 + 1 from the first motion. The window is
  // still there at that point, yet the cursor counts as over none.
  EXPECT_EQ(cursor.x, 201);
  EXPECT_EQ(WindowFromPoint(cursor), nullptr);
}

TEST_F(SdlWindowTest, AWindowDestroyedUnderTheCursorLeavesItOverNone) {
  // Made without MakeTopLevel because the test destroys it itself, so TearDown never gets this
  // handle.
  HWND gone = CreateWindowEx(0, window_test::TestClass(), "gone", WS_POPUP | WS_VISIBLE, 200, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
  Motion(gone, 20, 20);
  DrainQueue();
  DestroyWindow(gone);
  // A window made at the same place later: no enter from the display says the cursor is over it.
  HWND later = MakeTopLevel(200, 100, 300, 200);
  DrainQueue();
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(WindowFromPoint(cursor), nullptr);
  // A motion in the new window is enough to make it count again; (20, 20) in it is (220, 120) on
  // the screen.
  Motion(later, 20, 20);
  DrainQueue();
  EXPECT_EQ(WindowFromPoint(POINT{220, 120}), later);
}

TEST_F(SdlWindowTest, MouseMessagesWithKeyFlagsParentNotifyAndCapture) {
  HWND top = MakeTopLevel(50, 60, 300, 200);
  HWND child = MakeChild(top, 10, 20, 100, 50);
  DrainQueue();
  Log().Take();

  // The held right button comes from the event's mask alone; no press was pushed for it.
  Motion(top, 150, 100, SDL_BUTTON_RMASK);
  Button(top, SDL_BUTTON_LEFT, true, 15, 25);
  Button(top, SDL_BUTTON_LEFT, false, 15, 25);
  DrainQueue();
  auto seen = Log().Take({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PARENTNOTIFY});
  // Four, not five: the parent is told of the press but not of the release.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(seen[0].hwnd, top);
  EXPECT_EQ(seen[0].wParam, MK_RBUTTON);
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(150, 100));
  EXPECT_EQ(seen[1].message, WM_PARENTNOTIFY);
  EXPECT_EQ(seen[1].hwnd, top);
  EXPECT_EQ(LOWORD(seen[1].wParam), WM_LBUTTONDOWN);
  // The parent gets the point in its own coordinates, while the child below gets it less its
  // origin: 15 - 10 = 5 and 25 - 20 = 5.
  EXPECT_EQ(seen[1].lParam, MAKELPARAM(15, 25));
  EXPECT_EQ(seen[2].message, WM_LBUTTONDOWN);
  EXPECT_EQ(seen[2].hwnd, child);
  EXPECT_EQ(seen[2].lParam, MAKELPARAM(5, 5));
  EXPECT_EQ(seen[2].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(seen[3].message, WM_LBUTTONUP);
  // Key flags describe the state after the event, so a press includes its own button and a release
  // does not.
  EXPECT_EQ(seen[3].wParam & MK_LBUTTON, 0u);

  // With the capture every mouse message goes to the capturing window, even outside it.
  EXPECT_EQ(SetCapture(top), nullptr);
  EXPECT_EQ(GetCapture(), top);
  // This point lies in the child, which would get the message without the capture. The next one is
  // outside the 300 x 200 window altogether.
  Motion(top, 15, 25);
  Motion(top, -20, 400);
  DrainQueue();
  auto captured = Log().Take({WM_MOUSEMOVE});
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[0].hwnd, top);
  EXPECT_EQ(PointOf(captured[1].lParam).x, -20);
  EXPECT_EQ(PointOf(captured[1].lParam).y, 400);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = detail::SdlWindowId(top);
  wheel.wheel.y = -1;
  // The wheel event is pushed with no position of its own, so the motion must come first to set
  // the place: 50 + 200 = 250 and 60 + 100 = 160 on the screen.
  Motion(top, 200, 100);
  Push(wheel);
  DrainQueue();
  auto wheels = Log().Take({WM_MOUSEWHEEL});
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -WHEEL_DELTA);
  EXPECT_EQ(wheels[0].lParam, MAKELPARAM(250, 160));  // screen coordinates
}

TEST_F(SdlWindowTest, DoubleClicksOnlyForWindowsThatAskForThem) {
  // Time stands still except for Advance, so the double-click interval does not depend on how fast
  // the test runs.
  window_test::FakeClock clock(1000);
  HWND dbl = MakeTopLevel(0, 0, 100, 100, true, true);
  HWND plain = MakeTopLevel(200, 0, 100, 100, true, false);
  for (HWND w : {dbl, plain}) {
    Button(w, SDL_BUTTON_LEFT, true, 10, 10);
    Button(w, SDL_BUTTON_LEFT, false, 10, 10);
    SDL_PumpEvents();
    DrainQueue();
    clock.Advance(200);
    // 200 ms later and 2 pixels across, 1 up: near enough in time and place to pair with the first
    // press.
    Button(w, SDL_BUTTON_LEFT, true, 12, 9);
    Button(w, SDL_BUTTON_LEFT, false, 12, 9);
    DrainQueue();
    clock.Advance(600);
    // Another button after 600 ms starts afresh. The press after it is only 100 ms later but 18
    // pixels away, so the distance alone rules it out.
    Button(w, SDL_BUTTON_RIGHT, true, 12, 9);
    Button(w, SDL_BUTTON_RIGHT, false, 12, 9);
    DrainQueue();
    clock.Advance(100);
    Button(w, SDL_BUTTON_RIGHT, true, 30, 9);  // too far off for a double click
    Button(w, SDL_BUTTON_RIGHT, false, 30, 9);
    DrainQueue();
  }
  std::vector<UINT> forDbl, forPlain;
  // The log is read once for both windows and sorted by handle, since taking it empties it.
  for (const Received& r : Log().Take({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK})) {
    (r.hwnd == dbl ? forDbl : forPlain).push_back(r.message);
  }
  // The double-click message stands in place of the second press and does not come in addition to
  // it.
  EXPECT_EQ(forDbl, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONDOWN}));
  EXPECT_EQ(forPlain, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_RBUTTONDOWN}));
}

TEST_F(SdlWindowTest, KeysAndTextGoToTheFocusWindow) {
  HWND top = MakeTopLevel(0, 0, 100, 100);
  HWND child = MakeChild(top, 0, 0, 10, 10);
  // Return yields a key message and a character, while F4 with Alt yields only a system key
  // message. The text adds one WM_CHAR for 'a' and one WM_IME_CHAR for the Chinese character: five
  // in all.
  Key(top, SDLK_RETURN, KMOD_NONE, true);
  Key(top, SDLK_F4, KMOD_LALT, true);
  Text(top, "a\xE4\xB8\xAD", false);
  DrainQueue();
  auto keys = Log().Take({WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_IME_CHAR});
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].message, WM_KEYDOWN);
  EXPECT_EQ(keys[0].wParam, VK_RETURN);
  EXPECT_EQ(keys[0].hwnd, top);
  EXPECT_EQ(keys[1].message, WM_CHAR);
  EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>('\r'));
  EXPECT_EQ(keys[2].message, WM_SYSKEYDOWN);
  EXPECT_EQ(keys[2].wParam, VK_F4);
  EXPECT_EQ(keys[3].message, WM_CHAR);
  EXPECT_EQ(keys[3].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(keys[4].message, WM_IME_CHAR);
  // A two-byte character arrives as one message, in GBK and with the lead byte high: UTF-8 E4 B8
  // AD becomes 0xD6D0.
  EXPECT_EQ(keys[4].wParam, 0xD6D0u);

  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
  // The event still names the top-level window, as SDL knows it; the focus decides that the child
  // gets the message.
  Key(top, SDLK_a, KMOD_NONE, false);
  DrainQueue();
  auto up = Log().Take({WM_KEYUP});
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].hwnd, child);
}

TEST_F(SdlWindowTest, CompositionMessagesFramedAroundTheCommittedCharacter) {
  HWND top = MakeTopLevel(0, 0, 100, 100);
  // The first editing text opens a composition and the second only updates it. The commit sends
  // the result, the character and then the end. After that "x" opens a new one, which the empty
  // text ends with no result and no character.
  Text(top, "zhong", true);
  Text(top, "zhongw", true);
  Text(top, "\xE4\xB8\xAD", false);
  Text(top, "x", true);
  Text(top, "", true);
  DrainQueue();
  std::vector<std::pair<UINT, LPARAM>> got;
  for (const Received& r : Log().Take({WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_IME_CHAR})) {
    // Each message keeps just the parameter that matters: the character from wParam, or the
    // composition flags from lParam.
    got.emplace_back(r.message, r.message == WM_IME_CHAR ? static_cast<LPARAM>(r.wParam) : r.lParam);
  }
  std::vector<std::pair<UINT, LPARAM>> expected{
      {WM_IME_STARTCOMPOSITION, 0}, {WM_IME_COMPOSITION, GCS_COMPSTR}, {WM_IME_COMPOSITION, GCS_COMPSTR},
      {WM_IME_COMPOSITION, GCS_RESULTSTR}, {WM_IME_CHAR, 0xD6D0}, {WM_IME_ENDCOMPOSITION, 0},
      {WM_IME_STARTCOMPOSITION, 0}, {WM_IME_COMPOSITION, GCS_COMPSTR}, {WM_IME_ENDCOMPOSITION, 0},
  };
  EXPECT_EQ(got, expected);
}

TEST_F(SdlWindowTest, FocusActivationAndClose) {
  HWND top = MakeTopLevel(0, 0, 100, 100);
  DrainQueue();
  Log().Take();
  WindowEvent(top, SDL_WINDOWEVENT_FOCUS_GAINED);
  WindowEvent(top, SDL_WINDOWEVENT_FOCUS_LOST);
  DrainQueue();
  auto focus = Log().Take({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
  // Each focus event makes two messages, and the activation comes before the focus change both
  // times.
  ASSERT_EQ(focus.size(), 4u);
  EXPECT_EQ(focus[0].message, WM_ACTIVATE);
  EXPECT_EQ(focus[0].wParam, WA_ACTIVE);
  EXPECT_EQ(focus[1].message, WM_SETFOCUS);
  EXPECT_EQ(focus[2].message, WM_ACTIVATE);
  EXPECT_EQ(focus[2].wParam, WA_INACTIVE);
  EXPECT_EQ(focus[3].message, WM_KILLFOCUS);
  EXPECT_EQ(GetFocus(), nullptr);

  // The recording window passes WM_CLOSE on after logging it, and the default handling destroys
  // the window.
  WindowEvent(top, SDL_WINDOWEVENT_CLOSE);
  DrainQueue();
  EXPECT_EQ(Log().Take({WM_CLOSE}).size(), 1u);
  EXPECT_FALSE(IsWindow(top));  // DefWindowProc destroyed it
}

TEST_F(SdlWindowTest, CaptionDragMovesTheWindowWhileTheButtonIsHeld) {
  HWND w = MakeTopLevel(100, 100, 200, 150);
  Button(w, SDL_BUTTON_LEFT, true, 50, 10);
  // The press has to be handled before the drag is asked for, because a drag starts only while the
  // button is down.
  DrainQueue();
  PostMessage(w, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(50, 10));
  DrainQueue();
  Log().Take();

  Motion(w, 80, 30, SDL_BUTTON_LMASK);
  DrainQueue();
  RECT r{};
  GetWindowRect(w, &r);
  // The window follows the cursor's distance from the point where it was grabbed: 80 - 50 = 30 and
  // 30 - 10 = 20, so (100, 100) becomes (130, 120).
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right - r.left, 200);
  auto moved = Log().Take({WM_MOVE, WM_MOUSEMOVE});
  // One entry for both kinds: the drag uses up the motion, and the window sees only that it moved.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].message, WM_MOVE);

  Button(w, SDL_BUTTON_LEFT, false, 50, 10);
  Motion(w, 90, 40);
  DrainQueue();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 130);
  auto after = Log().Take({WM_LBUTTONUP, WM_MOUSEMOVE, WM_MOVE});
  ASSERT_EQ(after.size(), 1u);  // the release ended the drag and is not delivered
  EXPECT_EQ(after[0].message, WM_MOUSEMOVE);

  // A drag asked for after the button went up does nothing.
  PostMessage(w, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  Motion(w, 10, 10);
  DrainQueue();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 130);
}

TEST_F(SdlWindowTest, ResizeAndExposeFromTheDesktopBecomeSizeAndPaint) {
  HWND w = MakeTopLevel(0, 0, 100, 80);
  DrainQueue();
  Log().Take();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = detail::SdlWindowId(w);
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  // The new size travels in data1 and data2, which WindowEvent leaves at zero, so this event is
  // filled in by hand.
  e.window.data1 = 120;
  e.window.data2 = 90;
  Push(e);
  WindowEvent(w, SDL_WINDOWEVENT_EXPOSED);
  DrainQueue();
  auto seen = Log().Take({WM_SIZE, WM_PAINT});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, WM_SIZE);
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(120, 90));
  EXPECT_EQ(seen[1].message, WM_PAINT);
  RECT r{};
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 120);
}

// The network client's case: a worker thread sends to the window of the UI thread's loop.
TEST_F(SdlWindowTest, SendFromAWorkerIsHandledByTheLoopOfTheWindowsThread) {
  HWND w = MakeTopLevel(0, 0, 50, 50);
  std::atomic<bool> done{false};
  std::future<LRESULT> answer = std::async(std::launch::async, [&] {
    // Blocks the worker until the window's own thread has answered.
    LRESULT r = SendMessage(w, WM_USER + 3, 0, 0);
    done = true;
    return r;
  });
  // This thread must keep taking messages until the worker is done. Waiting on the future first
  // would hang, since the answer can only come from this loop.
  while (!done) {
    MSG msg{};
    // As in Win32, a sent message is handled inside PeekMessage and is not returned by it, so the
    // loop ends by the flag and not by what was peeked.
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    SDL_Delay(1);
  }
  EXPECT_EQ(answer.get(), 103);
  auto seen = Log().Take({WM_USER + 3});
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SdlWindowTest, SystemCursors) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(hand, nullptr);
  EXPECT_NE(arrow, hand);
  // Loading the same cursor again gives the same handle, so handles can be compared. An unknown
  // identifier gives null.
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(LoadCursor(nullptr, 12345), nullptr);
  HCURSOR before = GetCursor();
  EXPECT_NE(before, nullptr);
  SetCursor(hand);
  EXPECT_EQ(GetCursor(), hand);
  // SetCursor answers the cursor it replaces.
  EXPECT_EQ(SetCursor(arrow), hand);
  EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(SdlWindowTest, PaintMessagesAndUpdateWindow) {
  HWND w = MakeTopLevel(0, 0, 40, 40);
  DrainQueue();
  Log().Take();
  InvalidateRect(w, nullptr, false);
  MSG msg{};
  // The message is taken but not dispatched, so the window's log stays empty and the single
  // WM_PAINT counted below comes from UpdateWindow.
  ASSERT_TRUE(PeekMessage(&msg, w, WM_PAINT, WM_PAINT, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&msg, w, WM_PAINT, WM_PAINT, PM_REMOVE));  // taking it validated the window
  InvalidateRect(w, nullptr, false);
  // UpdateWindow delivers the paint itself, without the queue being drained, and does nothing when
  // no part of the window is invalid.
  UpdateWindow(w);
  EXPECT_EQ(Log().Take({WM_PAINT}).size(), 1u);
  UpdateWindow(w);
  EXPECT_TRUE(Log().Take({WM_PAINT}).empty());
}

// Red holds x and green holds y, so a pixel read back tells where in the source it came from:
// Pattern(8, 4) is 0xFF08045A. Both must stay below 256.
std::uint32_t Pattern(int x, int y) {
  return 0xFF000000u | (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) | 0x5Au;
}

TEST_F(SdlWindowTest, PresentedPixelsReadBack) {
  constexpr int kW = 64, kH = 48;
  HWND w = MakeTopLevel(0, 0, kW, kH);
  HWND child = MakeChild(w, 20, 30, 10, 10);
  std::vector<std::uint32_t> black(kW * kH, 0xFF000000u), pattern(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) pattern[y * kW + x] = Pattern(x, y);
  }
  PixelBuffer blackBuffer{black.data(), kW * 4, kW, kH};
  PixelBuffer patternBuffer{pattern.data(), kW * 4, kW, kH};
  // A black ground first, so that pixels the later copies must not touch have a known value.
  ASSERT_TRUE(PresentToWindow(w, blackBuffer, RECT{0, 0, kW, kH}, POINT{0, 0}));
  // The source rectangle is 32 x 32 and lands on x 10 to 41 and y 6 to 37. Its last pixel, (39,
  // 35), ends up at (41, 37), and the neighbours checked below stay black.
  ASSERT_TRUE(PresentToWindow(w, patternBuffer, RECT{8, 4, 40, 36}, POINT{10, 6}));
  // Cut at the window's right and bottom edges.
  ASSERT_TRUE(PresentToWindow(w, patternBuffer, RECT{0, 0, 32, 32}, POINT{56, 44}));
  // A child's point lands in its top-level window.
  ASSERT_TRUE(PresentToWindow(child, patternBuffer, RECT{0, 0, 2, 2}, POINT{1, 1}));

  std::vector<std::uint32_t> shot;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadWindowPixels(w, &shot, &width, &height));
  ASSERT_EQ(width, kW);
  ASSERT_EQ(height, kH);
  auto at = [&](int x, int y) { return shot[y * kW + x]; };
  EXPECT_EQ(at(10, 6), Pattern(8, 4));
  EXPECT_EQ(at(41, 37), Pattern(39, 35));
  EXPECT_EQ(at(9, 6), 0xFF000000u);
  EXPECT_EQ(at(42, 37), 0xFF000000u);
  EXPECT_EQ(at(56, 44), Pattern(0, 0));
  EXPECT_EQ(at(63, 47), Pattern(7, 3));
  EXPECT_EQ(at(21, 31), Pattern(0, 0));
  EXPECT_EQ(at(22, 32), Pattern(1, 1));

  // A row of 64 pixels needs 256 bytes, so a pitch of 252 is refused.
  EXPECT_FALSE(PresentToWindow(w, PixelBuffer{pattern.data(), kW * 4 - 4, kW, kH}, RECT{0, 0, 4, 4}, POINT{0, 0}));
  EXPECT_FALSE(PresentToWindow(w, patternBuffer, RECT{0, 0, 4, 4}, POINT{kW, 0}));  // nothing left
  EXPECT_FALSE(PresentToWindow(w, patternBuffer, RECT{70, 0, 90, 4}, POINT{0, 0}));  // outside the buffer
  HWND gone = w;
  DestroyWindow(gone);
  // The test has destroyed the window itself, so TearDown gets nothing to destroy. The old handle
  // must be refused from here on, for writing and for reading.
  made_.clear();
  EXPECT_FALSE(PresentToWindow(gone, patternBuffer, RECT{0, 0, 4, 4}, POINT{0, 0}));
  EXPECT_FALSE(ReadWindowPixels(gone, &shot, &width, &height));
}

TEST_F(SdlWindowTest, InputMethodContextAndCompositionPlace) {
  HWND w = MakeTopLevel(0, 0, 100, 100);
  HWND child = MakeChild(w, 10, 10, 50, 50);
  HWND messageOnly = window_test::MakeMessageWindow();
  HIMC context = ImmGetContext(child);
  ASSERT_NE(context, nullptr);
  // A message-only window is never shown and has no input method context.
  EXPECT_EQ(ImmGetContext(messageOnly), nullptr);
  COMPOSITIONFORM form{CFS_RECT, POINT{5, 7}, RECT{0, 0, 0, 0}};
  // A null font is accepted, while a null composition form is refused.
  EXPECT_TRUE(ImmSetCompositionFontA(context, nullptr));
  EXPECT_TRUE(ImmSetCompositionWindow(context, &form));
  EXPECT_FALSE(ImmSetCompositionWindow(context, nullptr));
  EXPECT_TRUE(ImmReleaseContext(child, context));

  // The lookup must give the very functions a direct call would use; a name it does not offer
  // gives null.
  EXPECT_EQ(ImmGetProcAddress("ImmGetContext"), reinterpret_cast<void*>(&ImmGetContext));
  EXPECT_EQ(ImmGetProcAddress("ImmSetCompositionWindow"), reinterpret_cast<void*>(&ImmSetCompositionWindow));
  EXPECT_NE(ImmGetProcAddress("ImmReleaseContext"), nullptr);
  EXPECT_NE(ImmGetProcAddress("ImmSetCompositionFontA"), nullptr);
  EXPECT_EQ(ImmGetProcAddress("ImmGetCompositionStringA"), nullptr);
  DestroyWindow(messageOnly);
  DestroyWindow(child);
  // The context belonged to the child, so it stops working with the child although the top-level
  // window is still there.
  EXPECT_FALSE(ImmSetCompositionWindow(context, &form));
}

}  // namespace

namespace {

using window_test::kLongWait;
using window_test::kWoken;
using window_test::TimedWait;

TEST_F(SdlWindowTest, WaitForMessageEndsForPostsInputAndTimersAndElseAtItsTime) {
  HWND top = MakeTopLevel(0, 0, 64, 64);
  DrainQueue();
  // A post from another thread wakes the wait inside SDL.
  EXPECT_LT(window_test::TimedWaitForAPostFromAnotherThread(top), kWoken);
  MSG msg;
  // The wait only reports that something is there; the message stays queued and has to be taken
  // here, or it would end the next wait at once.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, window_test::kPostedFromAnotherThread);
  // Input waiting in SDL's queue.
  Motion(top, 3, 4);
  EXPECT_LT(TimedWait(kLongWait), kWoken);
  DrainQueue();
  // A due timer.
  ASSERT_EQ(SetTimer(top, 5, 30), 5u);
  EXPECT_LT(TimedWait(kLongWait), kWoken);
  // A timer goes on firing, so it is stopped and its messages are drained before the wait that
  // must find nothing.
  KillTimer(top, 5);
  DrainQueue();
  // Nothing: the wait lasts its time.
  EXPECT_GE(TimedWait(40), std::chrono::milliseconds(35));
  EXPECT_LT(TimedWait(0), std::chrono::milliseconds(1000));
}

}  // namespace

// Runs in a fresh process of its own: video starts once per process.
[[noreturn]] void MakeAWindowWithNoDisplayAndNoDriverAskedFor() {
  // The variables go before the first window, since making it is what starts video. The driver
  // name goes too, or the offscreen driver would be taken and the window made.
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const HWND hwnd = CreateWindowEx(0, "static", "top", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  const char* problem = DisplayProblem();
  std::fprintf(stderr, "window %d: %s\n", hwnd != nullptr, problem != nullptr ? problem : "none");
  // Status 0 means the window was refused, which is what the death test expects together with the
  // text on standard error.
  std::exit(hwnd == nullptr ? 0 : 1);
}

TEST(SdlWindowWithoutADisplay, IsRefusedInsteadOfMadeWhereNobodySeesIt) {
  // The threadsafe style starts the test program anew for the child instead of only forking, so
  // the child does not inherit video already started by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(MakeAWindowWithNoDisplayAndNoDriverAskedFor(), ::testing::ExitedWithCode(0),
              "window 0: Can't open a display: DISPLAY is not set!");
  // Checked in the parent, whose environment the child's unsetenv calls do not touch.
  EXPECT_EQ(DisplayProblem(), nullptr) << "the offscreen driver asked for by name is taken";
}

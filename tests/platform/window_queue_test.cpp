// The message queue: order of posted, quit, paint and timer messages, sends across threads,
// window creation and destruction. Each test runs its "UI thread" as a thread of its own, so
// that every test starts with an empty queue.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/signals.h"
#include "platform/window/window.h"
#include "window_test_support.h"

namespace {

using namespace platform;
using window_test::Log;
using window_test::MakeMessageWindow;
using window_test::Received;

// Runs body on a new thread and waits for it, so body may capture the caller's locals by
// reference. A failing ASSERT inside ends only body, not the test function around it.
template <typename F>
void OnOwnThread(F body) {
  std::thread t(body);
  t.join();
}

// Keeps just the message numbers, so that a whole sequence can be compared in one check.
std::vector<UINT> Numbers(const std::vector<Received>& items) {
  std::vector<UINT> out;
  for (const Received& r : items) out.push_back(r.message);
  return out;
}

TEST(WindowQueue, PostedMessagesComeInOrderAndPeekWithoutRemoveLeavesThem) {
  OnOwnThread([] {
    HWND a = MakeMessageWindow();
    HWND b = MakeMessageWindow();
    ASSERT_NE(a, nullptr);
    // Throws away what the creation of the windows logged, so that the log read at the end holds
    // the dispatched message alone.
    Log().Take();
    EXPECT_TRUE(PostMessage(a, WM_USER + 1, 11, 12));
    EXPECT_TRUE(PostMessage(b, WM_USER + 2, 0, 0));
    EXPECT_TRUE(PostMessage(a, WM_USER + 3, 0, 0));

    MSG msg{};
    // Looks without removing; the same message must still be there for the unfiltered look further
    // down.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_REMOVE));  // the window filter skips a's first
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));  // the range filter
    EXPECT_EQ(msg.message, WM_USER + 3u);
    // The filtered looks took the second and third posts out of turn. The first is still queued,
    // with its parameters intact.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(msg.lParam, 12);
    // The recording procedure answers 100 plus the distance from WM_USER, so WM_USER + 1 gives
    // 101. The sums in the tests below rest on this.
    EXPECT_EQ(DispatchMessage(&msg), 101);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    auto seen = Log().Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, a);
    DestroyWindow(a);
    DestroyWindow(b);
  });
}

TEST(WindowQueue, PostsBeyondTheQuotaFail) {
  OnOwnThread([] {
    HWND w = MakeMessageWindow();
    // The queue takes 10000 posts. Numbering them in wParam shows below that the oldest comes out
    // first.
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostMessage(w, WM_USER, static_cast<WPARAM>(i), 0));
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
    // Posts to the thread count against the same quota as posts to its windows.
    EXPECT_FALSE(PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0));
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    // Taking one message out makes room for exactly one more.
    EXPECT_TRUE(PostMessage(w, WM_USER, 0, 0));
    DestroyWindow(w);
  });
}

TEST(WindowQueue, QuitComesAfterPostedThenPaintThenTimers) {
  OnOwnThread([] {
    window_test::FakeClock clock(5000);
    HWND w = MakeMessageWindow();
    HWND shown = CreateWindowEx(0, window_test::TestClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, w, nullptr,
                                nullptr, nullptr);
    HWND hidden = CreateWindowEx(0, window_test::TestClass(), "", WS_CHILD, 0, 0, 5, 5, w, nullptr, nullptr, nullptr);
    MSG msg{};
    // Empties the queue of whatever creating the windows left there, so that order below records
    // only what this test causes.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Due at 5100 on the fake clock, which the next line reaches, so the timer is ready before
    // anything else here is asked for and still comes out last.
    SetTimer(w, 7, 100);
    clock.Advance(100);
    InvalidateRect(shown, nullptr, false);
    InvalidateRect(hidden, nullptr, false);  // hidden windows are not painted
    // Quit is asked for before the post that follows, yet comes out after it: it waits until no
    // posted message is left.
    PostQuitMessage(3);
    PostMessage(w, WM_USER, 0, 0);

    std::vector<UINT> order;
    // PeekMessage answers true for WM_QUIT as well, so the loop goes on to the paint and the
    // timer. Nothing here paints or validates; taking WM_PAINT out must be enough to stop it
    // coming back, or the loop would not end.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      order.push_back(msg.message);
      if (msg.message == WM_QUIT) {
        EXPECT_EQ(msg.wParam, 3u);
      }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_QUIT, WM_PAINT, WM_TIMER}));
    // Showing the window is what makes its paint message available; until now it was held back.
    ShowWindow(hidden, SW_SHOW);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, hidden);
    DestroyWindow(w);
  });
}

TEST(WindowQueue, GetMessageAnswersFalseForQuit) {
  OnOwnThread([] {
    HWND w = MakeMessageWindow();
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(0);
    MSG msg{};
    EXPECT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    // The answer is false, but msg is filled in all the same.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    DestroyWindow(w);
  });
}

TEST(WindowQueue, ThreadMessagesAndPostsToGoneWindows) {
  OnOwnThread([] {
    HWND w = MakeMessageWindow();
    DWORD me = GetCurrentThreadId();
    // Posts from a second thread by id. The join makes sure the message is queued before the look
    // below, which does not wait.
    std::thread([me] { EXPECT_TRUE(PostThreadMessage(me, WM_USER + 9, 1, 2)); }).join();
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, WM_USER + 9u);
    EXPECT_TRUE(PostMessage(nullptr, WM_USER + 8, 0, 0));  // a null window posts to the thread
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 8u);
    // A message without a window has no procedure to go to, so dispatching it gives 0.
    EXPECT_EQ(DispatchMessage(&msg), 0);

    PostMessage(w, WM_USER, 0, 0);
    DestroyWindow(w);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // its messages went with it
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
    EXPECT_FALSE(PostThreadMessage(0xFFFFFF, WM_USER, 0, 0));
  });
}

TEST(WindowQueue, CreateAndDestroySendTheirMessagesInOrder) {
  OnOwnThread([] {
    // Another test may have left entries in the shared log; they would spoil the exact sequences
    // compared below.
    Log().Take();
    HWND parent = CreateWindowEx(0, window_test::TestClass(), "p", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(parent, nullptr);
    auto created = Log().Take();
    ASSERT_EQ(Numbers(created), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));

    HWND child = CreateWindowEx(0, window_test::TestClass(), "c", WS_CHILD, 1, 2, 3, 4, parent, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    SetWindowLongPtr(parent, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtr(parent, GWLP_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongPtr(child, GWL_STYLE), static_cast<std::intptr_t>(WS_CHILD));
    ShowWindow(child, SW_SHOW);
    // ShowWindow adds WS_VISIBLE to the stored style and leaves the other bits alone.
    EXPECT_EQ(GetWindowLongPtr(child, GWL_STYLE), static_cast<std::intptr_t>(WS_CHILD | WS_VISIBLE));
    // Drops what creating and showing the child logged, so that only the destruction is counted.
    Log().Take();

    EXPECT_TRUE(DestroyWindow(parent));
    auto destroyed = Log().Take();
    // Destroying the parent takes the child along. WM_DESTROY goes from parent to child, so the
    // parent hears it while its child still exists; WM_NCDESTROY goes the other way, and the
    // parent's comes last of all.
    ASSERT_EQ(destroyed.size(), 4u);
    EXPECT_EQ(destroyed[0].message, WM_DESTROY);
    EXPECT_EQ(destroyed[0].hwnd, parent);
    EXPECT_EQ(destroyed[1].message, WM_DESTROY);
    EXPECT_EQ(destroyed[1].hwnd, child);
    EXPECT_EQ(destroyed[2].message, WM_NCDESTROY);
    EXPECT_EQ(destroyed[2].hwnd, child);
    EXPECT_EQ(destroyed[3].message, WM_NCDESTROY);
    EXPECT_EQ(destroyed[3].hwnd, parent);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(parent));
  });
}

// Lets the creator decide whether WM_CREATE fails: lpCreateParams must point to an int, and the
// value 1 makes the answer -1. The pointer is read unchecked, so a window of this class cannot be
// created with null there. Everything else goes to DefWindowProc.
LRESULT CreateFailsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  window_test::Log().Add(Received{hwnd, message, wParam, lParam});
  if (message == WM_CREATE) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    return *static_cast<int*>(cs->lpCreateParams) == 1 ? -1 : 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(WindowQueue, CreationFailsForMinusOneFromCreateAndForBadArguments) {
  OnOwnThread([] {
    // The static makes the registration happen once per process. If the test is repeated in the
    // same run, a second registration would be refused, as the check below shows.
    static bool registered = [] {
      WNDCLASSEX wc{0, &CreateFailsProc, nullptr, "WindowTestFails"};
      return RegisterClassEx(&wc);
    }();
    ASSERT_TRUE(registered);
    WNDCLASSEX again{0, &CreateFailsProc, nullptr, "WindowTestFails"};
    EXPECT_FALSE(RegisterClassEx(&again));
    Log().Take();
    int fail = 1;
    EXPECT_EQ(CreateWindowEx(0, "WindowTestFails", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, &fail),
              nullptr);
    // A window refused in WM_CREATE is still taken down in full: the procedure gets WM_DESTROY and
    // WM_NCDESTROY although the creator receives null.
    EXPECT_EQ(Numbers(Log().Take()), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr), nullptr);
    // WS_CHILD without a parent is refused even though the class exists.
    EXPECT_EQ(CreateWindowEx(0, window_test::TestClass(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
  });
}

// The procedure that SubclassProc hands messages on to. The test below sets it when it swaps the
// procedures, before it sends anything.
WNDPROC g_previousProc = nullptr;

// Answers WM_USER + 5 itself with 7 and passes the rest on, so the answer tells which procedure
// was reached: WM_USER + 6 still gives the recorder's 106.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 5) return 7;
  return CallWindowProc(g_previousProc, hwnd, message, wParam, lParam);
}

TEST(WindowQueue, SendOnTheOwnThreadCallsTheProcedureDirectly) {
  OnOwnThread([] {
    HWND w = MakeMessageWindow();
    Log().Take();
    EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 105);
    // No message loop runs here, so the entry shows that the procedure was called from within
    // SendMessage.
    EXPECT_EQ(Log().Take().size(), 1u);

    // A procedure put in place of the class's sees the messages first.
    g_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&SubclassProc)));
    EXPECT_EQ(g_previousProc, &window_test::RecordingProc);
    EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 7);
    EXPECT_EQ(SendMessage(w, WM_USER + 6, 0, 0), 106);
    DestroyWindow(w);
    // Sending to a destroyed window gives 0 and reaches neither procedure.
    EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 0);
  });
}

TEST(WindowQueue, SendFromAnotherThreadWaitsForTheWindowsThread) {
  std::promise<HWND> made;
  std::atomic<bool> stop{false};
  std::thread ui([&] {
    made.set_value(MakeMessageWindow());
    MSG msg{};
    // A send from another thread is handled when this thread looks at its queue, so the loop has
    // to keep peeking even when nothing was posted. The short sleep keeps it from spinning.
    while (!stop) {
      if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  HWND w = made.get_future().get();
  Log().Take();
  std::vector<std::thread> senders;
  std::atomic<int> total{0};
  for (int i = 0; i < 4; ++i) {
    // i is captured by value: the loop changes it while the threads already run, and it is gone
    // before they are joined.
    senders.emplace_back([&, i] {
      for (int k = 0; k < 25; ++k) total += static_cast<int>(SendMessage(w, WM_USER + static_cast<UINT>(i), 0, 0));
    });
  }
  for (auto& t : senders) t.join();
  // Sender i gets 100 + i for each of its 25 sends, so the sum is 25 * 406 = 10150. A lost or
  // mixed-up answer would change it.
  EXPECT_EQ(total.load(), 25 * (100 + 101 + 102 + 103));
  EXPECT_EQ(Log().Take().size(), 100u);
  // Only after the senders are joined: stopping the loop earlier could leave one of them waiting
  // for an answer.
  stop = true;
  ui.join();
}

TEST(WindowQueue, SendAnswersZeroWhenTheWindowGoesWhileItWaits) {
  std::promise<HWND> made;
  std::promise<void> queued;
  std::promise<void> finished;
  std::thread ui([&] {
    HWND w = MakeMessageWindow();
    made.set_value(w);
    queued.get_future().wait();
    // The promise says only that the sending thread was started, not that its message is queued;
    // the pause gives it time to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the sender is waiting by now
    DestroyWindow(w);
    // Keeps the thread alive until the answer has been checked. Otherwise the end of the thread,
    // and not the destroyed window, could be what released the sender.
    finished.get_future().wait();
  });
  HWND w = made.get_future().get();
  std::future<LRESULT> answer = std::async(std::launch::async, [&] { return SendMessage(w, WM_USER + 1, 0, 0); });
  queued.set_value();
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(answer.get(), 0);
  finished.set_value();
  ui.join();
}

TEST(WindowQueue, SendAnswersZeroAtOnceWhenTheLoopTookQuitOrTheThreadEnded) {
  std::promise<HWND> made;
  std::promise<void> looked, sentAgain;
  std::thread ui([&] {
    HWND w = MakeMessageWindow();
    PostQuitMessage(0);
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // a later look changes nothing
    // The handle is passed on only after the loop has taken quit, so the send below meets a living
    // thread that no longer handles messages.
    made.set_value(w);
    sentAgain.get_future().wait();
  });
  HWND w = made.get_future().get();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 0);
  // The limit tells an answer given at once from one that came only after a long wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Lets the thread end, so that the second send and the post meet the other case, a window whose
  // thread is gone.
  sentAgain.set_value();
  ui.join();
  EXPECT_TRUE(IsWindow(w));  // the thread ended, its window stays until the process does
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 0);
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
}

// Two threads that send to each other's windows at the same time still both get answers.
TEST(WindowQueue, CrossedSendsDoNotDeadlock) {
  std::promise<HWND> madeA, madeB;
  // Each worker announces its own window and waits for the other's, so neither starts sending
  // before both windows exist.
  auto fa = madeA.get_future().share();
  auto fb = madeB.get_future().share();
  std::atomic<int> finished{0};
  auto worker = [&finished](std::promise<HWND>& mine, std::shared_future<HWND> other) {
    mine.set_value(MakeMessageWindow());
    HWND target = other.get();
    LRESULT sum = 0;
    // Both threads sit in SendMessage at once. Each must handle the other's sends while it waits
    // for its own answer, or neither would get on.
    for (int i = 0; i < 50; ++i) sum += SendMessage(target, WM_USER + 1, 0, 0);
    ++finished;
    MSG msg{};
    while (finished < 2) {  // keep answering the other thread until it is done too
      if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    return sum;
  };
  auto a = std::async(std::launch::async, worker, std::ref(madeA), fb);
  auto b = std::async(std::launch::async, worker, std::ref(madeB), fa);
  // The time limit turns a deadlock into a reported failure.
  ASSERT_EQ(a.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  ASSERT_EQ(b.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  // 50 answers of 101 each, 5050 in all, for each direction.
  EXPECT_EQ(a.get(), 50 * 101);
  EXPECT_EQ(b.get(), 50 * 101);
}

TEST(WindowQueue, TimersFireOncePerIntervalByTheClockAndStopWhenKilled) {
  OnOwnThread([] {
    // The start lies 256 ms before the 32-bit count wraps to 0, so a timer of 1000 ms falls due at
    // 1000 - 256 = 744. Comparing plain tick values would see that as long past.
    window_test::FakeClock clock(0xFFFFFF00u);  // the interval crosses the tick count's wrap
    HWND w = MakeMessageWindow();
    EXPECT_EQ(SetTimer(w, 10, 1000), 10u);
    MSG msg{};
    // One millisecond short of the interval nothing may come; the next one makes the timer due.
    clock.Advance(999);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    clock.Advance(1);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // not rescheduled by the look
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 10u);
    // The clock has not moved since the timer fired, so it must not fire again.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    clock.Advance(5000);  // a long stall gives one message, not five
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    SetTimer(w, 10, 300);  // setting it again restarts it with the new interval
    // 300 ms is enough only for the new interval; the old one of 1000 would still be running.
    clock.Advance(300);
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(KillTimer(w, 10));
    // The first call removed the timer, so there is nothing left to kill.
    EXPECT_FALSE(KillTimer(w, 10));
    clock.Advance(1000);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    SetTimer(w, 11, 10);
    // Destroying a window takes its timers with it: the one of 10 ms stays silent when the clock
    // moves on by 100.
    DestroyWindow(w);
    clock.Advance(100);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(SetTimer(w, 12, 10), 0u);
  });
}

TEST(WindowQueue, TimersOfAnotherThreadsWindowCannotBeSet) {
  HWND w = nullptr;
  // The window is made on a thread that has ended by the time SetTimer is called here. Its handle
  // stays known, but a timer can be set only from the window's own thread.
  OnOwnThread([&] { w = MakeMessageWindow(); });
  EXPECT_EQ(SetTimer(w, 1, 10), 0u);
}

TEST(WindowQueue, TermSignalPostsTheQuitMessage) {
  OnOwnThread([] {
    // Has to succeed before the first raise, because the default action of SIGTERM would end the
    // whole test program.
    ASSERT_TRUE(InstallQuitSignals());
    // raise returns only after the handler has run, so the quit message can be looked for straight
    // away.
    raise(SIGTERM);
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // The first quit was taken out above, so this one comes from SIGINT. GetMessage would wait
    // without end if no message arrived.
    raise(SIGINT);
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    signal(SIGTERM, SIG_DFL);  // the rest of the test run may be interrupted again
    signal(SIGINT, SIG_DFL);
  });
}

}  // namespace

namespace {

TEST(WindowQueue, WaitForMessageWithoutDisplayWindowsWakesForPostsAndQuit) {
  OnOwnThread([] {
    HWND a = MakeMessageWindow();
    ASSERT_NE(a, nullptr);
    const auto start = std::chrono::steady_clock::now();
    std::thread poster([a] {
      // The pause lets the main part enter WaitForMessage first, so that the post has to wake a
      // wait already under way.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      PostMessage(a, WM_USER + 2, 0, 0);
    });
    WaitForMessage(20000);
    poster.join();
    // Far less than the 20000 the wait was allowed, so it was the post that ended it and not the
    // limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    MSG msg;
    // WaitForMessage only waits; the message that woke it is still in the queue.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    PostQuitMessage(0);
    const auto again = std::chrono::steady_clock::now();
    // Quit was asked for before the wait began, so the call has to notice what is already pending
    // and return early.
    WaitForMessage(20000);
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(5));
    DestroyWindow(a);
  });
}

}  // namespace

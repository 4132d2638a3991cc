// The message queue of each thread: posted messages, sends across threads, the quit message,
// paint and timer messages.
#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace detail {
namespace {

// Ends the queue with its thread: whoever still waits on a send is answered 0.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    // A thread that never asked for its queue has none to close.
    if (!queue) return;
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    queue->loopEnded = true;
    // Windows share ownership of the queue and can outlive the thread. These flags make later
    // sends return 0 and later posts fail instead of piling up where nobody reads.
    queue->threadEnded = true;
    queue->posted.clear();
    for (auto& sent : queue->sent) {
      sent->done = true;
      sent->sender->wake.notify_all();
    }
    queue->sent.clear();
    s.queues.erase(queue->threadId);
  }
};

thread_local QueueHolder t_queue;

bool InRange(UINT message, UINT min, UINT max) {
  // Both limits 0 means no filter. Otherwise the range is inclusive, so 0 to 5 admits 0 and 5 but
  // not 6.
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

bool Matches(State& s, HWND filter, const MSG& m, UINT min, UINT max) {
  if (!InRange(m.message, min, max)) return false;
  return filter == nullptr || IsSelfOrDescendant(s, m.hwnd, filter);
}

// Wakes q's thread wherever it waits for messages.
void Wake(ThreadQueue& q) {
  q.wake.notify_all();
  // The condition variable cannot reach a thread blocked inside SDL, so that wait needs its own
  // wake. The caller holds the state lock, which keeps the flag steady.
  if (q.waitingInSdl) WakeSdlWait();
}

// Called with the state lock held, so the waiting sender sees the result and the done flag
// together.
void FinishSend(SentMessage& sent, LRESULT result) {
  sent.result = result;
  sent.done = true;
  sent.sender->wake.notify_all();
}

// Handles every send waiting in q; answers whether there was one.
bool ServiceSends(State& s, std::unique_lock<std::mutex>& lock, ThreadQueue& q) {
  bool any = false;
  while (!q.sent.empty()) {
    std::shared_ptr<SentMessage> sent = q.sent.front();
    q.sent.pop_front();
    // The procedure may call back into this layer, which takes the same non-recursive lock. The
    // send has left the queue by now, so destroying the window meanwhile does not answer it a
    // second time.
    lock.unlock();
    LRESULT result = CallProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    lock.lock();
    FinishSend(*sent, result);
    any = true;
  }
  (void)s;
  return any;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return MSG{hwnd, message, wParam, lParam, GetTickCount(), TrackedCursor()};
}

// Takes the oldest message that passes the filter; those skipped stay in order.
bool TakePosted(State& s, ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  auto it = std::find_if(q.posted.begin(), q.posted.end(),
                         [&](const MSG& m) { return Matches(s, filter, m, min, max); });
  if (it == q.posted.end()) return false;
  *out = *it;
  if (remove) q.posted.erase(it);
  return true;
}

bool TakeQuit(ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  // A peek limited to one window does not see the quit; it stays pending for an unfiltered one.
  if (!q.quitPosted || filter != nullptr || !InRange(WM_QUIT, min, max)) return false;
  *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
  if (remove) {
    q.quitPosted = false;
    // Taking the quit marks the loop as finished. Sends still queued are answered 0 here and later
    // ones from other threads are refused, so no sender waits on a loop that no longer runs.
    q.loopEnded = true;
    for (auto& sent : q.sent) FinishSend(*sent, 0);
    q.sent.clear();
  }
  return true;
}

bool TakePaint(State& s, ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  if (!InRange(WM_PAINT, min, max)) return false;
  for (auto& [handle, w] : s.windows) {
    // A hidden or minimised window keeps its paint until it is shown again.
    if (w->queue.get() != &q || !w->needsPaint || w->destroying || !w->visible || w->minimized) continue;
    if (filter != nullptr && !IsSelfOrDescendant(s, handle, filter)) continue;
    *out = MakeMessage(handle, WM_PAINT, 0, 0);
    // Paint is a flag and not a queued message, so several requests before this point give a
    // single WM_PAINT.
    if (remove) w->needsPaint = false;
    return true;
  }
  return false;
}

bool TakeTimer(State& s, ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  if (!InRange(WM_TIMER, min, max)) return false;
  std::uint32_t now = GetTickCount();
  for (Timer& t : s.timers) {
    Window* w = FindWindow(s, t.hwnd);
    if (w == nullptr || w->queue.get() != &q || TickDiff(now, t.due) < 0) continue;
    if (filter != nullptr && !IsSelfOrDescendant(s, t.hwnd, filter)) continue;
    *out = MakeMessage(t.hwnd, WM_TIMER, t.id, 0);
    // The next tick counts from now, not from the missed due time. A 50 ms timer due at 1000 but
    // taken at 1120 is next due at 1170, so missed ticks are dropped and not replayed.
    if (remove) t.due = now + t.interval;
    return true;
  }
  return false;
}

}  // namespace

// Creates and registers the queue on the thread's first call. That takes the state lock, so
// callers must fetch the queue before they lock. The registry holds only a weak reference.
std::shared_ptr<ThreadQueue> CurrentQueue() {
  if (!t_queue.queue) {
    auto q = std::make_shared<ThreadQueue>();
    State& s = GetState();
    std::lock_guard<std::mutex> guard(s.lock);
    q->threadId = s.nextThreadId++;
    s.queues[q->threadId] = q;
    t_queue.queue = q;
  }
  return t_queue.queue;
}

bool PostLocked(State& s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(s, hwnd);
  // The caller holds the state lock. A full queue refuses the new message and keeps the old ones.
  if (w == nullptr || w->queue->threadEnded || w->queue->posted.size() >= kMaxPostedMessages) return false;
  w->queue->posted.push_back(MakeMessage(hwnd, message, wParam, lParam));
  Wake(*w->queue);
  return true;
}

void ForgetWindowLocked(State& s, HWND hwnd) {
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return;
  ThreadQueue& q = *w->queue;
  auto& sent = q.sent;
  for (auto it = sent.begin(); it != sent.end();) {
    if ((*it)->hwnd == hwnd) {
      // The sender is blocked until its send is marked done, so dropping the entry without an
      // answer would leave it waiting.
      FinishSend(**it, 0);
      it = sent.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  if (q.focus == hwnd) q.focus = nullptr;
  if (q.capture == hwnd) q.capture = nullptr;
}

}  // namespace detail

using namespace detail;

// The id comes from the queue, so asking for it also makes the thread reachable by
// PostThreadMessage.
DWORD GetCurrentThreadId() { return CurrentQueue()->threadId; }

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == nullptr) {
    return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
  }
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  return PostLocked(s, hwnd, message, wParam, lParam);
}

bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.queues.find(threadId);
  if (it == s.queues.end()) return false;
  std::shared_ptr<ThreadQueue> q = it->second.lock();
  if (!q || q->posted.size() >= kMaxPostedMessages) return false;
  q->posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), TrackedCursor()});
  Wake(*q);
  return true;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> mine = CurrentQueue();
  State& s = GetState();
  std::unique_lock<std::mutex> lock(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr) return 0;
  // A send within the thread is a direct call and runs ahead of anything posted.
  if (w->queue == mine) {
    lock.unlock();
    return CallProcedure(hwnd, message, wParam, lParam);
  }
  if (w->queue->loopEnded) return 0;
  auto sent = std::make_shared<SentMessage>();
  *sent = SentMessage{hwnd, message, wParam, lParam, 0, false, mine};
  w->queue->sent.push_back(sent);
  Wake(*w->queue);
  // While waiting, sends to this thread are handled, so two threads sending to each other
  // do not wait on each other for ever.
  while (!sent->done) {
    // ServiceSends releases the lock while procedures run, and the answer may arrive then. Hence
    // done is tested again before each wait, or that notification would be missed.
    if (!ServiceSends(s, lock, *mine)) mine->wake.wait(lock);
  }
  return sent->result;
}

bool PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  if (msg == nullptr) return false;
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  CheckQuitSignal();
  State& s = GetState();
  bool pump = false;
  {
    std::unique_lock<std::mutex> lock(s.lock);
    // Sends are handled whatever the filter, even when the peek returns false.
    ServiceSends(s, lock, *q);
    pump = q->sdlWindows > 0;
  }
  // The SDL handlers take the state lock themselves, so it must be free here.
  if (pump) PumpSdlEvents();
  std::unique_lock<std::mutex> lock(s.lock);
  ServiceSends(s, lock, *q);
  bool take = (remove & PM_REMOVE) != 0;
  // This order is the priority: messages posted before the quit is taken still come first, and
  // timers come last.
  return TakePosted(s, *q, msg, hwnd, min, max, take) || TakeQuit(*q, msg, hwnd, min, max, take) ||
         TakePaint(s, *q, msg, hwnd, min, max, take) || TakeTimer(s, *q, msg, hwnd, min, max, take);
}

bool GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
  if (msg == nullptr) return false;
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  State& s = GetState();
  while (!PeekMessage(msg, hwnd, min, max, PM_REMOVE)) {
    // SDL events, timers and signals do not wake the condition, so the wait is short.
    std::unique_lock<std::mutex> lock(s.lock);
    // Checked under the lock, so a message that arrived after the peek skips the wait.
    if (q->posted.empty() && q->sent.empty()) q->wake.wait_for(lock, std::chrono::milliseconds(5));
  }
  return msg->message != WM_QUIT;
}

void WaitForMessage(std::uint32_t milliseconds) {
  MSG msg;
  if (milliseconds == 0 || PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  State& s = GetState();
  std::unique_lock<std::mutex> lock(s.lock);
  auto pending = [&q] { return !q->posted.empty() || !q->sent.empty() || q->quitPosted; };
  if (pending()) return;
  const std::uint32_t now = GetTickCount();
  for (const Timer& t : s.timers) {
    Window* w = FindWindow(s, t.hwnd);
    if (w == nullptr || w->queue != q) continue;
    std::int32_t due = TickDiff(t.due, now);
    if (due <= 0) return;
    // The wait ends at the nearest timer: asked for 100 ms with a timer due in 30, it waits 30.
    milliseconds = std::min(milliseconds, static_cast<std::uint32_t>(due));
  }
  if (q->sdlWindows == 0) {
    q->wake.wait_for(lock, std::chrono::milliseconds(milliseconds), pending);
    return;
  }
  // Set before the lock is released, so a post from then on knows to wake SDL.
  q->waitingInSdl = true;
  lock.unlock();
  WaitSdlEvent(milliseconds);
  lock.lock();
  q->waitingInSdl = false;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  return CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  // Repeated calls before the quit is taken give one WM_QUIT with the last code. Only the calling
  // thread's own queue is touched, so no SDL wait needs waking.
  q->quitPosted = true;
  q->quitCode = exitCode;
  q->wake.notify_all();
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT milliseconds) {
  std::shared_ptr<ThreadQueue> q = CurrentQueue();
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = FindWindow(s, hwnd);
  if (w == nullptr || w->queue != q) return 0;
  std::uint32_t due = GetTickCount() + milliseconds;
  for (Timer& t : s.timers) {
    // Setting an existing id again restarts that timer with the new interval.
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = milliseconds;
      t.due = due;
      return id;
    }
  }
  s.timers.push_back(Timer{hwnd, id, milliseconds, due});
  return id;
}

bool KillTimer(HWND hwnd, std::uintptr_t id) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  auto before = s.timers.size();
  // WM_TIMER is made from this list on demand, so a tick that is due but not yet taken disappears
  // too.
  std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return s.timers.size() != before;
}

}  // namespace platform

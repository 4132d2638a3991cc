/*
 * Blocks waiters on a condition variable until a shared state is set, abandoned or timed out. Each
 * Event shares that state with the per-thread lists of undertakings, which hold it weakly. A list
 * is destroyed as its thread ends, which marks what is still unset as abandoned and wakes the
 * waiters.
 */
#include "platform/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform {

struct detail::EventState {
  std::mutex lock;
  std::condition_variable changed;
  bool set = false;
  bool abandoned = false;
};

namespace {

// The events a thread took on; those it has not set when it ends are abandoned.
struct Undertakings {
  std::vector<std::weak_ptr<detail::EventState>> events;
  ~Undertakings() {
    for (const auto& weak : events) {
      // Null once the Event is gone; otherwise this reference keeps the mutex alive until the
      // guard declared after it has released it.
      const std::shared_ptr<detail::EventState> state = weak.lock();
      if (!state) continue;
      std::lock_guard<std::mutex> guard(state->lock);
      if (state->set) continue;
      state->abandoned = true;
      state->changed.notify_all();
    }
  }
};

thread_local Undertakings t_undertakings;

}  // namespace

Event::Event() : state_(std::make_shared<detail::EventState>()) {}

Event::~Event() = default;

void Event::Set() {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->set = true;
  state_->changed.notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->set = false;
  state_->abandoned = false;
}

void Event::SetByThisThread() { t_undertakings.events.push_back(state_); }

WaitResult Event::Wait(std::uint32_t milliseconds) {
  std::unique_lock<std::mutex> guard(state_->lock);
  auto done = [this] { return state_->set || state_->abandoned; };
  if (milliseconds == kInfinite) {
    state_->changed.wait(guard, done);
  } else if (!state_->changed.wait_for(guard, std::chrono::milliseconds(milliseconds), done)) {
    return WaitResult::kTimedOut;
  }
  // Set wins over abandoned, and neither flag is cleared here, so later waits return at once until
  // Reset.
  return state_->set ? WaitResult::kSignaled : WaitResult::kAbandoned;
}

}  // namespace platform

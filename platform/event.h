// Events (KERNEL32's manual-reset events): set by one thread, waited for by others. A thread
// that takes on setting an event and ends without having set it abandons it, so that nobody
// waits for ever for a thread that is gone.
#pragma once
#include <cstdint>
#include <memory>

namespace platform {

namespace detail {
struct EventState;
}

enum class WaitResult { kSignaled, kTimedOut, kAbandoned };

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

class Event {
 public:
  Event();
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  // Not set and not abandoned any more.
  void Reset();
  // The calling thread takes on setting it before it ends.
  void SetByThisThread();
  // Until it is set or abandoned, or milliseconds (kInfinite: no limit) have passed.
  WaitResult Wait(std::uint32_t milliseconds);

 private:
  std::shared_ptr<detail::EventState> state_;
};

}  // namespace platform

// An alternate signal stack for the calling thread, so that the crash handler can still run
// when the thread overflows its own stack. Every thread the program starts holds one for as
// long as it runs; a thread that already has one keeps it.
#pragma once

namespace platform {

class ThreadSignalStack {
 public:
  ThreadSignalStack();
  ~ThreadSignalStack();
  ThreadSignalStack(const ThreadSignalStack&) = delete;
  ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

  // True when the thread has an alternate stack, its own or this one.
  bool Active() const { return active_; }

 private:
  void* memory_ = nullptr;
  bool active_ = false;
};

}  // namespace platform

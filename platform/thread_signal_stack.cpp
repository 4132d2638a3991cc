/*
 * Gives the calling thread an alternate signal stack for as long as the object lives. The
 * constructor maps and registers one, or leaves an existing one in place; the destructor takes
 * down only what the constructor mapped. sigaltstack acts on the calling thread, so both must run
 * on the same thread.
 */
#include "platform/thread_signal_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace platform {
namespace {

// Room for the crash handler's frames and the backtrace it takes.
constexpr long kMinimumSize = 64 * 1024;

std::size_t StackSize() {
  long size = kMinimumSize;
#ifdef _SC_SIGSTKSZ
  // sysconf answers -1 when it has no value; the maximum then stays at 65536.
  size = std::max(size, sysconf(_SC_SIGSTKSZ));
#endif
  return static_cast<std::size_t>(size);
}

}  // namespace

ThreadSignalStack::ThreadSignalStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
    // memory_ stays null, which tells the destructor that this stack is not its own.
    active_ = true;
    return;
  }
  const std::size_t size = StackSize();
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = size;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, size);
    return;
  }
  memory_ = memory;
  active_ = true;
}

ThreadSignalStack::~ThreadSignalStack() {
  if (memory_ == nullptr) return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  // Switched off before the unmapping, or a signal in between would run on memory that is gone.
  sigaltstack(&off, nullptr);
  munmap(memory_, StackSize());
}

}  // namespace platform

#include "platform/kept_signals.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

using SigactionFunction = int (*)(int, const struct sigaction*, struct sigaction*);
using SignalFunction = sighandler_t (*)(int, sighandler_t);

// The signal family: signal itself, and the names strict C code and System V code bind it to.
enum SignalName { kSignal, kSysvSignal, kSysvSignalInternal, kSignalNames };
constexpr const char* kSignalSymbols[kSignalNames] = {"signal", "sysv_signal", "__sysv_signal"};

std::atomic<SigactionFunction> g_nextSigaction{nullptr};
std::atomic<SignalFunction> g_nextSignal[kSignalNames] = {};

std::atomic<bool> g_keeping{false};
sigset_t g_kept;  // written once before g_keeping is set

// Found on first use, which may come before this file's constructor runs (a library's own
// constructor calling sigaction); the constructor makes sure it is found before a signal
// handler could need it, since dlsym is not safe there.
template <typename Function>
Function Next(std::atomic<Function>& slot, const char* symbol) {
  Function next = slot.load(std::memory_order_acquire);
  if (next == nullptr) {
    next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
    slot.store(next, std::memory_order_release);
  }
  return next;
}

__attribute__((constructor)) void FindNextDefinitions() {
  Next(g_nextSigaction, "sigaction");
  for (int i = 0; i < kSignalNames; ++i) Next(g_nextSignal[i], kSignalSymbols[i]);
}

bool Kept(int signal) {
  return g_keeping.load(std::memory_order_acquire) && signal > 0 && signal < NSIG && sigismember(&g_kept, signal) == 1;
}

sighandler_t SetHandler(SignalName name, int signal, sighandler_t handler) {
  if (Kept(signal)) {
    struct sigaction current {};
    return NextSigaction(signal, nullptr, &current) == 0 ? current.sa_handler : SIG_ERR;
  }
  SignalFunction next = Next(g_nextSignal[name], kSignalSymbols[name]);
  if (next == nullptr) {
    errno = ENOSYS;
    return SIG_ERR;
  }
  return next(signal, handler);
}

}  // namespace

void KeepSignalHandlers(const sigset_t& signals) {
  g_kept = signals;
  g_keeping.store(true, std::memory_order_release);
}

int NextSigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
  SigactionFunction next = Next(g_nextSigaction, "sigaction");
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(signal, action, previous);
}

}  // namespace platform

// The interposed definitions (see kept_signals.h). A kept signal's handler is only reported.
extern "C" {

int sigaction(int signal, const struct sigaction* action, struct sigaction* previous) noexcept {
  if (action != nullptr && platform::Kept(signal)) return platform::NextSigaction(signal, nullptr, previous);
  return platform::NextSigaction(signal, action, previous);
}

sighandler_t signal(int signal, sighandler_t handler) noexcept {
  return platform::SetHandler(platform::kSignal, signal, handler);
}

sighandler_t sysv_signal(int signal, sighandler_t handler) noexcept {
  return platform::SetHandler(platform::kSysvSignal, signal, handler);
}

sighandler_t __sysv_signal(int signal, sighandler_t handler) noexcept {
  return platform::SetHandler(platform::kSysvSignalInternal, signal, handler);
}

}  // extern "C"

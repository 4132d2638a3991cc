#include "platform/signals.h"

#include <signal.h>

#include <atomic>
#include <memory>

#include "platform/window/window_internal.h"

namespace platform {
namespace detail {
namespace {

// A handler may only touch a lock-free flag; the queue turns it into WM_QUIT.
std::atomic<int> g_pendingSignal{0};
std::atomic<DWORD> g_quitThread{0};
std::atomic<bool> g_quitRequested{false};  // never cleared: the program is ending

void OnQuitSignal(int signal) {
  g_quitRequested.store(true);
  g_pendingSignal.store(signal);
}

}  // namespace

void CheckQuitSignal() {
  if (g_pendingSignal.load() == 0 || GetCurrentThreadId() != g_quitThread.load()) return;
  if (g_pendingSignal.exchange(0) != 0) PostQuitMessage(0);
}

}  // namespace detail

bool QuitRequested() { return detail::g_quitRequested.load(); }

bool InstallQuitSignals() {
  detail::g_quitThread.store(GetCurrentThreadId());
  struct sigaction action {};
  action.sa_handler = detail::OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

}  // namespace platform

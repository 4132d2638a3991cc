// The module's exported entry points.
#include "platform/net_library/zoz_irur.h"

#include <mutex>

#include "platform/net_library/znl_socket.h"

namespace {
std::mutex g_lock;
// Counts ZNLStartup calls not yet matched by ZNLCleanup; g_lock guards it, and while it is 0
// ZNLInterface answers null.
int g_startups = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t ZNLStartup() {
  std::lock_guard<std::mutex> guard(g_lock);
  ++g_startups;
  return 0;
}

extern "C" __attribute__((visibility("default"))) std::int32_t ZNLCleanup() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_startups == 0) return -1;
  --g_startups;
  return 0;
}

extern "C" __attribute__((visibility("default"))) ZozIrurSocket* ZNLInterface(std::uint32_t version,
                                                                             std::uint32_t flags) {
  {
    // The scope ends before Create, so g_lock is not held while the socket is made.
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_startups == 0) return nullptr;
  }
  // The version must match exactly: 0x10002 gets null just as 0x10000 does.
  if (version != ZNL_INTERFACE_VERSION || flags != 0) return nullptr;
  return znl::Socket::Create();
}

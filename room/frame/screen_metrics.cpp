// The screen through the window layer, or the screen a test put in place.
#include "room/frame/screen_metrics.h"

#include <optional>

#include "platform/window/window.h"

namespace {

std::optional<ScreenMetrics> g_fakeScreen;

}  // namespace

platform::SIZE GetScreenSize() {
  if (g_fakeScreen) return g_fakeScreen->size;
  return {platform::GetSystemMetrics(platform::SM_CXSCREEN), platform::GetSystemMetrics(platform::SM_CYSCREEN)};
}

bool GetScreenWorkArea(platform::RECT* out) {
  if (out == nullptr) return false;
  if (!g_fakeScreen) return platform::SystemParametersInfo(platform::SPI_GETWORKAREA, 0, out, 0);
  *out = g_fakeScreen->workArea;
  return true;
}

void SetFakeScreen(const ScreenMetrics* screen) {
  if (screen != nullptr) {
    g_fakeScreen = *screen;
  } else {
    g_fakeScreen.reset();
  }
}

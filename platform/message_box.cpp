/*
 * Shows a message box through one of three routes. An installed hook gets the GBK strings
 * unconverted, and its answer becomes the result. Otherwise the strings go to UTF-8 and into an
 * SDL box, or to standard error when the run is headless or SDL fails.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/gbk.h"

namespace platform {
namespace {
std::atomic<MessageBoxHook> g_hook{nullptr};

// An empty value and "0" both count as unset.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

Uint32 BoxFlags(UINT type) {
  // The masked value is compared whole because the icon codes share bits: 0x30 & 0x10 is 0x10, so
  // a bit test would take an exclamation for a hand.
  if ((type & 0xF0) == MB_ICONHAND) return SDL_MESSAGEBOX_ERROR;
  if ((type & 0xF0) == MB_ICONEXCLAMATION) return SDL_MESSAGEBOX_WARNING;
  return SDL_MESSAGEBOX_INFORMATION;
}
}  // namespace

bool IsHeadless() {
  if (EnvSet("SH_HEADLESS")) return true;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
  return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

void SetMessageBoxHook(MessageBoxHook hook) { g_hook.store(hook); }

int MessageBox(HWND, const char* text, const char* caption, UINT type) {
  text = text ? text : "";
  caption = caption ? caption : "";
  if (auto hook = g_hook.load()) return hook(text, caption, type);
  std::string utf8Text = gbk::ToUtf8(text);
  std::string utf8Caption = gbk::ToUtf8(caption);
  if (!IsHeadless() &&
      SDL_ShowSimpleMessageBox(BoxFlags(type), utf8Caption.c_str(), utf8Text.c_str(), nullptr) == 0) {
    return IDOK;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::fprintf(stderr, "[%02d:%02d:%02d] %s: %s\n", local.tm_hour, local.tm_min, local.tm_sec,
               utf8Caption.c_str(), utf8Text.c_str());
  std::fflush(stderr);
  return IDOK;
}

}  // namespace platform

#include "room/frame_services.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/runtime.h"
#include "platform/gbk.h"

namespace {

FrameServices* g_services = nullptr;

}  // namespace

FrameServices* GetFrameServices() { return g_services; }

void RegisterFrameServices(FrameServices* services) { g_services = services; }

char* FormatText(const char* format, ...) {
  static char shared[kFormatTextSize];
  // Formatted apart first, so that the previous text may be one of the arguments.
  char text[kFormatTextSize];
  int written = -1;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    written = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  std::size_t length = 0;
  if (written >= static_cast<int>(sizeof text)) {
    length = platform::gbk::WholeLength(std::string_view(text, sizeof text - 1));
    EngineLog(LOG_INFO, "Formatted text of %d bytes cut to %zu", written, length);
  } else if (written > 0) {
    length = static_cast<std::size_t>(written);
  }
  std::memcpy(shared, text, length);
  shared[length] = '\0';
  return shared;
}

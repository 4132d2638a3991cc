#include "platform/message_box.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/gbk.h"
#include "platform/helper_process.h"
#include "platform/message_box_window.h"
#include "platform/signals.h"

namespace platform {
namespace {

std::atomic<MessageBoxHook> g_hook{nullptr};
std::mutex g_programLock;
std::string g_program;  // the system path of the box program; empty: none

// An empty value and "0" both count as unset.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

void WriteToStandardError(const char* text, const char* caption) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::fprintf(stderr, "[%02d:%02d:%02d] %s: %s\n", local.tm_hour, local.tm_min, local.tm_sec,
               gbk::ToUtf8(caption).c_str(), gbk::ToUtf8(text).c_str());
  std::fflush(stderr);
}

// True once the helper showed the box and the user closed it.
bool ShowThroughHelper(const char* text, const char* caption, UINT type) {
  std::string program;
  {
    std::lock_guard<std::mutex> guard(g_programLock);
    program = g_program;
  }
  if (program.empty()) return false;
  std::string option = kMessageBoxOption;
  std::string typeText = std::to_string(type);
  std::string captionText = caption;
  std::string messageText = text;
  char* const argv[] = {program.data(), option.data(), typeText.data(), captionText.data(), messageText.data(),
                        nullptr};
  const int pid = StartHelperProcess(program.c_str(), argv);
  return pid > 0 && WaitForHelperProcess(pid) == 0;
}

}  // namespace

bool IsHeadless() {
  if (EnvSet("SH_HEADLESS")) return true;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
  return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

void SetMessageBoxHook(MessageBoxHook hook) { g_hook.store(hook); }

void SetMessageBoxProgram(const char* program) {
  std::string path = program != nullptr ? OsPath(program) : std::string();
  std::lock_guard<std::mutex> guard(g_programLock);
  g_program = std::move(path);
}

int MessageBox(HWND, const char* text, const char* caption, UINT type) {
  text = text ? text : "";
  caption = caption ? caption : "";
  if (auto hook = g_hook.load()) return hook(text, caption, type);
  if (!IsHeadless() && !QuitRequested() && ShowThroughHelper(text, caption, type)) return IDOK;
  WriteToStandardError(text, caption);
  return IDOK;
}

bool RunMessageBoxHelper(int argc, const char* const* argv, int* status) {
  if (argc != 5 || argv == nullptr || std::strcmp(argv[1], kMessageBoxOption) != 0) return false;
  const char* caption = argv[3];
  const char* text = argv[4];
  const auto type = static_cast<UINT>(std::strtoul(argv[2], nullptr, 10));
  *status = 0;
  if (auto hook = g_hook.load()) {
    hook(text, caption, type);
  } else if (IsHeadless()) {
    WriteToStandardError(text, caption);
  } else if (ShowMessageBoxWindow(text, caption, type) != 0) {
    *status = 1;
  }
  return true;
}

}  // namespace platform

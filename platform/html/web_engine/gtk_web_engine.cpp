// The web engine module: the toolkit started on the program's X display, one ephemeral
// engine context for every page, and the toolkit's main context served from the program's
// own wait instead of a loop of its own.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/html/web_engine/gtk_web_page.h"
#include "platform/html/web_engine_module.h"

namespace platform {
namespace {

static_assert(sizeof(GPollFD) == sizeof(pollfd), "GLib polls with the system's own records");

// One variable of the environment set for the start-up steps that read it, then put back, so
// that no program this one starts later inherits it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class GtkWebEngine final : public WebEngineModule {
 public:
  bool Start(const char* display) override;
  WebEnginePage* CreatePage(unsigned long parent, WebEnginePageSink* sink) override;
  int PrepareWait(pollfd* fds, int capacity, int* timeoutMs) override;
  void Dispatch(pollfd* fds, int count) override;
  void Finish() override;

 private:
  static void OnDownload(WebKitWebContext* context, WebKitDownload* download, gpointer);

  WebKitWebContext* context_ = nullptr;
  gint priority_ = 0;
};

bool GtkWebEngine::Start(const char* display) {
  if (context_ != nullptr) return true;
  gdk_set_allowed_backends("x11");
  // The program's locale stays as it is.
  gtk_disable_setlocale();
  std::string displayArg = std::string("--display=") + display;
  char program[] = "ShowHand";
  char* args[] = {program, displayArg.data(), nullptr};
  char** argv = args;
  int argc = 2;
  {
    // The toolkit would load the desktop's GL (with its software rasteriser) only to pick
    // visuals no page here uses.
    ScopedEnv noGl("GDK_GL", "disable");
    if (!gtk_init_check(&argc, &argv)) return false;
  }
  {
    // Pages are drawn by the web process and copied into the window: this process makes no GL
    // display, which would load the same rasteriser for nothing. The web process starts later
    // with the environment as it was.
    ScopedEnv noEgl("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null");
    context_ = webkit_web_context_new_ephemeral();
  }
  if (context_ == nullptr) return false;
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(context_),
                                                    WEBKIT_TLS_ERRORS_POLICY_FAIL);
  g_signal_connect(context_, "download-started", G_CALLBACK(OnDownload), nullptr);
  return true;
}

void GtkWebEngine::OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
  if (GtkWebPage* page = GtkWebPage::OfView(webkit_download_get_web_view(download))) {
    page->RefuseDownload(download);
  } else {
    webkit_download_cancel(download);
  }
}

WebEnginePage* GtkWebEngine::CreatePage(unsigned long parent, WebEnginePageSink* sink) {
  if (context_ == nullptr || sink == nullptr) return nullptr;
  return GtkWebPage::Create(context_, parent, sink);
}

int GtkWebEngine::PrepareWait(pollfd* fds, int capacity, int* timeoutMs) {
  GMainContext* main = g_main_context_default();
  g_main_context_acquire(main);
  g_main_context_prepare(main, &priority_);
  gint timeout = -1;
  const gint needed = g_main_context_query(main, priority_, &timeout, reinterpret_cast<GPollFD*>(fds), capacity);
  if (timeout >= 0 && (*timeoutMs < 0 || timeout < *timeoutMs)) *timeoutMs = timeout;
  return std::min(needed, capacity);
}

void GtkWebEngine::Dispatch(pollfd* fds, int count) {
  GMainContext* main = g_main_context_default();
  if (g_main_context_check(main, priority_, reinterpret_cast<GPollFD*>(fds), count)) g_main_context_dispatch(main);
  g_main_context_release(main);
}

// Whether one of the engine's processes has ended and waits to be reaped.
bool HasEndedEngineProcess() {
  const std::string self = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, parent;
    if (stat >> pid >> name >> state >> parent && parent == self && state == "Z" && name.rfind("(WebKit", 0) == 0) {
      return true;
    }
  }
  return false;
}

// The engine's processes are reaped on the toolkit's own thread, a moment after they end (a
// terminal's Ctrl-C ends them with the program): the end waits for that, a little, so that none
// is left behind the program unreaped.
void GtkWebEngine::Finish() {
  constexpr int kMaxTurns = 100;
  for (int turn = 0; turn < kMaxTurns && HasEndedEngineProcess(); ++turn) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
}

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::WebEngineModule* WebEngineInterface(
    std::uint32_t version) {
  static platform::GtkWebEngine engine;
  return version == platform::WEB_ENGINE_INTERFACE_VERSION ? &engine : nullptr;
}

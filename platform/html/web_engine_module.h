// The web engine module "WebEngine.dll": pages from the web shown by the desktop's web engine
// in a native child window of one of our X windows. The module and the program compile this
// one header, so the order of the virtual operations below is the interface between them; the
// program loads the module only when it first shows such a page, so a program that never does
// loads neither the engine nor its toolkit.
//
// Everything here runs on the thread that started the engine, the one the frame loop runs on;
// the sink's calls come while that thread serves the engine's main context (PrepareWait and
// Dispatch). Strings are UTF-8.
#pragma once
#include <poll.h>

#include <cstdint>

namespace platform {

// The interface version WebEngineInterface answers to.
inline constexpr std::uint32_t WEB_ENGINE_INTERFACE_VERSION = 2;

// What a navigation is, for WebEnginePageSink::OnNavigation.
enum class WebNavigationKind {
  kTopLevel,   // the page itself: an address it was sent to, or one the user followed
  kFrame,      // a frame's own load, or a script's navigation that is not the user's
  kRedirect,   // a server's redirection of a navigation under way
  kNewWindow,  // a link or script asking for a window of its own
};

// The answer to a navigation: use it, ignore it, or answer later through Decide.
enum class WebNavigationAnswer { kIgnore, kUse, kLater };

enum class WebLoadEvent { kStarted, kCommitted, kFinished, kFailed };

// What the engine refused or lost, for the program's log.
enum class WebPageProblem { kCertificate, kDownload, kProcessGone };

class WebEnginePageSink {
 public:
  // id names the navigation in WebEnginePage::Decide when the answer is kLater.
  virtual WebNavigationAnswer OnNavigation(std::uint32_t id, const char* url, WebNavigationKind kind) = 0;
  // The page's own loads; url is the page's address.
  virtual void OnLoad(WebLoadEvent event, const char* url) = 0;
  // How far the page's load is, 0 to 1.
  virtual void OnProgress(double fraction) = 0;
  // The body's scrollWidth and scrollHeight, after loads, writes and size changes.
  virtual void OnDocSize(int width, int height) = 0;
  // A mouse button went down in the page, at a position in the page's window.
  virtual void OnButtonDown(int button, int x, int y) = 0;
  // A right click asked for a context menu, at a position in the page's window.
  virtual void OnContextMenu(int x, int y) = 0;
  virtual void OnProblem(WebPageProblem problem) = 0;

 protected:
  ~WebEnginePageSink() = default;
};

class WebEnginePage {
 public:
  // 0: ends the page at once; its pending navigations are ignored and no sink call follows.
  virtual void Release() = 0;
  // 1: the page's window at (x, y) in the parent window, width x height, mapped or not.
  virtual void Place(int x, int y, int width, int height, bool visible) = 0;
  // 2: navigates to url. After the page's web process ended (the view is blank since), this
  // starts a new one.
  virtual void Load(const char* url) = 0;
  // 3: shows html as the document of "about:blank", as Load does.
  virtual void LoadHtml(const char* html) = 0;
  // 4: runs script in a world of its own (the page's scripts cannot reach it); the document
  // size is reported after it.
  virtual void RunScript(const char* script) = 0;
  // 5: the answer to a navigation that was answered kLater.
  virtual void Decide(std::uint32_t id, bool use) = 0;
  // 6: -1 back, 1 forward in the history; 0 loads the page again.
  virtual void Step(int step) = 0;
  // 7: the first page of the history; false without one.
  virtual bool GoFirst() = 0;
  // 8: ends the load under way.
  virtual void Stop() = 0;
  // 9: silent: script dialogs are answered at once and never shown.
  virtual void SetSilent(bool silent) = 0;
  // 10: without scroll bars the page still scrolls by the wheel and by script.
  virtual void SetScrollBars(bool on) = 0;
  // 11: the page takes the keyboard (focused) or gives it back to the parent window: keys go
  // to the page while it has it, and to the parent window at all other times.
  virtual void SetFocus(bool focused) = 0;

 protected:
  ~WebEnginePage() = default;
};

class WebEngineModule {
 public:
  // 0: starts the toolkit on the X display named display and the engine with an ephemeral
  // session; false when either cannot start. Called once.
  virtual bool Start(const char* display) = 0;
  // 1: a page in a new child window of the X window parent (hidden until placed), or null.
  virtual WebEnginePage* CreatePage(unsigned long parent, WebEnginePageSink* sink) = 0;
  // 2: the engine's main context before a wait: fills at most capacity descriptors, answers
  // how many it filled, and lowers *timeoutMs (-1: none) to when the context must run next.
  virtual int PrepareWait(pollfd* fds, int capacity, int* timeoutMs) = 0;
  // 3: after the wait, with what it found on the descriptors PrepareWait filled: runs what
  // is ready. Every PrepareWait is followed by one Dispatch.
  virtual void Dispatch(pollfd* fds, int count) = 0;
  // 4: as the program ends: waits a little for the engine's processes that have ended to be
  // reaped.
  virtual void Finish() = 0;

 protected:
  ~WebEngineModule() = default;
};

// The module's entry point (C linkage): the engine for version, null for any other.
using WebEngineInterfaceProc = WebEngineModule* (*)(std::uint32_t version);

}  // namespace platform

// A page from the web: shown by the desktop's web engine (the web engine module) in a native
// child window of our top-level X window, kept at the place of a child window of ours so that
// the window layer knows where it is. Only accepted web addresses (platform/web_browser.h) and
// "about:blank" reach the engine, whether the program or the page asks for them; a window of
// its own that the page asks for goes to the user's browser after the same check.
//
// The engine's events are queued and handed to the listener from the child window's own
// message, so the listener runs where every other window message runs and may destroy the page.
// Text crossing this interface is GBK. Everything runs on the thread that made the page.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/html/html_view.h"
#include "platform/html/web_engine_module.h"
#include "platform/window/window.h"

namespace platform {

class WebPageListener : public HtmlViewListener {
 public:
  // What the engine refused or lost; the page goes on (blank after kProcessGone, until the
  // next navigation starts a new web process).
  virtual void OnPageProblem(WebPageProblem problem) {}

 protected:
  ~WebPageListener() = default;
};

class WebPage final : private WebEnginePageSink {
 public:
  // A page whose child window covers parent's client area; null unless the web engine runs
  // (StartWebEngine) and parent lies on its display.
  static std::unique_ptr<WebPage> Create(HWND parent, WebPageListener* listener);
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // The child window; null once it is gone (its parent was destroyed).
  HWND GetWindow() const { return child_; }
  // Places the child window in the parent's client coordinates, and the page with it.
  bool Move(int x, int y, int width, int height);

  // An "app:" address is translated by the listener first; then "about:blank" and accepted
  // web addresses start a navigation (the listener may still cancel it before it is sent);
  // anything else, and web addresses while offline, are refused.
  HtmlNavigate Navigate(const char* url);
  // The address of the page shown, GBK.
  const std::string& GetUrl() const { return url_; }
  bool GoBack();
  bool GoForward();
  // The page's first page; "about:blank" without one.
  void GoHome();
  void Refresh();
  void Stop();
  // Offline, no web address is navigated to.
  void SetOffline(bool offline) { offline_ = offline; }
  // Silent: the page's script dialogs are answered at once and never shown.
  void SetSilent(bool silent);
  void SetScrollBars(bool on);

  // Replaces the page by html.
  void LoadHtml(std::string_view html);
  // Appends html to the open document; a closed document is replaced by a new one first.
  void Write(std::string_view html);
  // The document is complete; the next write starts a new one.
  void Close();
  // A new, empty, open document.
  void Open();
  bool IsOpen() const { return open_; }

  // Scrolls the page; a negative coordinate means the document's width or height.
  void ScrollTo(int x, int y);
  // The body's scroll size as last reported (after loads, writes and size changes).
  void GetDocSize(int* width, int* height) const;

 private:
  struct Event {
    enum class Kind { kNavigation, kLoad, kProgress, kContextMenu, kProblem, kFocus } kind;
    std::uint32_t id = 0;
    std::string url = {};  // GBK
    WebLoadEvent load = WebLoadEvent::kStarted;
    WebPageProblem problem = WebPageProblem::kDownload;
    int a = 0;
    int b = 0;
  };

  explicit WebPage(WebPageListener* listener) : listener_(listener) {}
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  WebNavigationAnswer OnNavigation(std::uint32_t id, const char* url, WebNavigationKind kind) override;
  void OnLoad(WebLoadEvent event, const char* url) override;
  void OnProgress(double fraction) override;
  void OnDocSize(int width, int height) override;
  void OnButtonDown(int button, int x, int y) override;
  void OnContextMenu(int x, int y) override;
  void OnProblem(WebPageProblem problem) override;

  void Queue(Event event);
  // Hands the queued events to the listener.
  void Deliver();
  void DeliverNavigation(const Event& event);
  void DeliverLoad(const Event& event);
  // Whether url (GBK) may be shown at all.
  bool Allowed(const std::string& url) const;
  void Load(const std::string& url);
  void RunScript(const std::string& script);
  // Puts the engine's window where the child window is, shown when the child is.
  void Place();
  // Ends the engine's page (before its parent window goes).
  void ReleasePage();

  HWND child_ = nullptr;
  WebEnginePage* page_ = nullptr;
  WebPageListener* listener_;
  int width_ = 0;
  int height_ = 0;
  int docWidth_ = 0;
  int docHeight_ = 0;
  std::string url_;
  std::deque<Event> events_;
  bool posted_ = false;  // the message that delivers the events is on its way
  bool open_ = false;
  bool offline_ = false;
  bool failed_ = false;  // the load under way failed: it completes no document
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // expires with the page
};

}  // namespace platform

// Web views: an HTML page shown in a child rectangle of a window (the chat and the
// advertisement pages). A `WebView` is the engine's handle on one; the `WebBrowserHost` it
// holds answers the page's events and hands them to the user's `WebViewSink`. A process-wide
// registry keys views by their host window for the plain functions below.
//
// A view has one of two back ends. Pages the program writes itself (the chat) stay in the HTML
// view: it is drawn with the frame, costs next to nothing and runs no script, so text from
// other players cannot do more than markup. The first navigation to a web address moves the
// view to the desktop's web engine (a module loaded then), which shows pages from the web with
// their pictures, style sheets and scripts; without it (no module, no X display) the view
// stays blank. Only accepted web addresses and "about:blank" reach it.
//
// Strings are GBK, as everywhere in the system. Views belong to the UI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/html/html_view.h"
#include "platform/html/web_page.h"
#include "platform/types.h"
#include "platform/window/window.h"

using platform::BOOL;
using platform::HWND;
using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
// The answer of a navigation to a scheme the view does not fetch.
inline constexpr HRESULT INET_E_UNKNOWN_PROTOCOL = static_cast<HRESULT>(0x800C000Du);

// View options (WebView::SetOption, WebView::GetOption).
inline constexpr int WEBOPT_OFFLINE = 0;
inline constexpr int WEBOPT_SILENT = 1;
inline constexpr int WEBOPT_MENUBAR = 2;
inline constexpr int WEBOPT_TOOLBAR = 3;
inline constexpr int WEBOPT_STATUSBAR = 4;
inline constexpr int WEBOPT_ADDRESSBAR = 5;
inline constexpr int WEBOPT_FULLSCREEN = 6;
inline constexpr int WEBOPT_RESIZABLE = 7;
inline constexpr int kWebOptionCount = 8;

// Host UI flags.
inline constexpr std::uint32_t DOCHOSTUIFLAG_NO3DBORDER = 4;
inline constexpr std::uint32_t DOCHOSTUIFLAG_SCROLL_NO = 8;
inline constexpr std::uint32_t DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE = 16;

// Ready state of a complete page.
inline constexpr int READYSTATE_COMPLETE = 4;

// The events of a view, each with a default body that does nothing. The host calls slots 1,
// 3, 5, 6 and 9; the others keep their places for derived classes. Strings are valid during
// the call only.
class WebViewSink {
 public:
  virtual void Reserved0(std::uintptr_t) {}  // slot 0
  // slot 1: before a navigation; flags is always 0, absent strings are null; a non-zero
  // *cancel cancels it.
  virtual void OnBeforeNavigate(const char* url, std::uint32_t flags, const char* targetFrame, const void* postData,
                                std::uint32_t postLength, const char* headers, BOOL* cancel) {}
  virtual void Reserved2(std::uintptr_t) {}  // slot 2
  virtual void OnProgressChange(int progress, int progressMax) {}  // slot 3
  virtual void Reserved4(std::uintptr_t, std::uintptr_t) {}  // slot 4
  virtual void OnDownloadBegin() {}  // slot 5
  virtual void OnDownloadComplete() {}  // slot 6
  virtual void Reserved7(std::uintptr_t) {}  // slot 7
  virtual void Reserved8(std::uintptr_t) {}  // slot 8
  // slot 9: the view went to url, and again when its page is complete.
  virtual void OnDocumentComplete(const char* url) {}
  virtual void Reserved10() {}  // slot 10
  virtual void Reserved11(std::uintptr_t) {}  // slot 11
  virtual void Reserved12(std::uintptr_t) {}  // slot 12
  virtual void Reserved13(std::uintptr_t) {}  // slot 13
  virtual void Reserved14(std::uintptr_t) {}  // slot 14
  virtual void Reserved15(std::uintptr_t) {}  // slot 15
  virtual void Reserved16(std::uintptr_t) {}  // slot 16
  virtual void Reserved17(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) {}  // slot 17

 protected:
  ~WebViewSink() = default;
};

// The number an "app:" address carries: blanks and tabs skipped, then decimal digits up to the
// first other character (0 without any), modulo 2^32.
std::uint32_t ParseAppNumber(const char* text);

// The container of one view: host window, host UI flags, options, the user's sink and the
// back end that shows the page.
class WebBrowserHost : public platform::WebPageListener {
 public:
  WebBrowserHost() = default;
  WebBrowserHost(const WebBrowserHost&) = delete;
  WebBrowserHost& operator=(const WebBrowserHost&) = delete;

  // Dispatches the messages of window and of the browser's own window until the browser's
  // ready state reaches readyState: 0 then, -2 when window (or the host) went away, -1 once
  // timeoutMs passed since the wait began (0 waits without end).
  int WaitReady(HWND window, int readyState, std::uint32_t timeoutMs);

  // The "app:" rule: app:N goes to "about:blank" and posts WM_APP (N, 0) to the host window.
  bool TranslateUrl(const char* url, std::string* out) override;
  bool OnBeforeNavigate(const char* url) override;
  void OnProgressChange(int progress, int progressMax) override;
  void OnDownloadBegin() override;
  void OnDownloadComplete() override;
  void OnNavigateComplete(const char* url) override;
  void OnDocumentComplete(const char* url) override;
  // Posts WM_CONTEXTMENU to the host window, so the page shows no menu of its own.
  void OnContextMenu(platform::POINT screen) override;
  // One log line for what the web engine refused or lost.
  void OnPageProblem(platform::WebPageProblem problem) override;

 private:
  friend class WebView;

  bool HasBrowser() const { return page_ || browser_; }
  // Calls f with the back end in use; false without one.
  template <typename F>
  bool Visit(F&& f) {
    if (page_) {
      f(*page_);
    } else if (browser_) {
      f(*browser_);
    }
    return HasBrowser();
  }
  // Moves the view to the web engine, with the view's place, flags and options; false (and
  // the view as it was) when the engine cannot show pages.
  bool StartWebPage();

  std::uint32_t hostUIFlags_ = 0;
  HWND hostWindow_ = nullptr;
  WebViewSink* sink_ = nullptr;
  std::unique_ptr<platform::HtmlView> browser_;
  std::unique_ptr<platform::WebPage> page_;  // once the view showed a web address
  platform::RECT place_ = {};                // where the last Move put the view
  bool placed_ = false;
  int options_[kWebOptionCount] = {};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // expires with the host
};

// One web view. Made by CreateWebViewObject and freed by Release (slot 0).
class WebView final {
 public:
  virtual void Release();  // slot 0: destroys the browser and frees the view
  // slot 1: embeds a page view in host, covering its client area; 0 when host is no window
  // or the view already has one.
  virtual BOOL Create(HWND host, WebViewSink* sink);
  virtual BOOL Destroy();  // slot 2: the sink is dropped first; the view can be created again
  virtual BOOL Move(int x, int y, int w, int h);  // slot 3: in the host's client coordinates
  // slot 4: S_OK when the navigation started or was cancelled, INET_E_UNKNOWN_PROTOCOL for an
  // address the view does not go to; 0 without a browser or a URL.
  virtual HRESULT Navigate(const char* url);
  virtual BOOL LoadHTML(const char* html);  // slot 5: a blank page, then the HTML written and closed
  virtual BOOL WriteHTML(const char* html, BOOL close);  // slot 6: appends to the open document
  virtual BOOL Clear();  // slot 7: a new empty open document; 1 always
  virtual BOOL ScrollTo(int x, int y);  // slot 8: a negative coordinate means the page's size
  virtual BOOL GetDocSize(int* w, int* h);  // slot 9
  virtual BOOL SetOption(int index, int value);  // slot 10
  virtual BOOL GetOption(int index, int* value);  // slot 11
  virtual std::uint32_t SetHostUIFlags(std::uint32_t flags);  // slot 12: answers the previous flags
  virtual std::uint32_t GetHostUIFlags();  // slot 13
  virtual HWND GetHWND();  // slot 14: the host window, null before Create
  virtual void GoBack();  // slot 15
  virtual void GoForward();  // slot 16
  // slot 17: the first page the view went to, its home (the blank page before any).
  virtual void GoHome();
  // slot 18: the view has no search page of its own: its home serves.
  virtual void GoSearch();
  virtual void Refresh();  // slot 19
  virtual void Stop();  // slot 20

  // Not slots: the back end in use, for drawing and tests (each null while the other one
  // serves, both without a browser).
  platform::HtmlView* GetBrowser() { return host_.browser_.get(); }
  platform::WebPage* GetWebPage() { return host_.page_.get(); }

 private:
  friend WebView* CreateWebViewObject();
  WebView() = default;
  ~WebView() = default;

  WebBrowserHost host_;
};

// A new view with its host constructed (null when memory runs out).
WebView* CreateWebViewObject();

// The registry and its plain functions.
BOOL CreateWebView(HWND host, WebViewSink* sink, WebView** out);
BOOL RegisterWebView(HWND host, WebView* view);
BOOL DestroyWebView(HWND host);
WebView* FindWebView(HWND host);
BOOL WebViewNavigate(HWND host, const char* url, BOOL scrollBars, BOOL scriptErrors);
BOOL WebViewLoadHTML(HWND host, const char* html, BOOL scrollBars, BOOL scriptErrors);
BOOL WebViewMove(HWND host, int x, int y, int w, int h);
void WebViewGoBack(HWND host);
void WebViewGoForward(HWND host);
void WebViewGoHome(HWND host);
void WebViewGoSearch(HWND host);
void WebViewRefresh(HWND host);
void WebViewStop(HWND host);

// The process-wide start-up of the web views, which need none of their own: the web engine
// starts at the first page from the web. Sets the flag and answers it.
BOOL WebViewStartup();
// With the flag set, lets the web engine (when it runs) finish, so that none of its processes
// outlives the program unreaped; clears the flag. 0.
BOOL WebViewCleanup();

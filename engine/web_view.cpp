/*
 * Shows HTML pages inside host windows through one of two back ends: a light HTML view made by
 * Create, and a web engine page that replaces it at the first accepted web address. WebView
 * methods hand their work to whichever back end its host holds, and the back end's events return
 * through the host to the user's sink. The plain functions look a view up by window in a
 * process-wide list and forward to it. Waiting for a page dispatches window messages, so user code
 * can release a view in the middle of its own method; a weak pointer on the stack detects that.
 */
#include "engine/web_view.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/runtime.h"
#include "platform/clock.h"
#include "platform/html/web_engine_loader.h"
#include "platform/web_browser.h"

using platform::HtmlNavigate;

namespace {

constexpr char kWebEngineModule[] = "WebEngine.dll";
constexpr char kBlankPage[] = "about:blank";
constexpr std::uint32_t kLoadBlankTimeoutMs = 1000;
constexpr std::uint32_t kWaitPauseMs = 10;
// Used for navigation, while the next constant serves HTML the program supplies. They differ in
// the script flag: 4 | 16 = 20 here against 4, and DOCHOSTUIFLAG_SCROLL_NO adds 8 to either when
// scroll bars are off.
constexpr std::uint32_t kFlagsWithScrollBars = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE;
constexpr std::uint32_t kPageFlagsWithScrollBars = DOCHOSTUIFLAG_NO3DBORDER;

// Built on first use. The list holds plain pointers, so dropping an entry frees nothing;
// RegisterWebView pairs the removal with Release.
std::vector<WebView*>& Registry() {
  static std::vector<WebView*> views;
  return views;
}

std::uint32_t& StartupFlag() {
  static std::uint32_t flag = 0;
  return flag;
}

bool StartsWithAppScheme(const char* url) {
  static const char kScheme[] = "app:";
  for (int i = 0; i < 4; ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

// Why the web engine cannot show pages, said once: views stay blank from then on.
void LogEngineUnavailable(platform::WebEngineStatus status) {
  static bool said = false;
  // The first call sets the flag whatever its status, so a different reason met later is not
  // logged.
  if (std::exchange(said, true)) return;
  switch (status) {
    case platform::WebEngineStatus::kNoModule:
      EngineLog(LOG_INFO, "Can't load web engine %s; web pages stay blank", kWebEngineModule);
      break;
    case platform::WebEngineStatus::kNoDisplay:
      EngineLog(LOG_INFO, "Web pages need an X display; they stay blank");
      break;
    case platform::WebEngineStatus::kFailed:
      EngineLog(LOG_INFO, "Can't start web engine; web pages stay blank");
      break;
    case platform::WebEngineStatus::kRunning:
      break;
  }
}

const char* ProblemText(platform::WebPageProblem problem) {
  switch (problem) {
    case platform::WebPageProblem::kCertificate:
      return "Web page refused: its certificate is not valid";
    case platform::WebPageProblem::kDownload:
      return "Web page download refused";
    case platform::WebPageProblem::kProcessGone:
      return "Web page process ended; the page is blank";
  }
  return "";
}

// Takes only messages for this window, leaving those of other windows queued. A null handle is
// kept out because PeekMessage reads null as every window of the thread.
void DispatchWaiting(HWND window) {
  platform::MSG msg;
  while (window != nullptr && platform::PeekMessage(&msg, window, 0, 0, platform::PM_REMOVE)) {
    platform::DispatchMessage(&msg);
  }
}

}  // namespace

// Signs are not accepted, so "-5" gives 0, while " 42x" gives 42. Overflow wraps in unsigned
// arithmetic: "4294967297" gives 1.
std::uint32_t ParseAppNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  std::uint32_t n = 0;
  for (; *text >= '0' && *text <= '9'; ++text) n = n * 10u + static_cast<std::uint32_t>(*text - '0');
  return n;
}

// ---- WebBrowserHost ----

int WebBrowserHost::WaitReady(HWND window, int readyState, std::uint32_t timeoutMs) {
  // A dispatched message may release the view and with it this object. The weak pointer lives on
  // the stack, so it can still be asked afterwards, and it must be asked before any member is
  // read.
  std::weak_ptr<int> alive = alive_;
  auto ready = [&] { return browser_ && static_cast<int>(browser_->GetReadyState()) >= readyState; };
  if (ready()) return 0;
  std::uint32_t start = platform::GetTickCount();
  for (;;) {
    DispatchWaiting(window);
    // The order matters: alive first, since browser_ is a member of an object that may be gone.
    // browser_ is also null when a handler destroyed the view or moved it to the web engine, and
    // both end the wait with -2.
    if (alive.expired() || !platform::IsWindow(window) || !browser_) return -2;
    DispatchWaiting(browser_->GetWindow());
    if (alive.expired() || !browser_) return -2;
    if (ready()) return 0;
    // Tested after the ready check, so a page that completes in the same pass still counts as
    // ready. The wait can overrun timeoutMs by the time the handlers take plus one pause.
    if (timeoutMs != 0 && platform::TickDiff(platform::GetTickCount(), start) >= static_cast<std::int32_t>(timeoutMs)) {
      return -1;
    }
    platform::Sleep(kWaitPauseMs);
  }
}

bool WebBrowserHost::TranslateUrl(const char* url, std::string* out) {
  if (std::char_traits<char>::length(url) < 4 || !StartsWithAppScheme(url)) return false;
  *out = "about:blank";
  // Posted, not sent, so the host window handles the number after this callback has returned.
  // "APP:12" posts 12, and "app:" alone posts 0.
  platform::PostMessage(hostWindow_, platform::WM_APP, ParseAppNumber(url + 4), 0);
  return true;
}

bool WebBrowserHost::OnBeforeNavigate(const char* url) {
  if (sink_ == nullptr) return false;
  // Starts at 0, so a sink that leaves it alone lets the navigation go on.
  BOOL cancel = 0;
  sink_->OnBeforeNavigate(url, 0, nullptr, nullptr, 0, nullptr, &cancel);
  return cancel != 0;
}

void WebBrowserHost::OnProgressChange(int progress, int progressMax) {
  if (sink_ != nullptr) sink_->OnProgressChange(progress, progressMax);
}

void WebBrowserHost::OnDownloadBegin() {
  if (sink_ != nullptr) sink_->OnDownloadBegin();
}

void WebBrowserHost::OnDownloadComplete() {
  if (sink_ != nullptr) sink_->OnDownloadComplete();
}

void WebBrowserHost::OnNavigateComplete(const char* url) {
  if (sink_ != nullptr) sink_->OnDocumentComplete(url);
}

void WebBrowserHost::OnDocumentComplete(const char* url) {
  if (sink_ != nullptr) sink_->OnDocumentComplete(url);
}

void WebBrowserHost::OnContextMenu(platform::POINT screen) {
  // As in a Win32 WM_CONTEXTMENU, the first parameter is the window and the second packs the
  // screen position, x in the low word and y in the high word.
  platform::PostMessage(hostWindow_, platform::WM_CONTEXTMENU, reinterpret_cast<platform::WPARAM>(hostWindow_),
                        platform::MAKELPARAM(static_cast<unsigned>(screen.x), static_cast<unsigned>(screen.y)));
}

void WebBrowserHost::OnPageProblem(platform::WebPageProblem problem) { EngineLog(LOG_INFO, "%s", ProblemText(problem)); }

bool WebBrowserHost::StartWebPage() {
  // Without a built path the bare module name is tried.
  const char* path = MakePath(kWebEngineModule);
  platform::WebEngineStatus status = platform::StartWebEngine(path != nullptr ? path : kWebEngineModule, hostWindow_);
  if (status != platform::WebEngineStatus::kRunning) {
    LogEngineUnavailable(status);
    return false;
  }
  std::unique_ptr<platform::WebPage> page = platform::WebPage::Create(hostWindow_, this);
  if (!page) {
    EngineLog(LOG_INFO, "Can't create web page");
    return false;
  }
  // The new page knows nothing of earlier calls, so place, scroll bars and options are replayed
  // from the host's stored copies before it takes over. The stored rectangle holds edges, hence
  // the subtraction to get the size back.
  if (placed_) page->Move(place_.left, place_.top, place_.right - place_.left, place_.bottom - place_.top);
  page->SetScrollBars((hostUIFlags_ & DOCHOSTUIFLAG_SCROLL_NO) == 0);
  page->SetSilent(options_[WEBOPT_SILENT] != 0);
  page->SetOffline(options_[WEBOPT_OFFLINE] != 0);
  // Set before the HTML view is dropped, so the host has a back end throughout. Every failure
  // above returns earlier and leaves the HTML view in use.
  page_ = std::move(page);
  // The web page takes the HTML view's place.
  browser_.reset();
  return true;
}

// ---- WebView ----

WebView* CreateWebViewObject() { return new (std::nothrow) WebView(); }

// Leaves the registry alone, so a registered view should be ended with DestroyWebView, which
// removes its entry first.
void WebView::Release() {
  Destroy();
  delete this;
}

BOOL WebView::Create(HWND host, WebViewSink* sink) {
  if (!platform::IsWindow(host) || host_.hostWindow_ != nullptr) return 0;
  // Made before any member is set, so a failure leaves the view uncreated and Create can be tried
  // again.
  std::unique_ptr<platform::HtmlView> browser = platform::HtmlView::Create(host, &host_);
  if (!browser) return 0;
  host_.hostWindow_ = host;
  host_.browser_ = std::move(browser);
  host_.browser_->SetScrollBars((host_.hostUIFlags_ & DOCHOSTUIFLAG_SCROLL_NO) == 0);
  // Options start from zero at each Create, but hostUIFlags_ is kept, so flags set beforehand take
  // effect here.
  std::fill(std::begin(host_.options_), std::end(host_.options_), 0);
  host_.sink_ = sink;
  return 1;
}

BOOL WebView::Destroy() {
  host_.sink_ = nullptr;
  host_.page_.reset();
  host_.browser_.reset();
  host_.hostWindow_ = nullptr;
  host_.placed_ = false;
  return 1;
}

BOOL WebView::Move(int x, int y, int w, int h) {
  // Kept as edges for StartWebPage: Move(10, 20, 300, 200) stores 10, 20, 310, 220.
  host_.place_ = platform::RECT{x, y, x + w, y + h};
  host_.placed_ = true;
  host_.Visit([&](auto& browser) { browser.Move(x, y, w, h); });
  return 1;
}

HRESULT WebView::Navigate(const char* url) {
  if (url == nullptr || !host_.HasBrowser()) return 0;
  // The engine is started only for an accepted address, with the offline option off and no web
  // page yet. After a failed start page_ is still null, so the next such address tries again, and
  // this one goes to the HTML view. Once set, page_ stays until Destroy.
  if (!host_.page_ && host_.options_[WEBOPT_OFFLINE] == 0 && platform::IsAcceptedWebAddress(url)) {
    std::weak_ptr<int> alive = host_.alive_;
    host_.StartWebPage();
    if (alive.expired()) return 0;
  }
  // Only a refusal becomes an error; any other result, a cancelled navigation included, answers
  // S_OK.
  HtmlNavigate result = HtmlNavigate::kRefused;
  host_.Visit([&](auto& browser) { result = browser.Navigate(url); });
  return result == HtmlNavigate::kRefused ? INET_E_UNKNOWN_PROTOCOL : S_OK;
}

BOOL WebView::LoadHTML(const char* html) {
  if (host_.page_) {
    if (html == nullptr) return 0;
    host_.page_->LoadHtml(html);
    return 1;
  }
  if (!host_.browser_) return 0;
  std::weak_ptr<int> alive = host_.alive_;
  // Copied because host_ may no longer exist when the wait returns.
  HWND window = host_.hostWindow_;
  if (host_.browser_->IsOpen()) host_.browser_->Close();
  host_.browser_->Navigate("about:blank");
  if (alive.expired()) return 0;
  // A time-out still writes; a host window gone (or this view released) does not.
  if (host_.WaitReady(window, READYSTATE_COMPLETE, kLoadBlankTimeoutMs) == -2) return 0;
  if (!platform::IsWindow(window)) return 0;
  // A null html is refused only here, so on the HTML view the old page has already given way to
  // the blank one.
  return WriteHTML(html, 1);
}

BOOL WebView::WriteHTML(const char* html, BOOL close) {
  if (html == nullptr) return 0;
  if (host_.page_) {
    host_.page_->Write(html);
  } else if (!host_.browser_ || !host_.browser_->Write(html)) {
    return 0;
  }
  // With close 0 the document stays open and the next call appends to it.
  if (close != 0) host_.Visit([](auto& browser) { browser.Close(); });
  return 1;
}

BOOL WebView::Clear() {
  if (host_.page_) {
    host_.page_->Close();
    host_.page_->Open();
  } else if (host_.browser_) {
    host_.browser_->Close();
    host_.browser_->Open();
    Refresh();
  }
  return 1;
}

BOOL WebView::ScrollTo(int x, int y) {
  // The page measures itself where it scrolls.
  if (host_.page_) {
    host_.page_->ScrollTo(x, y);
    return 1;
  }
  if (!host_.browser_) return 0;
  // Each axis is replaced on its own: with a page of 800 x 2000, ScrollTo(0, -1) goes to (0,
  // 2000).
  if (x < 0 || y < 0) {
    int w = x;
    int h = y;
    GetDocSize(&w, &h);
    if (x < 0) x = w;
    if (y < 0) y = h;
  }
  host_.browser_->ScrollTo(x, y);
  return 1;
}

BOOL WebView::GetDocSize(int* w, int* h) {
  if (w == nullptr || h == nullptr) return 0;
  // Without a back end the answer is 0 and both outputs keep their values.
  return host_.Visit([&](auto& browser) { browser.GetDocSize(w, h); }) ? 1 : 0;
}

BOOL WebView::SetOption(int index, int value) {
  if (index < 0 || index >= kWebOptionCount || !host_.HasBrowser()) return 0;
  // Any non-zero value is stored as 1. Only the offline and silent options act on a web page; the
  // others are just remembered. Set before a web page exists, those two wait here for
  // StartWebPage, and offline also keeps Navigate from starting the engine.
  host_.options_[index] = value != 0 ? 1 : 0;
  if (index == WEBOPT_OFFLINE && host_.page_) host_.page_->SetOffline(value != 0);
  if (index == WEBOPT_SILENT && host_.page_) host_.page_->SetSilent(value != 0);
  return 1;
}

BOOL WebView::GetOption(int index, int* value) {
  if (index < 0 || index >= kWebOptionCount || value == nullptr || !host_.HasBrowser()) return 0;
  *value = host_.options_[index];
  return 1;
}

std::uint32_t WebView::SetHostUIFlags(std::uint32_t flags) {
  std::uint32_t previous = host_.hostUIFlags_;
  host_.hostUIFlags_ = flags;
  // Only the scroll bit reaches the back end. Without one the flags are still stored, for Create
  // to apply.
  host_.Visit([&](auto& browser) { browser.SetScrollBars((flags & DOCHOSTUIFLAG_SCROLL_NO) == 0); });
  return previous;
}

std::uint32_t WebView::GetHostUIFlags() { return host_.hostUIFlags_; }

HWND WebView::GetHWND() { return host_.hostWindow_; }

void WebView::GoBack() {
  host_.Visit([](auto& browser) { browser.GoBack(); });
}

void WebView::GoForward() {
  host_.Visit([](auto& browser) { browser.GoForward(); });
}

void WebView::GoHome() {
  if (host_.page_) {
    host_.page_->GoHome();
  } else if (host_.browser_) {
    host_.browser_->Navigate(kBlankPage);
  }
}

void WebView::GoSearch() { GoHome(); }

void WebView::Refresh() {
  host_.Visit([](auto& browser) { browser.Refresh(); });
}

void WebView::Stop() {
  // The HTML view is left as it is.
  if (host_.page_) host_.page_->Stop();
}

// ---- the registry ----

BOOL CreateWebView(HWND host, WebViewSink* sink, WebView** out) {
  WebView* view = CreateWebViewObject();
  if (view == nullptr) return 0;
  // On failure the view is freed and *out is not written.
  if (view->Create(host, sink) == 0) {
    view->Release();
    return 0;
  }
  if (out != nullptr) *out = view;
  return RegisterWebView(host, view);
}

BOOL RegisterWebView(HWND host, WebView* view) {
  auto& views = Registry();
  if (view != nullptr) {
    // host is ignored when adding: a view is found by its own GetHWND. With two views on one
    // window, lookups and removal take the one registered first. A view whose Destroy has run no
    // longer answers to its old window.
    views.push_back(view);
    return 1;
  }
  auto found = std::find_if(views.begin(), views.end(), [host](WebView* v) { return v->GetHWND() == host; });
  if (found == views.end()) return 0;
  WebView* gone = *found;
  // Erased before Release, so a lookup made while the view is torn down cannot return it. The
  // pointer was copied first because erasing invalidates the iterator.
  views.erase(found);
  gone->Release();
  return 1;
}

BOOL DestroyWebView(HWND host) { return RegisterWebView(host, nullptr); }

WebView* FindWebView(HWND host) {
  auto& views = Registry();
  auto found = std::find_if(views.begin(), views.end(), [host](WebView* v) { return v->GetHWND() == host; });
  return found == views.end() ? nullptr : *found;
}

BOOL WebViewNavigate(HWND host, const char* url, BOOL scrollBars, BOOL scriptErrors) {
  WebView* view = FindWebView(host);
  if (view == nullptr) return 0;
  // Flags and the silent option are set before navigating, because Navigate may create the web
  // page, which copies them at that moment. The result 1 means a view was found, even if the
  // address was refused.
  view->SetHostUIFlags(scrollBars != 0 ? kFlagsWithScrollBars : kFlagsWithScrollBars | DOCHOSTUIFLAG_SCROLL_NO);
  view->SetOption(WEBOPT_SILENT, scriptErrors == 0 ? 1 : 0);
  view->Navigate(url);
  return 1;
}

BOOL WebViewLoadHTML(HWND host, const char* html, BOOL scrollBars, BOOL scriptErrors) {
  WebView* view = FindWebView(host);
  if (view == nullptr) return 0;
  view->SetHostUIFlags(scrollBars != 0 ? kPageFlagsWithScrollBars
                                       : kPageFlagsWithScrollBars | DOCHOSTUIFLAG_SCROLL_NO);
  view->SetOption(WEBOPT_SILENT, scriptErrors == 0 ? 1 : 0);
  view->LoadHTML(html);
  return 1;
}

BOOL WebViewMove(HWND host, int x, int y, int w, int h) {
  WebView* view = FindWebView(host);
  return view != nullptr ? view->Move(x, y, w, h) : 0;
}

void WebViewGoBack(HWND host) {
  if (WebView* view = FindWebView(host)) view->GoBack();
}

void WebViewGoForward(HWND host) {
  if (WebView* view = FindWebView(host)) view->GoForward();
}

void WebViewGoHome(HWND host) {
  if (WebView* view = FindWebView(host)) view->GoHome();
}

void WebViewGoSearch(HWND host) {
  if (WebView* view = FindWebView(host)) view->GoSearch();
}

void WebViewRefresh(HWND host) {
  if (WebView* view = FindWebView(host)) view->Refresh();
}

void WebViewStop(HWND host) {
  if (WebView* view = FindWebView(host)) view->Stop();
}

BOOL WebViewStartup() {
  // StartWebPage does not look at this flag; it only decides whether WebViewCleanup finishes the
  // engine.
  StartupFlag() = 1;
  return 1;
}

BOOL WebViewCleanup() {
  // Clearing the flag afterwards makes a second cleanup do nothing until WebViewStartup runs
  // again.
  if (StartupFlag() != 0) platform::FinishWebEngine();
  StartupFlag() = 0;
  return 0;
}

/*
 * Ties together an engine page, a child window and a listener. Commands go to the engine page at
 * once, their text converted from GBK to UTF-8, and do nothing when that page is gone. Events for
 * the listener go the other way through events_: Queue posts a message to the child window, and
 * Deliver empties the queue when it arrives. A top-level navigation stays pending meanwhile, until
 * DeliverNavigation answers it by its id. A listener call may destroy the object; weak pointers to
 * alive_ expire when that happens.
 */
#include "platform/html/web_page.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/gbk.h"
#include "platform/html/web_engine_loader.h"
#include "platform/web_browser.h"
#include "platform/window/native_window.h"

namespace platform {
namespace {

constexpr char kClassName[] = "SHWebPage";
constexpr char kBlank[] = "about:blank";
constexpr UINT kEventsMessage = WM_USER + 1;
// The engine reports progress from 0 to 1; the sink's events count to this.
constexpr int kProgressMax = 10000;

bool IsBlank(const std::string& url) { return strcasecmp(url.c_str(), kBlank) == 0; }

// A frame of the page may also show its own inline document.
bool IsInlineFrame(const std::string& url) { return strcasecmp(url.c_str(), "about:srcdoc") == 0; }

// UTF-8 text as a script's string literal.
std::string ScriptString(const std::string& utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<unsigned char>(utf8[i]);
    // U+2028 and U+2029 end a line inside a literal in older script grammars.
    bool lineSeparator = c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                         (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xA8;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || lineSeparator) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", lineSeparator ? 0x2028u + (utf8[i + 2] & 1) : c);
      out += escape;
      if (lineSeparator) i += 2;
    } else {
      // Bytes from 0x80 up pass unchanged, which keeps the other multi-byte characters whole.
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A negative value becomes an expression that the page evaluates when the script runs, so it uses
// the size at that moment and not docWidth_ or docHeight_. ScrollTo(0, -1) sends
// "window.scrollTo(0, document.body ? document.body.scrollHeight : 0);".
std::string ScrollCoordinate(int value, const char* size) {
  return value < 0 ? std::string("document.body ? document.body.") + size + " : 0" : std::to_string(value);
}

UINT ButtonDownMessage(int button) {
  switch (button) {
    case 2:
      return WM_MBUTTONDOWN;
    case 3:
      return WM_RBUTTONDOWN;
    default:
      return WM_LBUTTONDOWN;
  }
}

// The first window at or above hwnd that lacks WS_CHILD; null when the chain ends at a child
// without a parent.
HWND TopLevelOf(HWND hwnd) {
  while (hwnd != nullptr && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) != 0) hwnd = GetParent(hwnd);
  return hwnd;
}

// Shown where the window and every window above it are, on a window that is not minimised.
bool IsShownOnScreen(HWND hwnd) {
  for (; hwnd != nullptr; hwnd = GetParent(hwnd)) {
    if (!IsWindowVisible(hwnd) || IsIconic(hwnd)) return false;
    if ((GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) == 0) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<WebPage> WebPage::Create(HWND parent, WebPageListener* listener) {
  WebEngineModule* engine = RunningWebEngine();
  NativeWindow native;
  if (engine == nullptr || listener == nullptr || !GetNativeWindow(parent, &native)) return nullptr;
  // The class is registered once per process, and a failed registration is remembered as well.
  static const bool registered = [] {
    WNDCLASSEX wc{0, &WebPage::Procedure, nullptr, kClassName};
    return RegisterClassEx(&wc);
  }();
  if (!registered) return nullptr;
  std::unique_ptr<WebPage> page(new WebPage(listener));
  RECT client{};
  GetClientRect(parent, &client);
  // The object travels as the creation parameter, so Procedure can set child_ on WM_NCCREATE,
  // before this call returns.
  if (CreateWindowEx(0, kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent, nullptr,
                     nullptr, page.get()) == nullptr) {
    return nullptr;
  }
  page->width_ = client.right;
  page->height_ = client.bottom;
  page->page_ = engine->CreatePage(native.window, page.get());
  if (page->page_ == nullptr) return nullptr;
  // A WM_MOVE or WM_SIZE during creation found page_ still null and placed nothing, so the first
  // placement is made here.
  page->Place();
  return page;
}

WebPage::~WebPage() {
  // The engine page ends first, so that no sink call reaches an object being destroyed. Clearing
  // the user data then sends the messages of DestroyWindow to DefWindowProc instead of Handle.
  ReleasePage();
  if (child_ != nullptr) {
    SetWindowLongPtr(child_, GWLP_USERDATA, 0);
    DestroyWindow(std::exchange(child_, nullptr));
  }
}

void WebPage::ReleasePage() {
  // page_ is emptied before Release runs, so the destructor does nothing here when WM_DESTROY has
  // already released the page.
  if (page_ != nullptr) std::exchange(page_, nullptr)->Release();
}

bool WebPage::Move(int x, int y, int width, int height) {
  // The size is stored before MoveWindow, because a WM_MOVE or WM_SIZE it causes leads to Place,
  // which reads these fields. Negative sizes become 0.
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  bool moved = child_ != nullptr && MoveWindow(child_, x, y, width_, height_, true);
  Place();
  return moved;
}

void WebPage::Place() {
  if (page_ == nullptr || child_ == nullptr) return;
  POINT origin{0, 0};
  POINT top{0, 0};
  ClientToScreen(child_, &origin);
  ClientToScreen(TopLevelOf(child_), &top);
  // The engine's window lies in the top-level window, so its position is the difference of the two
  // client origins: a child at screen (310, 240) under a top-level origin of (300, 200) is placed
  // at (10, 40).
  page_->Place(origin.x - top.x, origin.y - top.y, width_, height_, IsShownOnScreen(child_));
}

bool WebPage::Allowed(const std::string& url) const {
  return IsBlank(url) || (!offline_ && IsAcceptedWebAddress(url.c_str()));
}

HtmlNavigate WebPage::Navigate(const char* url) {
  // TranslateUrl may destroy the page, so this is taken beforehand and checked before any member
  // is used again.
  std::weak_ptr<int> alive = alive_;
  std::string target = url != nullptr ? url : "";
  std::string translated;
  if (listener_->TranslateUrl(target.c_str(), &translated)) target = std::move(translated);
  if (alive.expired()) return HtmlNavigate::kCancelled;
  if (page_ == nullptr || !Allowed(target)) return HtmlNavigate::kRefused;
  Load(target);
  return HtmlNavigate::kStarted;
}

void WebPage::Load(const std::string& url) {
  if (page_ != nullptr) page_->Load(gbk::ToUtf8(url).c_str());
}

bool WebPage::GoBack() {
  if (page_ == nullptr) return false;
  // The true that follows means the request was passed on, not that the history had an earlier
  // page.
  page_->Step(-1);
  return true;
}

bool WebPage::GoForward() {
  if (page_ == nullptr) return false;
  page_->Step(1);
  return true;
}

void WebPage::GoHome() {
  if (page_ != nullptr && !page_->GoFirst()) Load(kBlank);
}

void WebPage::Refresh() {
  if (page_ != nullptr) page_->Step(0);
}

void WebPage::Stop() {
  if (page_ != nullptr) page_->Stop();
}

void WebPage::SetSilent(bool silent) {
  if (page_ != nullptr) page_->SetSilent(silent);
}

void WebPage::SetScrollBars(bool on) {
  if (page_ != nullptr) page_->SetScrollBars(on);
}

void WebPage::LoadHtml(std::string_view html) {
  if (page_ == nullptr) return;
  // The next Write thus opens a new document instead of adding to this one.
  open_ = false;
  page_->LoadHtml(gbk::ToUtf8(html).c_str());
}

void WebPage::RunScript(const std::string& script) {
  if (page_ != nullptr) page_->RunScript(script.c_str());
}

void WebPage::Write(std::string_view html) {
  // Write("a"), Write("b"), Close() and Write("c") make two documents, "ab" and then "c".
  if (!open_) Open();
  RunScript("document.write(" + ScriptString(gbk::ToUtf8(html)) + ");");
}

void WebPage::Close() {
  if (open_) RunScript("document.close();");
  open_ = false;
}

void WebPage::Open() {
  RunScript("document.open();");
  open_ = true;
}

void WebPage::ScrollTo(int x, int y) {
  RunScript("window.scrollTo(" + ScrollCoordinate(x, "scrollWidth") + ", " + ScrollCoordinate(y, "scrollHeight") +
            ");");
}

void WebPage::GetDocSize(int* width, int* height) const {
  *width = docWidth_;
  *height = docHeight_;
}

// ---- the engine's events, on the thread serving its main context ----

WebNavigationAnswer WebPage::OnNavigation(std::uint32_t id, const char* url, WebNavigationKind kind) {
  std::string address = gbk::FromUtf8(url);
  switch (kind) {
    case WebNavigationKind::kTopLevel:
      // The listener has to be asked, and that happens only from the child window's message, so
      // the engine is told to wait for Decide with this id.
      Queue(Event{.kind = Event::Kind::kNavigation, .id = id, .url = std::move(address)});
      return WebNavigationAnswer::kLater;
    case WebNavigationKind::kNewWindow:
      if (!offline_ && IsAcceptedWebAddress(address.c_str())) OpenInBrowser(address.c_str());
      return WebNavigationAnswer::kIgnore;
    case WebNavigationKind::kFrame:
      // Frames and redirections are decided on the spot, without asking the listener.
      return Allowed(address) || IsInlineFrame(address) ? WebNavigationAnswer::kUse : WebNavigationAnswer::kIgnore;
    case WebNavigationKind::kRedirect:
      return Allowed(address) ? WebNavigationAnswer::kUse : WebNavigationAnswer::kIgnore;
  }
  return WebNavigationAnswer::kIgnore;
}

void WebPage::OnLoad(WebLoadEvent event, const char* url) {
  Queue(Event{.kind = Event::Kind::kLoad, .url = gbk::FromUtf8(url), .load = event});
}

void WebPage::OnProgress(double fraction) {
  // Clamped before scaling: 0.5 gives 5000, and 1.2 gives 10000.
  Queue(Event{.kind = Event::Kind::kProgress, .a = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kProgressMax)});
}

void WebPage::OnDocSize(int width, int height) {
  // Stored at once and not queued, so GetDocSize can be ahead of the load events still waiting.
  docWidth_ = width;
  docHeight_ = height;
}

// A press in the page tells the windows above it, as a press in a child window of ours does,
// and gives the page the keyboard focus, as the press into a browser control does.
void WebPage::OnButtonDown(int button, int x, int y) {
  if (child_ == nullptr) return;
  POINT screen{x, y};
  ClientToScreen(child_, &screen);
  // Climbs from the child window to the top-level one. Each parent is told the same screen point
  // in its own client coordinates, and the walk ends after the first window without WS_CHILD.
  for (HWND w = child_; (GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD) != 0;) {
    HWND parent = GetParent(w);
    if (parent == nullptr) break;
    POINT p = screen;
    ScreenToClient(parent, &p);
    PostMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(ButtonDownMessage(button), 0),
                MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
    w = parent;
  }
  Queue(Event{.kind = Event::Kind::kFocus});
}

void WebPage::OnContextMenu(int x, int y) {
  Queue(Event{.kind = Event::Kind::kContextMenu, .a = x, .b = y});
}

void WebPage::OnProblem(WebPageProblem problem) {
  Queue(Event{.kind = Event::Kind::kProblem, .problem = problem});
}

void WebPage::Queue(Event event) {
  events_.push_back(std::move(event));
  // One message serves all events queued before it is handled. If posting fails, posted_ stays
  // false and the next event tries again.
  if (!posted_ && child_ != nullptr) posted_ = PostMessage(child_, kEventsMessage, 0, 0);
}

// ---- handing them over, from the child window's message ----

void WebPage::Deliver() {
  // Cleared before the listener runs, so that an event arriving during a message loop inside a
  // listener call posts a message of its own.
  posted_ = false;
  std::weak_ptr<int> alive = alive_;
  while (!events_.empty() && !alive.expired()) {
    // Taken out before it is handled: a nested Deliver goes on with the next event, and the local
    // copy outlives the page if the listener destroys it.
    Event event = std::move(events_.front());
    events_.pop_front();
    switch (event.kind) {
      case Event::Kind::kNavigation:
        DeliverNavigation(event);
        break;
      case Event::Kind::kLoad:
        DeliverLoad(event);
        break;
      case Event::Kind::kProgress:
        listener_->OnProgressChange(event.a, kProgressMax);
        break;
      case Event::Kind::kContextMenu: {
        POINT screen{event.a, event.b};
        if (child_ != nullptr) ClientToScreen(child_, &screen);
        listener_->OnContextMenu(screen);
        break;
      }
      case Event::Kind::kProblem:
        listener_->OnPageProblem(event.problem);
        break;
      case Event::Kind::kFocus:
        if (child_ != nullptr) SetFocus(child_);
        break;
    }
  }
}

void WebPage::DeliverNavigation(const Event& event) {
  std::weak_ptr<int> alive = alive_;
  std::string translated;
  if (listener_->TranslateUrl(event.url.c_str(), &translated)) {
    if (alive.expired() || page_ == nullptr) return;
    // The original navigation is refused and the translated address loaded as a new one, which
    // comes back through OnNavigation and is put to the listener in its turn.
    page_->Decide(event.id, false);
    if (Allowed(translated)) Load(translated);
    return;
  }
  if (alive.expired() || page_ == nullptr) return;
  // The listener is asked only about allowed addresses, and its true means cancel. Either way
  // Decide follows while the page exists, since the engine holds the navigation until it is
  // answered.
  bool use = Allowed(event.url) && !listener_->OnBeforeNavigate(event.url.c_str());
  if (alive.expired() || page_ == nullptr) return;
  page_->Decide(event.id, use);
}

void WebPage::DeliverLoad(const Event& event) {
  switch (event.load) {
    case WebLoadEvent::kStarted:
      failed_ = false;
      listener_->OnDownloadBegin();
      break;
    case WebLoadEvent::kCommitted:
      // Until this point GetUrl names the previous page. It is set before the call so that the
      // listener can already read it.
      url_ = event.url;
      listener_->OnNavigateComplete(event.url.c_str());
      break;
    case WebLoadEvent::kFailed:
      // The listener hears nothing yet; at kFinished it then gets OnDownloadComplete without
      // OnDocumentComplete.
      failed_ = true;
      break;
    case WebLoadEvent::kFinished: {
      std::weak_ptr<int> alive = alive_;
      listener_->OnDownloadComplete();
      if (!alive.expired() && !failed_) listener_->OnDocumentComplete(event.url.c_str());
      break;
    }
  }
}

LRESULT WebPage::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* page = static_cast<WebPage*>(reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams);
    page->child_ = hwnd;
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(page));
    return 1;
  }
  auto* page = reinterpret_cast<WebPage*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  // Null before WM_NCCREATE has stored the page, and again once WM_DESTROY or the destructor has
  // cleared it.
  if (page == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  return page->Handle(hwnd, message, wParam, lParam);
}

LRESULT WebPage::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kEventsMessage:
      Deliver();
      return 0;
    case WM_MOVE:
    case WM_SIZE:
      Place();
      return 0;
    // The page has the keys exactly while its child window has the focus: a press elsewhere in
    // our window (the root takes the focus at every press) or our window losing the focus to
    // another program's takes them from it.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (page_ != nullptr) page_->SetFocus(message == WM_SETFOCUS);
      return 0;
    case WM_DESTROY:
      // The engine's window is a child of our top-level X window: it goes first.
      ReleasePage();
      // The object may outlive its window: with child_ and page_ both null its methods remain
      // callable, and Navigate answers kRefused unless the listener destroys the page.
      child_ = nullptr;
      SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace platform

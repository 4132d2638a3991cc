// AdWebView: the static child window, the page registered under it, and where it goes.
#include "room/frame/ad_web_view.h"

#include <cstring>

#include "engine/runtime.h"
#include "engine/web_view.h"
#include "room/web_address.h"

namespace {

// The page shown where there is no advertisement.
constexpr char kBlankPage[] = "about:blank";

// The blank page is matched exactly, case included, and every other address is left to
// IsAcceptedWebAddress.
bool IsNavigable(const char* url) {
  return std::strcmp(url, kBlankPage) == 0 || IsAcceptedWebAddress(url);
}

}  // namespace

// The window goes with its parent when the main window is destroyed first.
bool AdWebView::HasWindow() const { return window_ != nullptr && platform::IsWindow(window_); }

AdWebView::~AdWebView() {
  // Tests the handle and not HasWindow, so the page is released by its handle even when the parent
  // has already taken the window with it.
  if (window_ == nullptr) return;
  DestroyWebView(window_);
  platform::DestroyWindow(window_);
}

int AdWebView::Create(const char*, const char* windowName, std::uint32_t, const platform::RECT* rect,
                      platform::HWND parent, std::uint32_t) {
  // A second call keeps the first window and ignores the new arguments.
  if (window_ != nullptr) return 1;
  // The rectangle holds edges, not sizes: left 10 and right 210 make a width of 200. A null one
  // gives a window of no size until Move sets one.
  platform::RECT r = rect != nullptr ? *rect : platform::RECT{};
  window_ = platform::CreateWindowEx(0, "static", windowName, platform::WS_CHILD | platform::WS_VISIBLE, r.left,
                                     r.top, r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
  if (window_ != nullptr) CreateWebView(window_, nullptr, nullptr);
  return 1;
}

int AdWebView::Create(const char* windowName, std::uint32_t style, const platform::RECT* rect, platform::HWND parent,
                      std::uint32_t id) {
  // Goes through the virtual overload, so an override in a derived class serves this form too.
  return Create(nullptr, windowName, style, rect, parent, id);
}

bool AdWebView::Navigate(const char* url) {
  if (url == nullptr || *url == '\0' || !HasWindow()) return false;
  if (!IsNavigable(url)) {
    EngineLog(LOG_INFO, "Advertisement address refused");
    return false;
  }
  return WebViewNavigate(window_, url, 0, 0) != 0;
}

void AdWebView::Move(int x, int y, int width, int height, platform::BOOL repaint) {
  if (!HasWindow()) return;
  platform::MoveWindow(window_, x, y, width, height, repaint != 0);
  // The page is placed relative to its own window, hence 0, 0 and not x, y.
  WebViewMove(window_, 0, 0, width, height);
}

/*
 * Shows an HtmlPage inside a child window and turns window messages into scrolling, link clicks
 * and navigation. GBK text enters through Write, reaches the page as UTF-8, and is drawn by
 * RenderPage into frame_, which Paint copies to the window. Whatever alters the picture calls
 * Changed, so the next Paint draws afresh. Navigate, GoBack, GoForward and link clicks meet in
 * BeginNavigation, which asks the listener first; a listener may destroy the view during a call,
 * so members are touched afterwards only once alive_ is known to hold. A list under a mutex lets
 * PresentHtmlViews find the views of a window.
 */
#include "platform/html/html_view.h"

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/gbk.h"
#include "platform/html/html_page.h"
#include "platform/window/window_present.h"

namespace platform {
namespace {

constexpr char kClassName[] = "SHHtmlView";
// A document written into a view holds at most this much UTF-8: past it, its oldest
// appended text leaves.
constexpr std::size_t kMaxDocumentBytes = 8u << 20;
constexpr int kScrollBarWidth = 12;
// A view is never larger than this on either side (its picture is kept whole).
constexpr int kMaxViewSide = 8192;
constexpr int kWheelPixels = 48;
constexpr std::uint32_t kBackground = 0xFFFFFFFFu;
constexpr std::uint32_t kScrollTrack = 0xFFE8E8E8u;
constexpr std::uint32_t kScrollThumb = 0xFFA8A8A8u;

std::mutex& ViewsLock() {
  static std::mutex lock;
  return lock;
}

// Bare pointers that own nothing: Create adds a view once its window exists and the destructor
// takes it out. Hold ViewsLock around each use.
std::vector<HtmlView*>& Views() {
  static std::vector<HtmlView*> views;
  return views;
}

bool IsBlank(const std::string& url) { return strcasecmp(url.c_str(), "about:blank") == 0; }

// The pitch is in bytes, so rows are stepped as bytes and columns as pixels. Nothing is clipped
// here: the caller keeps the rectangle inside the buffer.
void FillPixels(std::uint32_t* pixels, int pitch, int x, int y, int w, int h, std::uint32_t colour) {
  for (int row = y; row < y + h; ++row) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(row) * pitch;
    auto* p = reinterpret_cast<std::uint32_t*>(bytes);
    std::fill(p + x, p + x + w, colour);
  }
}

// What a view shows of page: the page scrolled, and beside it the scroll bar when it has one.
bool RenderPage(HtmlPage& page, bool scrollBars, POINT scroll, std::uint32_t* pixels, int pitch, int width,
                int height) {
  if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width * 4) return false;
  FillPixels(pixels, pitch, 0, 0, width, height, kBackground);
  int pageWidth = std::max(0, width - (scrollBars ? kScrollBarWidth : 0));
  page.Layout(pageWidth, height);
  page.Draw(pixels, pitch, pageWidth, height, scroll);
  if (!scrollBars || pageWidth == width) return true;
  FillPixels(pixels, pitch, pageWidth, 0, width - pageWidth, height, kScrollTrack);
  long long docHeight = std::max(page.GetHeight(), height);
  if (docHeight > height) {
    // The thumb is to the bar as the view is to the page: a view 600 high on a page of 2400 gets a
    // thumb of 600 * 600 / 2400 = 150. Its top then runs over the other 450 pixels while scroll.y
    // runs from 0 to 1800, so a scroll of 900 puts it at 225.
    long long thumb = std::max<long long>(8, static_cast<long long>(height) * height / docHeight);
    long long top = (static_cast<long long>(height) - thumb) * scroll.y / std::max<long long>(1, docHeight - height);
    // In a view lower than the 8 pixel minimum the thumb is cut to the view: at height 5 the range
    // is 0 to 0 and 5 rows are filled, none outside the buffer.
    top = std::clamp<long long>(top, 0, height - std::min<long long>(thumb, height));
    FillPixels(pixels, pitch, pageWidth + 2, static_cast<int>(top), width - pageWidth - 4,
               static_cast<int>(std::min<long long>(thumb, height - top)), kScrollThumb);
  }
  return true;
}

}  // namespace

std::unique_ptr<HtmlView> HtmlView::Create(HWND parent, HtmlViewListener* listener) {
  if (!IsWindow(parent) || listener == nullptr) return nullptr;
  // Runs once per process, on the first call that gets here; the result is kept, so a failed
  // registration makes every later Create answer null.
  static const bool registered = [] {
    WNDCLASSEX wc{0, &HtmlView::Procedure, nullptr, kClassName};
    return RegisterClassEx(&wc);
  }();
  if (!registered) return nullptr;
  std::unique_ptr<HtmlView> view(new HtmlView(listener));
  RECT client{};
  GetClientRect(parent, &client);
  view->width_ = std::clamp(client.right, 0, kMaxViewSide);
  view->height_ = std::clamp(client.bottom, 0, kMaxViewSide);
  // The view travels as the creation parameter, and Procedure ties it to the window at
  // WM_NCCREATE, before this call returns.
  if (CreateWindowEx(0, kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent, nullptr,
                     nullptr, view.get()) == nullptr) {
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(ViewsLock());
  Views().push_back(view.get());
  return view;
}

HtmlView::HtmlView(HtmlViewListener* listener) : listener_(listener), page_(std::make_unique<HtmlPage>()) {}

// Leaves the list first, so PresentHtmlViews can't pick up a view that is going away. The window's
// user data is cleared before DestroyWindow, so messages sent during destruction go to
// DefWindowProc and not to this object.
HtmlView::~HtmlView() {
  {
    std::lock_guard<std::mutex> guard(ViewsLock());
    auto& views = Views();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
  }
  if (child_ != nullptr) {
    SetWindowLongPtr(child_, GWLP_USERDATA, 0);
    DestroyWindow(std::exchange(child_, nullptr));
  }
}

bool HtmlView::Move(int x, int y, int width, int height) {
  width_ = std::clamp(width, 0, kMaxViewSide);
  height_ = std::clamp(height, 0, kMaxViewSide);
  // Needed even when the pixel count stays the same: 200 x 100 and 100 x 200 fill a frame_ of
  // equal size, which Paint's size test can't tell apart.
  Changed();
  return child_ != nullptr && MoveWindow(child_, x, y, width_, height_, true);
}

HtmlNavigate HtmlView::Navigate(const char* url) { return BeginNavigation(url != nullptr ? url : "", 0); }

// The index is unsigned, so it is tested before 1 is taken from it. The address is passed by
// value, and the index moves only if the navigation starts.
bool HtmlView::GoBack() {
  return historyIndex_ > 0 && BeginNavigation(history_[historyIndex_ - 1], -1) == HtmlNavigate::kStarted;
}

bool HtmlView::GoForward() {
  return historyIndex_ + 1 < history_.size() &&
         BeginNavigation(history_[historyIndex_ + 1], 1) == HtmlNavigate::kStarted;
}

void HtmlView::Refresh() { Changed(); }

HtmlNavigate HtmlView::BeginNavigation(std::string url, int historyStep) {
  // Either listener call may destroy the view. This weak pointer lives on the stack and tells so
  // without touching a member.
  std::weak_ptr<int> alive = alive_;
  std::string translated;
  if (listener_->TranslateUrl(url.c_str(), &translated)) url = std::move(translated);
  if (alive.expired()) return HtmlNavigate::kCancelled;
  bool cancel = listener_->OnBeforeNavigate(url.c_str());
  if (alive.expired() || cancel) return HtmlNavigate::kCancelled;
  if (!IsBlank(url) || child_ == nullptr) return HtmlNavigate::kRefused;
  if (historyStep == 0) {
    // A new address drops the entries ahead of the current one: with three entries and index 1,
    // the list is cut to two, the new one is added and the index becomes 2.
    history_.resize(history_.empty() ? 0 : historyIndex_ + 1);
    history_.push_back(url);
    historyIndex_ = history_.size() - 1;
  } else {
    historyIndex_ = historyStep < 0 ? historyIndex_ - 1 : historyIndex_ + 1;
  }
  url_ = url;
  open_ = false;
  scroll_ = POINT{0, 0};
  ShowBlank(url);
  return HtmlNavigate::kStarted;
}

// State is complete before the listener hears of it, so it may write or navigate from within the
// call. The url is the caller's local string, not url_, and so outlives a view destroyed in
// between.
void HtmlView::ShowBlank(const std::string& url) {
  page_->SetSource("");
  ready_ = HtmlReadyState::kComplete;
  Changed();
  std::weak_ptr<int> alive = alive_;
  listener_->OnNavigateComplete(url.c_str());
  if (!alive.expired()) listener_->OnDocumentComplete(url.c_str());
}

// The size cap counts UTF-8 bytes after conversion, not the GBK bytes passed in.
bool HtmlView::Write(std::string_view html) {
  if (!open_) Open();
  if (!page_->Append(gbk::ToUtf8(html), kMaxDocumentBytes)) return false;
  Changed();
  return true;
}

std::string HtmlView::GetSource() const { return gbk::FromUtf8(page_->GetSource()); }

void HtmlView::Close() {
  open_ = false;
  ready_ = HtmlReadyState::kComplete;
}

void HtmlView::Open() {
  page_->SetSource("");
  open_ = true;
  ready_ = HtmlReadyState::kInteractive;
  scroll_ = POINT{0, 0};
  Changed();
}

// Must give the same width as RenderPage uses, or scroll limits would be worked out for a
// different layout from the one drawn.
int HtmlView::LayoutWidth() const { return std::max(0, width_ - (scrollBars_ ? kScrollBarWidth : 0)); }

void HtmlView::GetDocSize(int* width, int* height) {
  page_->Layout(LayoutWidth(), height_);
  *width = std::max(page_->GetWidth(), LayoutWidth());
  *height = std::max(page_->GetHeight(), height_);
}

// GetDocSize never answers less than the view, so both upper limits are at least 0, as std::clamp
// requires.
void HtmlView::ClampScroll() {
  int w = 0;
  int h = 0;
  GetDocSize(&w, &h);
  scroll_.x = std::clamp(scroll_.x, 0, w - LayoutWidth());
  scroll_.y = std::clamp(scroll_.y, 0, h - height_);
}

void HtmlView::ScrollTo(int x, int y) {
  scroll_ = POINT{x, y};
  ClampScroll();
  Changed();
}

void HtmlView::SetScrollBars(bool on) {
  scrollBars_ = on;
  Changed();
}

// Only marks and invalidates; drawing waits for Paint, so several changes in a row cost one
// rendering.
void HtmlView::Changed() {
  frameStale_ = true;
  if (child_ != nullptr) InvalidateRect(child_, nullptr, false);
}

bool HtmlView::Render(std::uint32_t* pixels, int pitch, int width, int height) {
  return RenderPage(*page_, scrollBars_, scroll_, pixels, pitch, width, height);
}

bool HtmlView::Paint() {
  if (child_ == nullptr || width_ <= 0 || height_ <= 0 || !IsWindowVisible(child_)) return false;
  std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (frameStale_ || frame_.size() != count) {
    frame_.assign(count, kBackground);
    Render(frame_.data(), width_ * 4, width_, height_);
    frameStale_ = false;
  }
  PixelBuffer buffer{frame_.data(), width_ * 4, width_, height_};
  return PresentToWindow(child_, buffer, RECT{0, 0, width_, height_}, POINT{0, 0});
}

void HtmlView::MouseMove(int x, int y) {
  if (page_->MouseOver(x + scroll_.x, y + scroll_.y, x, y)) Changed();
  SetCursor(LoadCursor(nullptr, page_->OverLink() ? IDC_HAND : IDC_ARROW));
}

void HtmlView::LButtonDown(int x, int y) {
  if (page_->LButtonDown(x + scroll_.x, y + scroll_.y, x, y)) Changed();
}

// Following the link may end in the view's destruction, so it stays the last step.
void HtmlView::LButtonUp(int x, int y) {
  std::string link;
  if (page_->LButtonUp(x + scroll_.x, y + scroll_.y, x, y, &link)) Changed();
  // The page is left alone until litehtml has returned: following the link replaces it.
  if (!link.empty()) FollowLink(link);
}

void HtmlView::FollowLink(const std::string& utf8Href) {
  BeginNavigation(gbk::FromUtf8(utf8Href), 0);
}

// A positive delta moves towards the top: from 100, a delta of 120 gives 100 - 120 * 48 / 120 =
// 52. The clamp here keeps the value in an int; ScrollTo applies the page's limits.
void HtmlView::Wheel(int delta) {
  long long y = static_cast<long long>(scroll_.y) - static_cast<long long>(delta) * kWheelPixels / WHEEL_DELTA;
  ScrollTo(scroll_.x, static_cast<int>(std::clamp<long long>(y, 0, INT32_MAX)));
}

LRESULT HtmlView::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that come before this one find no view and get default handling. Answering 0 here
  // would make the window's creation fail.
  if (message == WM_NCCREATE) {
    auto* view = static_cast<HtmlView*>(reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams);
    view->child_ = hwnd;
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(view));
    return 1;
  }
  auto* view = reinterpret_cast<HtmlView*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (view == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  return view->Handle(hwnd, message, wParam, lParam);
}

LRESULT HtmlView::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      LButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      LButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &p);
      listener_->OnContextMenu(p);
      return 0;
    }
    case WM_MOUSEWHEEL:
      Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_DESTROY:
      // The window may go with its parent while the view lives on. With child_ null, Paint and
      // Move answer false, navigation is refused and the destructor doesn't destroy the window
      // again.
      child_ = nullptr;
      SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
      return DefWindowProc(hwnd, message, wParam, lParam);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

void PresentHtmlViews(HWND window, const RECT& rect) {
  POINT origin{0, 0};
  if (!ClientToScreen(window, &origin)) return;
  std::lock_guard<std::mutex> guard(ViewsLock());
  for (HtmlView* view : Views()) {
    // Climbs from the child window to the first ancestor without WS_CHILD, since a view may sit
    // several windows deep.
    HWND top = view->GetWindow();
    while (top != nullptr && (GetWindowLongPtr(top, GWL_STYLE) & WS_CHILD) != 0) top = GetParent(top);
    RECT r{};
    if (top != window || !GetWindowRect(view->GetWindow(), &r)) continue;
    RECT local{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    // Edges that only touch don't count: a view spanning 100 to 300 doesn't meet a rect that
    // starts at 300.
    bool meets =
        local.left < rect.right && rect.left < local.right && local.top < rect.bottom && rect.top < local.bottom;
    if (meets) view->Paint();
  }
}

}  // namespace platform

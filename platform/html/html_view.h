// The HTML view: a page shown in a child rectangle of a window, laid out and drawn by
// litehtml with our glyph fonts. Pages are documents written into the view (left open for
// appending), drawn without scripts; the only address it goes to is "about:blank" (pages from
// the web are the web engine's, platform/html/web_page.h). A link click and every navigation
// are reported to the listener before they happen, so it can cancel.
//
// Text crossing this interface is GBK; the engine sees UTF-8 only inside this file's code.
// Everything here runs on the thread that made the view.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace platform {

class HtmlPage;

// What a view tells its user, on the view's thread. Strings are GBK and valid during the call.
class HtmlViewListener {
 public:
  // Before a navigation, with the address as translated; answering true cancels it.
  virtual bool OnBeforeNavigate(const char* url) = 0;
  virtual void OnDownloadBegin() {}
  virtual void OnDownloadComplete() {}
  virtual void OnProgressChange(int progress, int progressMax) {}
  // The view has gone to url (its page may still be on its way).
  virtual void OnNavigateComplete(const char* url) {}
  // The page of url is shown.
  virtual void OnDocumentComplete(const char* url) {}
  // Every address is offered here first; answering true with *out set replaces it.
  virtual bool TranslateUrl(const char* url, std::string* out) { return false; }
  // A right click in the page, at a screen position.
  virtual void OnContextMenu(POINT screen) {}

 protected:
  ~HtmlViewListener() = default;
};

// Ready states in the numbers of the browser interface.
enum class HtmlReadyState { kUninitialized = 0, kLoading = 1, kLoaded = 2, kInteractive = 3, kComplete = 4 };

enum class HtmlNavigate { kStarted, kCancelled, kRefused };

class HtmlView {
 public:
  // A view whose child window covers parent's client area; null when parent is no window.
  static std::unique_ptr<HtmlView> Create(HWND parent, HtmlViewListener* listener);
  ~HtmlView();
  HtmlView(const HtmlView&) = delete;
  HtmlView& operator=(const HtmlView&) = delete;

  // The child window; null once it is gone (its parent was destroyed).
  HWND GetWindow() const { return child_; }
  // Places the child window in the parent's client coordinates.
  bool Move(int x, int y, int width, int height);

  // "about:blank" shows an empty page at once; anything else is refused.
  HtmlNavigate Navigate(const char* url);
  const std::string& GetUrl() const { return url_; }
  HtmlReadyState GetReadyState() const { return ready_; }
  bool GoBack();
  bool GoForward();
  // Lays the page out again.
  void Refresh();

  // Appends GBK html to the open document; a closed document is replaced by a new one first.
  // The oldest appended text leaves when the document holds too much; false when html cannot
  // be made to fit its size cap.
  bool Write(std::string_view html);
  // The document is complete; the next write starts a new one.
  void Close();
  // A new, empty, open document.
  void Open();
  bool IsOpen() const { return open_; }
  // The source of the document shown, GBK.
  std::string GetSource() const;

  // Scroll position, clamped to the page.
  void ScrollTo(int x, int y);
  POINT GetScroll() const { return scroll_; }
  // The page's size, at least the view's.
  void GetDocSize(int* width, int* height);
  // Without scroll bars the page still scrolls by the wheel and by ScrollTo.
  void SetScrollBars(bool on);

  // Draws what the view shows into width x height ARGB pixels (pitch in bytes).
  bool Render(std::uint32_t* pixels, int pitch, int width, int height);
  // Copies the view to its window now.
  bool Paint();

  // Mouse input in the view's own coordinates (its window procedure calls these too).
  void MouseMove(int x, int y);
  void LButtonDown(int x, int y);
  void LButtonUp(int x, int y);
  void Wheel(int delta);

 private:
  explicit HtmlView(HtmlViewListener* listener);
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // historyStep: 0 adds the address to the history, -1 and 1 step back and forward in it.
  HtmlNavigate BeginNavigation(std::string url, int historyStep);
  void ShowBlank(const std::string& url);
  void FollowLink(const std::string& utf8Href);
  void Changed();
  void ClampScroll();
  int LayoutWidth() const;

  HWND child_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  HtmlViewListener* listener_;
  std::unique_ptr<HtmlPage> page_;
  std::string url_;  // GBK
  std::vector<std::string> history_;
  std::size_t historyIndex_ = 0;
  HtmlReadyState ready_ = HtmlReadyState::kUninitialized;
  bool open_ = false;
  bool scrollBars_ = true;
  POINT scroll_ = {0, 0};
  std::vector<std::uint32_t> frame_;  // what Paint copies out
  bool frameStale_ = true;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // expires with the view
};

// Copies every view of the top-level window that meets rect (its client coordinates) to the
// window: the views lie over the control tree, so whoever presents the tree calls this after.
void PresentHtmlViews(HWND window, const RECT& rect);

}  // namespace platform

// The advertisement page: a plain "static" child window of the main window with a web view
// of its own embedded in it. It is placed with the window functions, not drawn by the
// engine, and the page's events are not looked at.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "platform/window/window.h"
#include "platform/window/window_geometry.h"

class AdWebView {
 public:
  AdWebView() = default;
  // Releases the page, then destroys the window.
  virtual ~AdWebView();
  AdWebView(const AdWebView&) = delete;
  AdWebView& operator=(const AdWebView&) = delete;

  // The window is always a visible "static" child of parent at rect: the class name, the
  // style and the id are not used. 1 in every case; without a window (or a page) the other
  // operations do nothing.
  virtual int Create(const char* className, const char* windowName, std::uint32_t style, const platform::RECT* rect,
                     platform::HWND parent, std::uint32_t id);
  int Create(const char* windowName, std::uint32_t style, const platform::RECT* rect, platform::HWND parent,
             std::uint32_t id);
  // A new navigation of the page to an accepted http or https address, or to "about:blank",
  // without scroll bars or script errors; anything else (null and empty included) keeps
  // the current page. Answers whether a navigation started.
  bool Navigate(const char* url);
  // Places the window in the parent's client coordinates; the page fills it.
  void Move(int x, int y, int width, int height, platform::BOOL repaint);
  platform::HWND GetHWND() const { return window_; }

 private:
  bool HasWindow() const;

  platform::HWND window_ = nullptr;
};

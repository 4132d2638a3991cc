// The HTML chat view: a control with a web view over its rectangle, showing a page that starts
// from "ChatView.html" and grows by small HTML fragments written into the open document. The
// control draws nothing itself. Links clicked in the page never take the view away: every
// navigation but the control's own to "about:blank" while it loads the page is cancelled and
// its address shown in a message box (a link to "about:blank", or an "app:" link the host turns
// into one, would otherwise replace the chat with an empty page that later lines miss).
#pragma once
#include <cstdint>
#include <string>

#include "engine/web_view.h"
#include "ui/gui/gui.h"

class uiRichView : public GUI {
 public:
  uiRichView();

  // The class record stays GUI's.
  // slot 1: releases a view still held (a control destroyed while attached skips slot 25).
  ~uiRichView() override;
  // slot 4: the view in the window root's window, host UI flags 4, the template shown.
  bool OnCreate(int width, int height) override;
  // slot 10: the view one pixel inside the control, 20 pixels shorter than after a resize.
  void OnMove(int x, int y) override;
  // slot 11: the view one pixel inside the control.
  void OnSize(int width, int height) override;
  // slot 25: the view is released.
  void OnDetach(bool deferred) override;

  // Empties the chat: the template again. 1.
  BOOL Clear();
  // A fresh blank page, then the template written and left open. 1.
  BOOL Reset();
  // The appends answer WebView::WriteHTML's result, 0 without a view. Text is not escaped:
  // markup in it is markup. Each fragment holds at most 1023 bytes: a longer text is cut on a
  // whole character, outside its tags, before it is wrapped, so the fragment's markup stays whole.
  BOOL AppendText(const char* text, std::uint32_t argb);
  BOOL AppendBreak();
  BOOL AppendLink(const char* text, const char* href);
  // Inside a link when href is given and not empty; alt null is empty.
  BOOL AppendImage(const char* src, const char* href, const char* alt);
  // A 50 x 50 Flash object of the movie.
  BOOL AppendFlash(const char* movie, const char* title);
  BOOL ScrollToEnd();
  BOOL ScrollToTop();

  WebView* GetView() { return view_; }
  const std::string& GetTemplate() const { return template_; }

 private:
  class Sink : public WebViewSink {
   public:
    // slot 1: only no address, or "about:blank" while the control loads its page, passes;
    // anything else shows its scheme as the caption and the rest as the text of a message
    // box, and is cancelled.
    void OnBeforeNavigate(const char* url, std::uint32_t flags, const char* targetFrame, const void* postData,
                          std::uint32_t postLength, const char* headers, BOOL* cancel) override;

    bool loading = false;  // Reset is loading the blank page
  };

  BOOL Write(const std::string& fragment);
  void ReleaseView();

  Sink sink_;
  std::string template_;
  WebView* view_ = nullptr;
};

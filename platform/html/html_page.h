// One page of the HTML view: its UTF-8 source, the litehtml documents made from it, the fonts
// they use, and drawing into ARGB pixels. The page's own text (what is set, or the first text
// written to an empty page) is followed by appended fragments, laid out in blocks of their own:
// a fragment lays out only the last block again, and a block off the view keeps its layout
// but not its document, so a long page costs little more than its text. One thread uses a page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window/window_geometry.h"

namespace platform {

class HtmlPage {
 public:
  // A page holds at most this many appended fragments (the chat writes two a line): past it,
  // or past the size its writer allows, the oldest leave, a block of them at a time.
  static constexpr int kMaxFragments = 4096;

  HtmlPage();
  ~HtmlPage();
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  void SetSource(std::string utf8);
  // Appends the text (up to a zero byte), the oldest fragments leaving when the source would
  // pass maxBytes; false, with nothing appended, when it cannot be made to fit.
  bool Append(std::string_view utf8, std::size_t maxBytes);
  std::string GetSource() const;

  // Lays the page out for a view of width x height (only when something changed).
  void Layout(int width, int height);
  // The laid-out size of the page (0 without a document).
  int GetWidth();
  int GetHeight();

  // Draws the page, moved up and left by scroll, into width x height pixels (pitch in bytes)
  // over what they hold.
  void Draw(std::uint32_t* pixels, int pitch, int width, int height, POINT scroll);

  // Mouse input at page point (x, y), view point (viewX, viewY): true when the page's look
  // changed. A click on a link answers its address (UTF-8, as written) in *link.
  bool MouseOver(int x, int y, int viewX, int viewY);
  bool LButtonDown(int x, int y, int viewX, int viewY);
  bool LButtonUp(int x, int y, int viewX, int viewY, std::string* link);
  // The mouse is over a link.
  bool OverLink() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

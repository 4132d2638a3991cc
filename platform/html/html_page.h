// One page of the HTML view: its UTF-8 source, the litehtml document made from it, the fonts
// it uses, and drawing into ARGB pixels. The document is made again, lazily, whenever the
// source or the width changes. One thread uses a page.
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
  HtmlPage();
  ~HtmlPage();
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  void SetSource(std::string utf8);
  // False, with nothing appended, when the source would pass maxBytes.
  bool Append(std::string_view utf8, std::size_t maxBytes);
  const std::string& GetSource() const;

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

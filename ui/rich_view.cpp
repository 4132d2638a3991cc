/*
 * Builds a chat page in a web view by writing HTML fragments into one open document. OnCreate
 * makes the view and reads the template, Reset starts the document from it, and the append methods
 * fill a pattern through Fragment and pass the result to Write. They share view_, which is null
 * before creation and after ReleaseView, so the methods that use it test it first. Reset raises
 * the sink's loading flag around its blank page load; the sink uses that flag to tell this load
 * from a followed link.
 */
#include "ui/rich_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "engine/file_data.h"
#include "engine/runtime.h"
#include "platform/gbk.h"
#include "platform/message_box.h"

namespace {

// Counts a terminating zero, so a fragment's text has 1023 bytes.
constexpr std::size_t kFragmentBuffer = 1024;
constexpr char kTemplateName[] = "ChatView.html";

// The length of text's start of at most maxBytes that ends on a whole character and outside a
// tag or a character reference, so the markup around it stays whole.
std::size_t CutText(std::string_view text, std::size_t maxBytes) {
  // For "hi &amp; you" and 6 bytes the first cut gives "hi &am"; the open reference at 3 then
  // shortens it to "hi ".
  std::size_t n = platform::gbk::CutAtBoundary(text, maxBytes);
  if (n == text.size()) return n;
  std::string_view kept = text.substr(0, n);
  std::size_t tag = kept.rfind('<');
  if (tag != std::string_view::npos && kept.find('>', tag) == std::string_view::npos) n = tag;
  kept = text.substr(0, n);
  std::size_t reference = kept.rfind('&');
  if (reference != std::string_view::npos && kept.find(';', reference) == std::string_view::npos) n = reference;
  return n;
}

// Each "%s" of pattern filled with the next of args. The arguments are cut, the last first, so
// that the whole fragment, markup included, fits the buffer with its own markup whole.
std::string Fragment(std::string_view pattern, std::vector<std::string_view> args) {
  // Each "%s" gives up its 2 bytes, so args must hold one entry per "%s". The font pattern has 27
  // bytes, 23 of them fixed, which leaves room for 1000: after a 6-byte colour the text keeps at
  // most 994.
  std::size_t fixed = pattern.size() - 2 * args.size();
  std::size_t room = kFragmentBuffer - 1 - std::min(fixed, kFragmentBuffer - 1);
  std::size_t total = 0;
  for (std::string_view a : args) total += a.size();
  for (std::size_t i = args.size(); i-- > 0 && total > room;) {
    std::size_t others = total - args[i].size();
    // When the other arguments alone fill the room, this one becomes empty and the loop goes on to
    // the one before it.
    std::size_t keep = others >= room ? 0 : CutText(args[i], room - others);
    total -= args[i].size() - keep;
    args[i] = args[i].substr(0, keep);
  }
  std::string out;
  std::size_t next = 0;
  // Only the pattern is scanned, so a "%s" inside an argument is copied as plain text.
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern.compare(at, 2, "%s") == 0 && next < args.size()) {
      out += args[next++];
      ++at;
    } else {
      out += pattern[at];
    }
  }
  return out;
}

std::string Colour(std::uint32_t argb) {
  // Six digits and the zero fit because the mask drops the alpha byte: 0xFFFF8000 gives "ff8000".
  char text[8];
  std::snprintf(text, sizeof text, "%06x", argb & 0xFFFFFFu);
  return text;
}

// A string_view must not be built from a null pointer, so null arguments become empty text here.
const char* OrEmpty(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

uiRichView::uiRichView() = default;

uiRichView::~uiRichView() { ReleaseView(); }

bool uiRichView::OnCreate(int, int) {
  view_ = CreateWebViewObject();
  if (view_ == nullptr) return false;
  if (view_->Create(GetWindowHandle(), &sink_) == 0) {
    ReleaseView();
    return false;
  }
  view_->SetHostUIFlags(DOCHOSTUIFLAG_NO3DBORDER);
  std::uint32_t size = 0;
  void* data = LoadFileData(MakePath(kTemplateName), &size);
  // The size is passed explicitly because the file data need not end in a zero. A template that
  // cannot be loaded leaves an empty page, and creation still succeeds.
  template_.assign(data != nullptr ? static_cast<const char*>(data) : "", data != nullptr ? size : 0);
  FreeFileData(data);
  Reset();
  return true;
}

void uiRichView::OnMove(int, int) {
  if (view_ != nullptr) view_->Move(GetAbsX() + 1, GetAbsY() + 1, GetWidth() - 2, GetHeight() - 22);
}

void uiRichView::OnSize(int width, int height) {
  if (view_ != nullptr) view_->Move(GetAbsX() + 1, GetAbsY() + 1, width - 2, height - 2);
}

void uiRichView::OnDetach(bool) { ReleaseView(); }

void uiRichView::ReleaseView() {
  // view_ is cleared before the release, so a second call, as from OnDetach and then the
  // destructor, does nothing.
  if (view_ != nullptr) std::exchange(view_, nullptr)->Release();
}

BOOL uiRichView::Clear() { return Reset(); }

BOOL uiRichView::Reset() {
  if (view_ != nullptr) {
    // The flag covers only navigation raised during LoadHTML; the sink would otherwise cancel the
    // control's own blank page.
    sink_.loading = true;
    view_->LoadHTML("");
    sink_.loading = false;
    view_->WriteHTML(template_.c_str(), 0);
  }
  return 1;
}

BOOL uiRichView::Write(const std::string& fragment) {
  return view_ != nullptr ? view_->WriteHTML(fragment.c_str(), 0) : 0;
}

BOOL uiRichView::AppendText(const char* text, std::uint32_t argb) {
  std::string colour = Colour(argb);
  return Write(Fragment("<FONT COLOR=\"#%s\">%s</FONT>", {colour, OrEmpty(text)}));
}

BOOL uiRichView::AppendBreak() { return Write("<BR>"); }

BOOL uiRichView::AppendLink(const char* text, const char* href) {
  return Write(Fragment("<A HREF=\"%s\">%s</A>", {OrEmpty(href), OrEmpty(text)}));
}

BOOL uiRichView::AppendImage(const char* src, const char* href, const char* alt) {
  if (href != nullptr && href[0] != '\0') {
    return Write(Fragment("<A HREF=\"%s\"><IMG SRC=\"%s\" ALT=\"%s\" BORDER=\"0\" /></A>",
                          {href, OrEmpty(src), OrEmpty(alt)}));
  }
  return Write(Fragment("<IMG SRC=\"%s\" ALT=\"%s\" BORDER=\"0\" />", {OrEmpty(src), OrEmpty(alt)}));
}

BOOL uiRichView::AppendFlash(const char* movie, const char* title) {
  // Arguments are matched by position, so the server and the movie are listed twice, in the order
  // of their places in the markup.
  return Write(Fragment(
      "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" "
      "codebase=\"%s/pub/shockwave/cabs/flash/swflash.cab#version=7,0,19,0\" width=\"50\" height=\"50\" "
      "title=\"%s\"><PARAM name=\"movie\" value=\"%s\"><PARAM name=\"quality\" value=\"high\">"
      "<EMBED src=\"%s\" quality=\"high\" pluginspage=\"%s/go/getflashplayer\" "
      "type=\"application/x-shockwave-flash\" width=\"50\" height=\"50\"></EMBED></OBJECT>",
      {build_settings::kFlashPlayerServer, OrEmpty(title), OrEmpty(movie), OrEmpty(movie),
       build_settings::kFlashPlayerServer}));
}

BOOL uiRichView::ScrollToEnd() { return view_ != nullptr ? view_->ScrollTo(0, -1) : 0; }

BOOL uiRichView::ScrollToTop() { return view_ != nullptr ? view_->ScrollTo(0, 0) : 0; }

void uiRichView::Sink::OnBeforeNavigate(const char* url, std::uint32_t, const char*, const void*, std::uint32_t,
                                        const char*, BOOL* cancel) {
  if (url == nullptr || (loading && std::strcmp(url, "about:blank") == 0)) {
    *cancel = 0;
    return;
  }
  char scheme[32] = {};
  char rest[260] = {};
  // The widths leave a byte for the zero in each buffer. "app:open" splits into "app" and "open";
  // an address without a colon leaves rest empty, as initialised.
  std::sscanf(url, "%31[^:]:%259s", scheme, rest);
  platform::MessageBox(nullptr, rest, scheme, platform::MB_OK);
  *cancel = 1;
}

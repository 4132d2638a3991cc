#include "ui/rich_view.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "build_settings.h"
#include "engine/file_data.h"
#include "engine/runtime.h"
#include "platform/gbk.h"
#include "platform/message_box.h"

namespace {

constexpr std::size_t kFragmentBuffer = 1024;
constexpr char kTemplateName[] = "ChatView.html";

// printf-style formatting cut, at a character boundary, to what the fragment buffer holds.
std::string Fragment(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Fragment(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (needed > 0) {
    text.resize(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(needed));
  }
  va_end(args);
  text.resize(platform::gbk::CutAtBoundary(text, kFragmentBuffer - 1));
  return text;
}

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
  if (view_ != nullptr) std::exchange(view_, nullptr)->Release();
}

BOOL uiRichView::Clear() { return Reset(); }

BOOL uiRichView::Reset() {
  if (view_ != nullptr) {
    view_->LoadHTML("");
    view_->WriteHTML(template_.c_str(), 0);
  }
  return 1;
}

BOOL uiRichView::Write(const std::string& fragment) {
  return view_ != nullptr ? view_->WriteHTML(fragment.c_str(), 0) : 0;
}

BOOL uiRichView::AppendText(const char* text, std::uint32_t argb) {
  return Write(Fragment("<FONT COLOR=\"#%06x\">%s</FONT>", argb & 0xFFFFFFu, OrEmpty(text)));
}

BOOL uiRichView::AppendBreak() { return Write("<BR>"); }

BOOL uiRichView::AppendLink(const char* text, const char* href) {
  return Write(Fragment("<A HREF=\"%s\">%s</A>", OrEmpty(href), OrEmpty(text)));
}

BOOL uiRichView::AppendImage(const char* src, const char* href, const char* alt) {
  if (href != nullptr && href[0] != '\0') {
    return Write(Fragment("<A HREF=\"%s\"><IMG SRC=\"%s\" ALT=\"%s\" BORDER=\"0\" /></A>", href, OrEmpty(src),
                          OrEmpty(alt)));
  }
  return Write(Fragment("<IMG SRC=\"%s\" ALT=\"%s\" BORDER=\"0\" />", OrEmpty(src), OrEmpty(alt)));
}

BOOL uiRichView::AppendFlash(const char* movie, const char* title) {
  return Write(Fragment(
      "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" "
      "codebase=\"%s/pub/shockwave/cabs/flash/swflash.cab#version=7,0,19,0\" width=\"50\" height=\"50\" "
      "title=\"%s\"><PARAM name=\"movie\" value=\"%s\"><PARAM name=\"quality\" value=\"high\">"
      "<EMBED src=\"%s\" quality=\"high\" pluginspage=\"%s/go/getflashplayer\" "
      "type=\"application/x-shockwave-flash\" width=\"50\" height=\"50\"></EMBED></OBJECT>",
      build_settings::kFlashPlayerServer, OrEmpty(title), OrEmpty(movie), OrEmpty(movie), build_settings::kFlashPlayerServer));
}

BOOL uiRichView::ScrollToEnd() { return view_ != nullptr ? view_->ScrollTo(0, -1) : 0; }

BOOL uiRichView::ScrollToTop() { return view_ != nullptr ? view_->ScrollTo(0, 0) : 0; }

void uiRichView::Sink::OnBeforeNavigate(const char* url, std::uint32_t, const char*, const void*, std::uint32_t,
                                        const char*, BOOL* cancel) {
  if (url == nullptr || std::strcmp(url, "about:blank") == 0) {
    *cancel = 0;
    return;
  }
  char scheme[32] = {};
  char rest[260] = {};
  std::sscanf(url, "%31[^:]:%259s", scheme, rest);
  platform::MessageBox(nullptr, rest, scheme, platform::MB_OK);
  *cancel = 1;
}

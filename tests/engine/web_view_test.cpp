#include "engine/web_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/surface.h"
#include "platform/clock.h"
#include "tests/engine/file_test_log.h"
#include "tools/loopback_http/loopback_http_server.h"

using namespace platform;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 100;

// Records callbacks as text in arrival order, so a test can compare a whole sequence at once. The
// navigation callback also checks that the unused arguments arrive as zero or null and that
// cancelling starts out as off.
struct Sink : WebViewSink {
  std::vector<std::string> events;
  bool cancel = false;
  std::function<void(const char*)> onBefore;

  void OnBeforeNavigate(const char* url, std::uint32_t flags, const char* frame, const void* post,
                        std::uint32_t postLength, const char* headers, BOOL* cancelOut) override {
    events.push_back(std::string("before ") + url);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(post, nullptr);
    EXPECT_EQ(postLength, 0u);
    EXPECT_EQ(headers, nullptr);
    EXPECT_EQ(*cancelOut, 0);
    // The hook runs inside the navigation, before the cancel answer is written, so a test can
    // change the world halfway through a load.
    if (onBefore) onBefore(url);
    *cancelOut = cancel ? 1 : 0;
  }
  void OnDownloadBegin() override { events.push_back("begin"); }
  void OnDownloadComplete() override { events.push_back("end"); }
  void OnDocumentComplete(const char* url) override { events.push_back(std::string("complete ") + url); }
};

std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Pixels of the page that are red, the page drawn into an engine surface.
int RedPixels(WebView& view) {
  // The surface starts opaque black, so pixels the page leaves untouched do not count as red.
  Surface surface(kWidth, kHeight, 0xFF000000u);
  EXPECT_TRUE(view.GetBrowser()->Render(surface.GetPixels(), surface.GetPitch(), kWidth, kHeight));
  int n = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ARGB p = surface.GetPixels()[y * surface.GetStride() + x];
      // The margins let the softened edges of letters count too. Pure red 0xFFFF0000 passes, while
      // white 0xFFFFFFFF fails because its green and blue are 255.
      n += ((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    }
  }
  return n;
}

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = CreateWindowEx(0, "static", "host", WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(host_, nullptr);
    view_ = CreateWebViewObject();
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    if (view_ != nullptr) view_->Release();
    while (DestroyWebView(host_) != 0) {
    }
    if (IsWindow(host_)) DestroyWindow(host_);
  }
  // The wParam of every WM_APP posted to the host, in order.
  std::vector<WPARAM> TakeAppMessages() {
    std::vector<WPARAM> numbers;
    MSG msg;
    while (PeekMessage(&msg, host_, WM_APP, WM_APP, PM_REMOVE)) numbers.push_back(msg.wParam);
    return numbers;
  }

  HWND host_ = nullptr;
  WebView* view_ = nullptr;
  Sink sink_;
};

TEST_F(WebViewTest, CreatesOnceInAWindowAndAgainAfterDestroy) {
  EXPECT_EQ(view_->GetHWND(), nullptr);
  EXPECT_EQ(view_->Create(nullptr, &sink_), 0);
  ASSERT_EQ(view_->Create(host_, &sink_), 1);
  EXPECT_EQ(view_->GetHWND(), host_);
  platform::HtmlView* first = view_->GetBrowser();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetParent(first->GetWindow()), host_);
  ASSERT_EQ(view_->WriteHTML("<font color=\"#ff0000\">RED</font>", 0), 1);

  // A second Create fails and leaves the first browser and its page alone.
  EXPECT_EQ(view_->Create(host_, &sink_), 0);
  EXPECT_EQ(view_->GetBrowser(), first);
  // Red is still visible, so the refused Create did not replace or blank the written page.
  EXPECT_GT(RedPixels(*view_), 5);

  EXPECT_EQ(view_->Destroy(), 1);
  EXPECT_EQ(view_->GetHWND(), nullptr);
  EXPECT_EQ(view_->GetBrowser(), nullptr);
  // Without a browser every call answers its failure value.
  int w = 0;
  int value = 0;
  EXPECT_EQ(view_->Navigate("about:blank"), 0);
  EXPECT_EQ(view_->WriteHTML("x", 0), 0);
  EXPECT_EQ(view_->LoadHTML("x"), 0);
  EXPECT_EQ(view_->ScrollTo(0, 0), 0);
  EXPECT_EQ(view_->GetDocSize(&w, &w), 0);
  EXPECT_EQ(view_->SetOption(WEBOPT_SILENT, 1), 0);
  EXPECT_EQ(view_->GetOption(WEBOPT_SILENT, &value), 0);
  // Clear is the exception in this list: it answers 1 even with no browser to clear.
  EXPECT_EQ(view_->Clear(), 1);
  view_->GoBack();
  view_->Refresh();
  // The list is still empty although HTML was written earlier, so neither Create nor WriteHTML
  // reports a navigation.
  EXPECT_TRUE(sink_.events.empty());
  EXPECT_EQ(view_->Create(host_, &sink_), 1);
}

TEST_F(WebViewTest, WrittenHtmlStaysOpenAndLoadHtmlClosesIt) {
  ASSERT_EQ(view_->Create(host_, &sink_), 1);
  EXPECT_EQ(view_->WriteHTML(nullptr, 0), 0);
  ASSERT_EQ(view_->LoadHTML(""), 1);
  // LoadHTML goes to the blank page first, which is why even empty text produces a navigation.
  // Completion is reported twice, and there is no "begin" or "end".
  EXPECT_EQ(sink_.events,
            (std::vector<std::string>{"before about:blank", "complete about:blank", "complete about:blank"}));
  EXPECT_FALSE(view_->GetBrowser()->IsOpen());
  // The next write starts the page that the fragments append to.
  ASSERT_EQ(view_->WriteHTML("<body>", 0), 1);
  ASSERT_EQ(view_->WriteHTML("<font color=\"#ff0000\">", 0), 1);
  ASSERT_EQ(view_->WriteHTML("RED</font>", 0), 1);
  EXPECT_TRUE(view_->GetBrowser()->IsOpen());
  EXPECT_GT(RedPixels(*view_), 5);
  EXPECT_EQ(view_->Clear(), 1);
  // Clear removes the content but leaves the document open, so further writes can follow.
  EXPECT_EQ(RedPixels(*view_), 0);
  EXPECT_TRUE(view_->GetBrowser()->IsOpen());
}

TEST_F(WebViewTest, LoadHtmlWritesNothingWhenTheWindowGoesWhileTheBlankPageLoads) {
  ASSERT_EQ(view_->Create(host_, &sink_), 1);
  // The host disappears while LoadHTML is still inside its blank-page navigation. LoadHTML must
  // notice this afterwards and answer 0 without writing its text. The view object survives, so it
  // can still be rendered below.
  sink_.onBefore = [this](const char*) { DestroyWindow(host_); };
  EXPECT_EQ(view_->LoadHTML("<font color=\"#ff0000\">RED</font>"), 0);
  EXPECT_EQ(RedPixels(*view_), 0);
}

TEST_F(WebViewTest, ScrollsToTheEndWithANegativeCoordinate) {
  ASSERT_EQ(view_->Create(host_, &sink_), 1);
  // Thirty lines make the document taller than the 100-pixel window; without that there would be
  // nothing to scroll and the end position would be 0.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(view_->WriteHTML("line<BR>", 0), 1);
  int w = 0;
  int h = 0;
  ASSERT_EQ(view_->GetDocSize(&w, &h), 1);
  ASSERT_GT(h, kHeight);
  EXPECT_EQ(view_->ScrollTo(0, -1), 1);
  // The end is the document height less the visible height: a document 480 pixels high would stop
  // at 380.
  EXPECT_EQ(view_->GetBrowser()->GetScroll().y, h - kHeight);
  EXPECT_EQ(view_->ScrollTo(0, 0), 1);
  EXPECT_EQ(view_->GetBrowser()->GetScroll().y, 0);
}

TEST_F(WebViewTest, AppLinksPostTheirNumberAndGoToTheBlankPage) {
  ASSERT_EQ(view_->Create(host_, &sink_), 1);
  struct Case {
    const char* url;
    std::vector<WPARAM> posted;
    HRESULT result;
  };
  // The prefix is matched without regard to case, and the digits after it form the number, so
  // "app:12abc" posts 12 and a bare "app:" posts 0. "ap" is too short for the prefix, so it is
  // handled as an ordinary address and refused.
  const Case cases[] = {
      {"app:7", {7}, S_OK},     {"APP:7", {7}, S_OK}, {"app:", {0}, S_OK},
      {"app:12abc", {12}, S_OK}, {"ap", {}, INET_E_UNKNOWN_PROTOCOL},
  };
  for (const Case& c : cases) {
    sink_.events.clear();
    EXPECT_EQ(view_->Navigate(c.url), c.result) << c.url;
    EXPECT_EQ(TakeAppMessages(), c.posted) << c.url;
    // For an app link the sink is told of the blank page and not of the link itself. A refused
    // address is reported under its own name before it is refused.
    std::string reported = c.posted.empty() ? c.url : "about:blank";
    ASSERT_FALSE(sink_.events.empty()) << c.url;
    EXPECT_EQ(sink_.events[0], "before " + reported);
  }
}

TEST_F(WebViewTest, LinkClicksReachTheSinkWhichMayCancelThem) {
  ASSERT_EQ(view_->Create(host_, &sink_), 1);
  // The zero margin puts the link in the top left corner, so the click at (8, 5) lands on its
  // text.
  ASSERT_EQ(view_->LoadHTML("<body style=\"margin:0\"><a href=\"http://127.0.0.1:1/x\">LINKLINK</a></body>"), 1);
  sink_.events.clear();
  sink_.cancel = true;
  view_->GetBrowser()->LButtonDown(8, 5);
  view_->GetBrowser()->LButtonUp(8, 5);
  // Comparing the whole list also proves that nothing was downloaded or completed after the
  // cancel.
  EXPECT_EQ(sink_.events, std::vector<std::string>{"before http://127.0.0.1:1/x"});
  EXPECT_EQ(view_->GetBrowser()->GetReadyState(), platform::HtmlReadyState::kComplete);
  // Refused and cancelled navigations alike leave the page where it was.
  EXPECT_EQ(view_->Navigate("file:///etc/passwd"), S_OK);
  // A cancelled navigation answers S_OK because the sink is asked before the scheme is judged. The
  // refusal shows up once the sink lets the navigation pass.
  sink_.cancel = false;
  EXPECT_EQ(view_->Navigate("file:///etc/passwd"), INET_E_UNKNOWN_PROTOCOL);
  EXPECT_EQ(view_->GetBrowser()->GetUrl(), "about:blank");
}

TEST_F(WebViewTest, ARightClickPostsTheContextMenuMessageToTheHost) {
  ASSERT_EQ(view_->Create(host_, &sink_), 1);
  HWND browser = view_->GetBrowser()->GetWindow();
  // The child is moved away from the host's corner so that a missing coordinate conversion would
  // show. The click at (5, 6) in the child is (25, 16) in the host, and the message must carry
  // that point in screen coordinates.
  ASSERT_TRUE(view_->Move(20, 10, 100, 50));
  PostMessage(browser, WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
  MSG msg;
  // The click is taken off the queue and dispatched by hand, so the browser's handler has run
  // before the host's queue is inspected.
  ASSERT_TRUE(PeekMessage(&msg, browser, 0, 0, PM_REMOVE));
  DispatchMessage(&msg);
  ASSERT_TRUE(PeekMessage(&msg, host_, WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE));
  POINT origin{0, 0};
  ClientToScreen(host_, &origin);
  EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(host_));
  EXPECT_EQ(GET_X_LPARAM(msg.lParam), origin.x + 25);
  EXPECT_EQ(GET_Y_LPARAM(msg.lParam), origin.y + 16);
}

TEST_F(WebViewTest, WithoutADisplayAWebAddressLeavesTheViewBlankWithOneLogLine) {
  // These tests run offscreen: the web engine has no X display to show pages on.
  file_test::LogCapture log;
  loopback_http::LoopbackHttpServer server;
  ASSERT_TRUE(server.ok());
  server.Set("/ad", {"text/html", "<font color=\"#ff0000\">ADVERT</font>"});
  ASSERT_EQ(CreateWebView(host_, &sink_, nullptr), 1);
  std::string url = server.Url("/ad");
  ASSERT_EQ(WebViewNavigate(host_, url.c_str(), 1, 1), 1);
  WebView* view = FindWebView(host_);
  EXPECT_EQ(view->Navigate(url.c_str()), INET_E_UNKNOWN_PROTOCOL);
  EXPECT_EQ(view->GetWebPage(), nullptr);
  ASSERT_NE(view->GetBrowser(), nullptr);
  EXPECT_EQ(view->GetBrowser()->GetUrl(), "");
  EXPECT_EQ(RedPixels(*view), 0);
  EXPECT_EQ(server.Requests(), 0);
  const std::string text = log.Text();
  EXPECT_EQ(Count(text, "Web pages need an X display"), 1u) << text;
}

TEST_F(WebViewTest, OptionsAreTruthValuesOfEightIndices) {
  ASSERT_EQ(view_->Create(host_, &sink_), 1);
  int value = -1;
  for (int index = 0; index < kWebOptionCount; ++index) {
    EXPECT_EQ(view_->GetOption(index, &value), 1);
    EXPECT_EQ(value, 0);
    // Any nonzero value is stored as 1, so 5 reads back as 1.
    EXPECT_EQ(view_->SetOption(index, 5), 1);
    EXPECT_EQ(view_->GetOption(index, &value), 1);
    EXPECT_EQ(value, 1) << index;
  }
  // Valid indices run from 0 to 7, so 8 and -1 fall just outside at either end.
  EXPECT_EQ(view_->SetOption(8, 1), 0);
  EXPECT_EQ(view_->SetOption(-1, 1), 0);
  EXPECT_EQ(view_->GetOption(8, &value), 0);
  // Offline, the view goes to no web address.
  EXPECT_EQ(view_->Navigate("http://127.0.0.1:1/"), INET_E_UNKNOWN_PROTOCOL);
  // The setter returns the previous flags: 0 at first, then the 12 stored by the call before.
  EXPECT_EQ(view_->SetHostUIFlags(12), 0u);
  EXPECT_EQ(view_->SetHostUIFlags(4), 12u);
  EXPECT_EQ(view_->GetHostUIFlags(), 4u);
}

TEST_F(WebViewTest, RegistryFindsViewsByHostWindow) {
  EXPECT_EQ(RegisterWebView(host_, nullptr), 0);
  EXPECT_EQ(FindWebView(host_), nullptr);
  EXPECT_EQ(CreateWebView(nullptr, &sink_, nullptr), 0);
  EXPECT_EQ(FindWebView(nullptr), nullptr);  // a failed creation registers nothing

  WebView* made = nullptr;
  ASSERT_EQ(CreateWebView(host_, &sink_, &made), 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(FindWebView(host_), made);

  EXPECT_EQ(WebViewNavigate(host_, "about:blank", 0, 0), 1);
  // A third argument of 0 adds 8 to the flags: 28 against 20 when navigating, 12 against 4 when
  // loading HTML. Navigating also carries 16, which loading HTML does not. With the last two
  // arguments both 0 the silent option is on, and with both 1 it is off again.
  EXPECT_EQ(made->GetHostUIFlags(), 28u);
  int silent = 0;
  EXPECT_EQ(made->GetOption(WEBOPT_SILENT, &silent), 1);
  EXPECT_EQ(silent, 1);
  EXPECT_EQ(WebViewNavigate(host_, "about:blank", 1, 1), 1);
  EXPECT_EQ(made->GetHostUIFlags(), 20u);
  EXPECT_EQ(made->GetOption(WEBOPT_SILENT, &silent), 1);
  EXPECT_EQ(silent, 0);
  EXPECT_EQ(WebViewLoadHTML(host_, "x", 0, 1), 1);
  EXPECT_EQ(made->GetHostUIFlags(), 12u);
  EXPECT_EQ(WebViewLoadHTML(host_, "x", 1, 1), 1);
  EXPECT_EQ(made->GetHostUIFlags(), 4u);
  EXPECT_EQ(WebViewMove(host_, 10, 10, 50, 40), 1);
  RECT r{};
  ASSERT_TRUE(GetClientRect(made->GetBrowser()->GetWindow(), &r));
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 40);

  EXPECT_EQ(DestroyWebView(host_), 1);
  EXPECT_EQ(FindWebView(host_), nullptr);
  // With no view left the answer is 0, which is what ends the loop in TearDown.
  EXPECT_EQ(DestroyWebView(host_), 0);
  EXPECT_EQ(WebViewNavigate(host_, "about:blank", 1, 1), 0);
  EXPECT_EQ(WebViewMove(host_, 0, 0, 1, 1), 0);
  WebViewGoBack(host_);
}

TEST(WebViewFunctionsTest, AppNumbers) {
  struct Case {
    const char* text;
    std::uint32_t number;
  };
  // Leading blanks are skipped and digits are read up to the first other character, so a sign or
  // letter in front gives 0. The result wraps at 32 bits: 4294967297 is 2^32 + 1 and becomes 1.
  const Case cases[] = {{"", 0},      {"12", 12},   {" \t42x", 42},      {"12abc", 12},
                        {"x12", 0},   {"-3", 0},    {"4294967297", 1u}, {"007", 7}};
  for (const Case& c : cases) EXPECT_EQ(ParseAppNumber(c.text), c.number) << c.text;
}

TEST(WebViewFunctionsTest, StartupSetsTheFlagOnceAndCleanupClearsIt) {
  // The calls need not be paired: a repeated startup still answers 1, and a cleanup answers 0
  // whether or not anything was started.
  EXPECT_EQ(WebViewStartup(), 1);
  EXPECT_EQ(WebViewStartup(), 1);
  EXPECT_EQ(WebViewCleanup(), 0);
  EXPECT_EQ(WebViewCleanup(), 0);
  EXPECT_EQ(WebViewStartup(), 1);
  EXPECT_EQ(WebViewCleanup(), 0);
}

}  // namespace

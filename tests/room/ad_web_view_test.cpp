#include "room/frame/ad_web_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "engine/web_view.h"
#include "platform/html/html_view.h"
#include "tests/support/display_child.h"
#include "tools/loopback_http/loopback_http_server.h"
#include "tests/support/program_modules.h"
#include "tests/support/pump_messages.h"
#include "tests/support/sanitizer_env.h"
#include "tests/support/virtual_display.h"

using namespace platform;

namespace {

class AdWebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = CreateWindowEx(0, "static", "main", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    // One test destroys the parent itself, so the handle may already be dead here.
    if (IsWindow(main_)) DestroyWindow(main_);
  }
  // The view the ad window holds, null without one.
  static HtmlView* Browser(const AdWebView& ad) {
    // The view is looked up by window handle on each call, so a test sees the current view and not
    // one remembered from before a navigation.
    WebView* view = FindWebView(ad.GetHWND());
    return view != nullptr ? view->GetBrowser() : nullptr;
  }
  // The rectangle is in screen coordinates; a position within the parent is the difference between
  // two such rectangles.
  static RECT ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    return r;
  }

  HWND main_ = nullptr;
};

TEST_F(AdWebViewTest, CreatesAVisibleStaticChildWithItsPageWhateverClassAndStyleAreGiven) {
  AdWebView ad;
  EXPECT_EQ(ad.GetHWND(), nullptr);
  RECT rect{10, 20, 110, 70};
  // Class "edit" and style 0 must have no effect on the window. The rectangle holds edges, not
  // sizes: 110 - 10 gives the width 100 and 70 - 20 the height 50 checked below.
  EXPECT_EQ(ad.Create("edit", "ad", 0, &rect, main_, 7), 1);
  HWND window = ad.GetHWND();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), main_);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE)), WS_CHILD | WS_VISIBLE);
  EXPECT_TRUE(IsWindowVisible(window));
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(client.bottom, 50);
  ASSERT_NE(Browser(ad), nullptr);
  EXPECT_EQ(GetParent(Browser(ad)->GetWindow()), window);
}

TEST_F(AdWebViewTest, DestructionReleasesThePageAndTheWindow) {
  HWND window = nullptr;
  {
    AdWebView ad;
    RECT empty{};
    // 0x50000000 is WS_CHILD (0x40000000) with WS_VISIBLE (0x10000000).
    ad.Create(nullptr, 0x50000000u, &empty, main_, 0);
    window = ad.GetHWND();
    ASSERT_NE(FindWebView(window), nullptr);
  }
  EXPECT_EQ(FindWebView(window), nullptr);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(AdWebViewTest, OutlivingItsParentWindowStillReleasesThePage) {
  HWND window = nullptr;
  {
    AdWebView ad;
    RECT empty{};
    ad.Create(nullptr, 0x50000000u, &empty, main_, 0);
    window = ad.GetHWND();
    // Destroying a parent destroys its children, so the ad now holds a dead handle. Navigate has
    // to answer false, Move has to be harmless, and the destructor still has to drop the view
    // stored under that handle.
    DestroyWindow(main_);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(ad.Navigate("about:blank"));
    ad.Move(1, 2, 3, 4, 1);
  }
  EXPECT_EQ(FindWebView(window), nullptr);
}

// The addresses no navigation goes to.
std::vector<std::string> RefusedAddresses() {
  return {"",
          "javascript:alert(1)",
          "file:///etc/passwd",
          "app:5",
          "about:config",
          "ftp://example.com/",
          "http://exa mple.com/",
          "http://example.com/\n",
          "example.com",
          "http://example.com/" + std::string(300, 'a')};
}

TEST_F(AdWebViewTest, NavigatesOnlyToAcceptedAddressesAndKeepsThePageOtherwise) {
  AdWebView ad;
  RECT empty{};
  ad.Create(nullptr, 0x50000000u, &empty, main_, 0);
  ASSERT_NE(Browser(ad), nullptr);
  WebView* view = FindWebView(ad.GetHWND());
  ASSERT_TRUE(ad.Navigate("about:blank"));
  EXPECT_EQ(Browser(ad)->GetUrl(), "about:blank");
  EXPECT_EQ(view->GetHostUIFlags(), DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO |
                                        DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE);
  int silent = 0;
  view->GetOption(WEBOPT_SILENT, &silent);
  EXPECT_EQ(silent, 1);

  EXPECT_FALSE(ad.Navigate(nullptr));
  for (const std::string& url : RefusedAddresses()) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(ad.Navigate(url.c_str()));
    EXPECT_EQ(Browser(ad)->GetUrl(), "about:blank");
  }
  // A web address starts a navigation of the same browser (offscreen the web engine cannot
  // show it: the page stays blank).
  EXPECT_TRUE(ad.Navigate("http://127.0.0.1:1/ad"));
  EXPECT_EQ(FindWebView(ad.GetHWND()), view);
}

// Run on a virtual display by the test below: the page of a local server in the window.
TEST_F(AdWebViewTest, DISABLED_ShowsTheServersPageInItsWindow) {
  ASSERT_EQ(SetWorkPath((test_support::ProgramDir() + "/").c_str()), 1);
  loopback_http::LoopbackHttpServer server;
  ASSERT_TRUE(server.ok());
  server.Set("/ad", {"text/html", "<body style=\"background:#ff0000\">ad</body>"});
  AdWebView ad;
  RECT empty{};
  ad.Create(nullptr, 0x50000000u, &empty, main_, 0);
  ad.Move(150, 40, 200, 100, 1);
  const std::string page = server.Url("/ad");
  ASSERT_TRUE(ad.Navigate(page.c_str()));
  WebView* view = FindWebView(ad.GetHWND());
  ASSERT_NE(view->GetWebPage(), nullptr);
  auto shown = [&] { return view->GetWebPage()->GetUrl() == page; };
  ASSERT_TRUE(test_support::PumpMessagesUntil(shown, 15000));
  auto red = [&] {
    test_support::Screenshot shot;
    return test_support::TakeScreenshot(std::getenv("SH_DISPLAY"), &shot) && shot.At(250, 90) == 0xFF0000u;
  };
  EXPECT_TRUE(test_support::PumpMessagesUntil(red, 10000));
  for (const std::string& url : RefusedAddresses()) EXPECT_FALSE(ad.Navigate(url.c_str())) << url;
  EXPECT_EQ(view->GetWebPage()->GetUrl(), page);
  EXPECT_EQ(server.Requests("/ad"), 1);
}

TEST(AdWebViewOnDisplay, ShowsTheServersPageInItsWindow) {
  test_support::ExpectPassOnVirtualDisplay("AdWebViewTest.DISABLED_ShowsTheServersPageInItsWindow", 400, 300,
                                           {test_support::kWebEngineSanitizers});
}

TEST_F(AdWebViewTest, MovesTheWindowInTheParentAndThePageFillsIt) {
  AdWebView ad;
  RECT empty{};
  ad.Create(nullptr, 0x50000000u, &empty, main_, 0);
  // 797 lies beyond the parent's width of 400: the position is taken as given and not clamped to
  // the parent.
  ad.Move(797, 34, 222, 153, 1);
  RECT parentOnScreen = ChildRect(main_);
  RECT r = ChildRect(ad.GetHWND());
  EXPECT_EQ(r.left - parentOnScreen.left, 797);
  EXPECT_EQ(r.top - parentOnScreen.top, 34);
  EXPECT_EQ(r.right - r.left, 222);
  EXPECT_EQ(r.bottom - r.top, 153);
  RECT page = ChildRect(Browser(ad)->GetWindow());
  EXPECT_EQ(page.left, r.left);
  EXPECT_EQ(page.top, r.top);
  EXPECT_EQ(page.right - page.left, 222);
  EXPECT_EQ(page.bottom - page.top, 153);

  // No visible area, but the window and the page stay.
  ad.Move(5, 6, 0, 0, 1);
  EXPECT_TRUE(IsWindow(ad.GetHWND()));
  EXPECT_NE(Browser(ad), nullptr);
  r = ChildRect(ad.GetHWND());
  EXPECT_EQ(r.right - r.left, 0);
}

TEST_F(AdWebViewTest, WithoutAWindowEveryOperationDoesNothing) {
  AdWebView ad;
  RECT empty{};
  // A child window needs a parent.
  EXPECT_EQ(ad.Create(nullptr, 0x50000000u, &empty, nullptr, 0), 1);
  EXPECT_EQ(ad.GetHWND(), nullptr);
  EXPECT_FALSE(ad.Navigate("about:blank"));
  ad.Move(1, 2, 3, 4, 1);
  EXPECT_EQ(ad.GetHWND(), nullptr);
}

}  // namespace

/*
 * Drives AdWebView against real windows, from creation through navigation and moves to release.
 * The fixture gives each test a fresh parent window, and the ad window is created as its child.
 * The page is reached through FindWebView with the ad's window handle, so the checks see what is
 * attached to the window as well as what the ad object reports. Navigation runs against a page
 * from a local HTTP server, and refused addresses must leave that page in place.
 */
#include "room/frame/ad_web_view.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/web_view.h"
#include "platform/html/html_view.h"
#include "tests/support/local_http_server.h"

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

TEST_F(AdWebViewTest, NavigatesOnlyToAcceptedAddressesAndKeepsThePageOtherwise) {
  test_support::LocalHttpServer server;
  ASSERT_TRUE(server.ok());
  test_support::HttpAnswer answer;
  answer.body = "<p>ad</p>";
  server.Set("/ad", answer);
  AdWebView ad;
  RECT empty{};
  ad.Create(nullptr, 0x50000000u, &empty, main_, 0);
  ASSERT_NE(Browser(ad), nullptr);

  const std::string page = server.Url("/ad");
  ASSERT_TRUE(ad.Navigate(page.c_str()));
  EXPECT_EQ(Browser(ad)->GetUrl(), page);
  // Kept to show at the end that later navigations reuse this same view.
  WebView* view = FindWebView(ad.GetHWND());
  EXPECT_EQ(view->GetHostUIFlags(), DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO |
                                        DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE);
  int silent = 0;
  view->GetOption(WEBOPT_SILENT, &silent);
  EXPECT_EQ(silent, 1);

  // The prefix has 19 characters, so this address has 319 and is refused for its length alone.
  const std::string longAddress = "http://example.com/" + std::string(300, 'a');
  const char* refused[] = {
      nullptr,
      "",
      "javascript:alert(1)",
      "file:///etc/passwd",
      "app:5",
      "about:config",
      "ftp://example.com/",
      "http://exa mple.com/",
      "http://example.com/\n",
      "example.com",
      longAddress.c_str(),
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url != nullptr ? url : "(null)");
    EXPECT_FALSE(ad.Navigate(url));
    EXPECT_EQ(Browser(ad)->GetUrl(), page);
  }

  EXPECT_TRUE(ad.Navigate("about:blank"));
  EXPECT_EQ(Browser(ad)->GetUrl(), "about:blank");
  // The same browser navigates again.
  EXPECT_TRUE(ad.Navigate(page.c_str()));
  EXPECT_EQ(FindWebView(ad.GetHWND()), view);
  EXPECT_EQ(Browser(ad)->GetUrl(), page);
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

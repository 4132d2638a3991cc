#include "platform/html/html_view.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/html/html_limits.h"
#include "platform/html/html_page.h"
#include "platform/html/html_source.h"
#include "platform/window/window_present.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/pump_messages.h"

using namespace platform;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 120;

// Records every callback as text in the order it comes, so a test can compare a whole navigation
// with one list.
struct Listener : HtmlViewListener {
  std::vector<std::string> events;
  bool cancel = false;
  std::function<void()> onBefore;

  bool OnBeforeNavigate(const char* url) override {
    events.push_back(std::string("before ") + url);
    // Runs inside the view's own call, so a test can change or destroy the view at that moment.
    if (onBefore) onBefore();
    return cancel;
  }
  void OnDownloadBegin() override { events.push_back("begin"); }
  void OnDownloadComplete() override { events.push_back("download complete"); }
  void OnNavigateComplete(const char* url) override { events.push_back(std::string("navigated ") + url); }
  void OnDocumentComplete(const char* url) override { events.push_back(std::string("complete ") + url); }
  bool TranslateUrl(const char* url, std::string* out) override {
    // rfind from position 0 can match only at the start, which makes this a prefix test; other
    // addresses are left untranslated.
    if (std::string(url).rfind("app:", 0) != 0) return false;
    *out = "about:blank";
    return true;
  }
  bool Saw(const std::string& event) const {
    for (const auto& e : events) {
      if (e == event) return true;
    }
    return false;
  }
};

// What a view shows, as pixels.
struct Picture {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight);

  // The row length is given in bytes, four to a pixel. The expectation inside reports a failed
  // draw at once.
  explicit Picture(HtmlView& view) { EXPECT_TRUE(view.Render(pixels.data(), kWidth * 4, kWidth, kHeight)); }
  // Pixels in the rectangle for which test holds.
  int Count(const std::function<bool(std::uint32_t)>& test, RECT r = {0, 0, kWidth, kHeight}) const {
    // Right and bottom are exclusive and nothing is clipped, so the rectangle must lie inside the
    // picture.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += test(pixels[y * kWidth + x]) ? 1 : 0;
    }
    return n;
  }
};

// All three channels must be below half, so black text counts while pure red or blue does not.
bool Dark(std::uint32_t p) { return ((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128; }
// Anything drawn on the white page.
bool Ink(std::uint32_t p) { return (p & 0xFFFFFFu) != 0xFFFFFFu; }
// The thresholds leave room for smoothed edges, where red is mixed with the white page.
bool Red(std::uint32_t p) { return ((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100; }
// The page area, left of the scroll bar.
constexpr RECT kPage = {0, 0, kWidth - 12, kHeight};

class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = CreateWindowEx(0, window_test::TestClass(), "html", WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    view_.reset();
    if (IsWindow(parent_)) DestroyWindow(parent_);
  }
  HtmlView& MakeView() {
    view_ = HtmlView::Create(parent_, &listener_);
    EXPECT_NE(view_, nullptr);
    return *view_;
  }
  bool PumpUntil(const std::function<bool()>& done) { return test_support::PumpMessagesUntil(done); }

  HWND parent_ = nullptr;
  Listener listener_;
  // Declared after listener_ and so destroyed before it, since the view keeps a pointer to the
  // listener.
  std::unique_ptr<HtmlView> view_;
};

TEST_F(HtmlViewTest, RendersTextOfAWrittenDocumentInItsColour) {
  HtmlView& view = MakeView();
  // An untouched view is blank. Counting within kPage keeps the scroll bar's pixels out.
  EXPECT_EQ(Picture(view).Count(Dark, kPage), 0);
  ASSERT_TRUE(view.Write("<p>Hello \xC4\xE3\xBA\xC3</p>"));  // GBK for two Chinese characters
  Picture plain(view);
  EXPECT_GT(plain.Count(Dark, kPage), 20);
  EXPECT_EQ(plain.Count(Red), 0);
  // The document is still open, so this is added behind the first text.
  ASSERT_TRUE(view.Write("<FONT COLOR=\"#ff0000\">RED</FONT>"));
  EXPECT_GT(Picture(view).Count(Red, kPage), 10);
}

TEST_F(HtmlViewTest, FragmentsAppendToTheOpenDocumentUntilItIsClosed) {
  HtmlView& view = MakeView();
  ASSERT_TRUE(view.Write("<html><body>"));
  EXPECT_TRUE(view.IsOpen());
  int w = 0;
  int h1 = 0;
  view.GetDocSize(&w, &h1);
  // A tag split over two writes is one element of the page.
  ASSERT_TRUE(view.Write("<FONT COLOR=\"#ff0000\">"));
  ASSERT_TRUE(view.Write("red</FONT>"));
  EXPECT_GT(Picture(view).Count(Red, kPage), 5);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(view.Write("line<BR>"));
  int h2 = 0;
  view.GetDocSize(&w, &h2);
  EXPECT_EQ(h1, kHeight);  // never less than the view
  // Twenty lines of at least 12 pixels each, so the page has outgrown the view of 120.
  EXPECT_GE(h2, 20 * 12);
  // The scroll bar takes 12 pixels from the width available to the page.
  EXPECT_EQ(w, kWidth - 12);

  view.Close();
  EXPECT_FALSE(view.IsOpen());
  EXPECT_EQ(view.GetReadyState(), HtmlReadyState::kComplete);
  // A write after the close starts a new document.
  ASSERT_TRUE(view.Write("x"));
  int h3 = 0;
  view.GetDocSize(&w, &h3);
  // Back to the view's height: the twenty lines are gone and were not added to.
  EXPECT_EQ(h3, kHeight);
  EXPECT_EQ(Picture(view).Count(Red), 0);
}

TEST_F(HtmlViewTest, LinkClicksAreReportedBeforeAndCanBeCancelled) {
  HtmlView& view = MakeView();
  ASSERT_TRUE(view.Write("<body style=\"margin:0\"><a href=\"about:blank\">AAAAAAAA</a><br>"
                         "<a href=\"next.html\">BBBBBBBB</a><br><a href=\"app:12\">CCCCCCCC</a></body>"));
  view.Close();
  listener_.cancel = true;
  // The three links stand on lines about 12 pixels high, so y = 5, 17 and 29 fall on the first,
  // second and third.
  view.LButtonDown(10, 5);
  view.LButtonUp(10, 5);
  // A cancelled click ends with its report: no later event follows.
  ASSERT_EQ(listener_.events, std::vector<std::string>{"before about:blank"});
  EXPECT_GT(Picture(view).Count(Ink, kPage), 20);  // cancelled: the page stays

  listener_.events.clear();
  listener_.cancel = false;
  // A relative address on a written page has nothing to be taken against: refused.
  view.LButtonDown(10, 17);
  view.LButtonUp(10, 17);
  ASSERT_EQ(listener_.events, std::vector<std::string>{"before next.html"});
  EXPECT_GT(Picture(view).Count(Ink, kPage), 20);

  // app: links are translated before they are reported.
  listener_.events.clear();
  view.LButtonDown(10, 29);
  view.LButtonUp(10, 29);
  // The listener sees the translated address and never app:12. There are no download events, since
  // a blank page needs no fetch.
  EXPECT_EQ(listener_.events,
            (std::vector<std::string>{"before about:blank", "navigated about:blank", "complete about:blank"}));
  EXPECT_EQ(Picture(view).Count(Ink, kPage), 0);
  EXPECT_EQ(view.GetUrl(), "about:blank");
}

TEST_F(HtmlViewTest, ItsWindowTakesTheMouse) {
  HtmlView& view = MakeView();
  std::string lines;
  // Thirty lines make the page taller than the view, so the wheel has somewhere to go.
  for (int i = 0; i < 30; ++i) lines += "line<BR>";
  ASSERT_TRUE(view.Write("<body style=\"margin:0\"><a href=\"about:blank\">AAAAAAAA</a><BR>" + lines));
  // Cancelling keeps this page in place; otherwise the click would replace it before the wheel
  // turns.
  listener_.cancel = true;
  HWND child = view.GetWindow();
  PostMessage(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  PostMessage(child, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
  // The wheel's delta sits in the high word, and a negative one scrolls down: one notch moves 48
  // pixels.
  PostMessage(child, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(-WHEEL_DELTA)), MAKELPARAM(10, 5));
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_EQ(listener_.events, std::vector<std::string>{"before about:blank"});
  EXPECT_EQ(view.GetScroll().y, 48);
}

TEST_F(HtmlViewTest, AListenerMayDestroyTheViewWhileANavigationIsReported) {
  HtmlView& view = MakeView();
  // The view is deleted inside its own Navigate, which must then return without touching its
  // members. It answers kCancelled although the listener did not ask for that.
  listener_.onBefore = [this] { view_.reset(); };
  EXPECT_EQ(view.Navigate("about:blank"), HtmlNavigate::kCancelled);
  // The reference is dead by now, so only the pointer may be looked at.
  EXPECT_EQ(view_, nullptr);
}

TEST_F(HtmlViewTest, ScrollsWithinThePage) {
  HtmlView& view = MakeView();
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "<div style=\"background:#ff0000\">" + std::to_string(i) + "</div>";
  // The last 30 pixels are an empty block, so the bottom strip tells the end of the page from its
  // middle.
  ASSERT_TRUE(view.Write("<body style=\"margin:0\">" + lines + "</body><div style=\"height:30px\"></div>"));
  int w = 0;
  int h = 0;
  view.GetDocSize(&w, &h);
  ASSERT_GT(h, kHeight * 3);
  EXPECT_GT(Picture(view).Count(Red, RECT{0, kHeight - 10, kPage.right, kHeight}), 100);
  // A target far beyond the end is clamped to the page height less the view height, the last
  // position that still fills the view.
  view.ScrollTo(0, 1 << 30);
  EXPECT_EQ(view.GetScroll().y, h - kHeight);
  // At the end the empty block shows, not the red lines.
  EXPECT_EQ(Picture(view).Count(Red, RECT{0, kHeight - 10, kPage.right, kHeight}), 0);
  // A positive delta scrolls up by the same 48 pixels.
  view.Wheel(WHEEL_DELTA);
  EXPECT_EQ(view.GetScroll().y, h - kHeight - 48);
  view.ScrollTo(-5, -5);
  EXPECT_EQ(view.GetScroll().y, 0);
  EXPECT_EQ(view.GetScroll().x, 0);
}

TEST_F(HtmlViewTest, OtherAddressesAreReportedThenRefused) {
  HtmlView& view = MakeView();
  for (const char* url : {"http://127.0.0.1:1/", "ftp://127.0.0.1/x", "file:///etc/passwd", "javascript:alert(1)",
                          "mailto:a@b", "x"}) {
    listener_.events.clear();
    EXPECT_EQ(view.Navigate(url), HtmlNavigate::kRefused) << url;
    EXPECT_EQ(listener_.events, std::vector<std::string>{std::string("before ") + url});
  }
  EXPECT_EQ(view.GetUrl(), "");
  listener_.events.clear();
  EXPECT_EQ(view.Navigate("ABOUT:BLANK"), HtmlNavigate::kStarted);
  EXPECT_TRUE(listener_.Saw("complete ABOUT:BLANK"));
  EXPECT_EQ(view.GetReadyState(), HtmlReadyState::kComplete);
}

TEST_F(HtmlViewTest, HistoryStepsBackAndForward) {
  HtmlView& view = MakeView();
  EXPECT_FALSE(view.GoBack());
  view.Navigate("about:blank");
  // The same page in another spelling, so the two history entries can be told apart.
  view.Navigate("ABOUT:blank");
  EXPECT_TRUE(view.GoBack());
  EXPECT_EQ(view.GetUrl(), "about:blank");
  EXPECT_FALSE(view.GoBack());
  EXPECT_TRUE(view.GoForward());
  EXPECT_EQ(view.GetUrl(), "ABOUT:blank");
  // Going back did not drop the later entry, and stepping past either end returns false and moves
  // nothing.
  EXPECT_FALSE(view.GoForward());
}

TEST_F(HtmlViewTest, IsAChildRectangleDrawnOverWhatTheWindowShows) {
  HtmlView& view = MakeView();
  HWND child = view.GetWindow();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), parent_);
  ASSERT_TRUE(view.Move(100, 20, 120, 80));
  POINT origin{0, 0};
  ClientToScreen(parent_, &origin);
  // The child covers x 100 to 220 and y 20 to 100: (150, 50) is inside it, while (50, 50) belongs
  // to the parent.
  EXPECT_EQ(WindowFromPoint(POINT{origin.x + 150, origin.y + 50}), child);
  EXPECT_EQ(WindowFromPoint(POINT{origin.x + 50, origin.y + 50}), parent_);

  ASSERT_TRUE(view.Write("<body style=\"margin:0;background:#0000ff\"></body>"));
  // The window's own picture first (the control tree), then the views over it.
  std::vector<std::uint32_t> fill(kWidth * kHeight, 0xFF00FF00u);
  ASSERT_TRUE(PresentToWindow(parent_, PixelBuffer{fill.data(), kWidth * 4, kWidth, kHeight},
                              RECT{0, 0, kWidth, kHeight}, POINT{0, 0}));
  // Drawn after the window's picture; in the other order the green fill would cover the view.
  PresentHtmlViews(parent_, RECT{0, 0, kWidth, kHeight});
  std::vector<std::uint32_t> shown;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(ReadWindowPixels(parent_, &shown, &w, &h));
  ASSERT_EQ(w, kWidth);
  // Outside the view the green fill stays, while the same row at x = 150 shows the page's blue.
  EXPECT_EQ(shown[50 * kWidth + 50], 0xFF00FF00u);
  EXPECT_EQ(shown[50 * kWidth + 150], 0xFF0000FFu);
}

TEST_F(HtmlViewTest, OutlivesItsWindow) {
  HtmlView& view = MakeView();
  DestroyWindow(parent_);
  // The view object lives on without a window: it still accepts text, but it neither navigates nor
  // paints.
  EXPECT_EQ(view.GetWindow(), nullptr);
  EXPECT_EQ(view.Navigate("http://127.0.0.1:1/"), HtmlNavigate::kRefused);
  EXPECT_TRUE(view.Write("text"));
  EXPECT_FALSE(view.Paint());
}

std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  // The search goes on one character after each match, so overlapping matches would count; the
  // tags looked for here cannot overlap.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

TEST(HtmlLimitsTest, APageWithinTheLimitsIsLeftAsWritten) {
  const std::string pages[] = {
      "<html><head><style>td{color:red}</style></head><body><table><tr><td colspan=\"3\">a</td></tr></table>",
      "<p>a<b>b</b> &amp; <img src=x width=\"200\">",
      Repeat("<div>", 97) + "deepest",  // html, body and 97 divs, then the text
  };
  for (const std::string& page : pages) EXPECT_EQ(LimitHtmlPage(page), page) << page.substr(0, 60);
}

TEST(HtmlLimitsTest, ThePagesTreeIsLimitedAsTheParserMadeIt) {
  // The limiter writes the page out anew from the parsed tree, so a case names pieces that must or
  // must not appear and not the whole output.
  struct Case {
    std::string page;
    std::vector<std::string> kept;
    std::vector<std::string> gone;
  };
  const std::string fuzzed =
      "<tqble><tr><tdlspan=\"2000 cols= 1000>y<tr><td><table><tr><td colspan=22000000000\">x</td></tr>";
  const Case cases[] = {
      // Elements deeper than the cap go with what they hold; the text above them stays.
      {Repeat("<div>", 10) + "shallow" + Repeat("<div>", 140) + "deep", {"shallow"}, {"deep"}},
      // A quote in an unquoted value belongs to the value, as the parser reads it.
      {"<table><tr><td colspan=22000000000\">x</td></tr></table>", {"colspan=\"1000\"", ">x<"}, {"22000000000"}},
      // A quote in a tag's name belongs to the name: the tag is no table part, and is left out.
      {fuzzed, {"<tqble>"}, {"22000000000", "tdlspan"}},
      {"<table><tr><td rowspan=99999999 colspan=0>x", {"rowspan=\"65534\"", "colspan=\"1\""}, {"99999999"}},
      // Spans count only on cells: a cell made by style would take them.
      {"<div colspan=2000000000 style=\"color:red;display : table-cell\">x</div>", {"color:red", ">x<"},
       {"colspan", "table-cell"}},
      {"<style>p{color:red} div{display:/* ; */table-row}</style><p>x", {"color:red"}, {"table-row"}},
      {"<img width=\"99999999px\" height=12>", {"width=\"10000px\"", "height=\"12\""}, {"99999999"}},
      {"<p>a<script>document.write('<b>')</script>b", {"<p>a", "b</p>"}, {"script", "write"}},
      {"<svg><circle r=9999999></circle></svg>x", {">x<"}, {"circle"}},
      {"<p title='a\"b' x\"y=1>&lt;z&gt;</p>", {"title=\"a&quot;b\"", "&lt;z&gt;"}, {"x\"y"}},
  };
  for (const Case& c : cases) {
    std::string out = LimitHtmlPage(c.page);
    for (const std::string& k : c.kept) EXPECT_NE(out.find(k), std::string::npos) << k << " in " << out;
    for (const std::string& g : c.gone) EXPECT_EQ(out.find(g), std::string::npos) << g << " in " << out;
    // The output must parse back to a tree within the limits, or a second pass would cut it
    // further.
    EXPECT_EQ(LimitHtmlPage(out), out) << "limited once is limited";
  }
}

TEST(HtmlLimitsTest, NestingStopsAtTheCap) {
  std::string out = LimitHtmlPage(Repeat("<div>", 300) + "x");
  // The outermost elements use two levels of the cap, and the divs get the rest.
  EXPECT_EQ(Count(out, "<div>"), static_cast<std::size_t>(kMaxHtmlNesting - 2));  // under html and body
  // A fragment counts from the elements it is appended in.
  EXPECT_EQ(LimitHtmlFragment("<b><b><b>x</b></b></b>y", kMaxHtmlNesting - 1), "<b></b>y");
  EXPECT_EQ(LimitHtmlFragment("<b>x</b>", 2), "<b>x</b>");
}

TEST(HtmlLimitsTest, TablesStopGrowingAtTheGridCap) {
  // 524 rows of a thousand columns are the most: the first and 523 more.
  const std::string tall = "<table><tr><td COLSPAN = 1000>x" + Repeat("<tr><td>x", 600) + "</table>";
  std::string out = LimitHtmlPage(tall);
  // Every row counts as wide as the widest one, so 524 rows use 524 000 of the 524 288 cells the
  // page may have.
  EXPECT_EQ(Count(out, "<tr>"), 524u);
  // The cap is the page's: a second table gets what the first left (288 cells).
  std::string two = LimitHtmlPage(tall + "<table><tr><td colspan=288>y</td><td>z</td></tr></table>after");
  // The second table's row adds one: y takes the last 288 cells, z finds none left, and the text
  // behind the table is unaffected.
  EXPECT_EQ(Count(two, "<tr>"), 525u);
  EXPECT_NE(two.find(">y<"), std::string::npos);
  EXPECT_EQ(two.find(">z<"), std::string::npos);
  EXPECT_NE(two.find("after"), std::string::npos);
  // A cell spanning rows carries its columns into the rows below.
  std::string spans = LimitHtmlPage("<table><tr><td colspan=1000 rowspan=2>a</td></tr>" +
                                    Repeat("<tr><td colspan=1000>b</td></tr>", 400) + "</table>");
  // The first cell also fills 1000 columns of the second row, which pushes that row's own cell out
  // to column 2000. At 2000 columns, 262 rows make 524 000 cells, and one more would pass the cap.
  EXPECT_EQ(Count(spans, "<tr>"), 262u);
}

TEST(HtmlLimitsTest, AHugeSpanBehindAStrayQuoteIsLaidOutWithinTheCap) {
  // Read as a scan would, the quote hides the span; the parser gives the cell 22 000 million
  // columns, which the layout would make one by one.
  HtmlPage page;
  page.Append(
      "<tqble><tr><tdlspan=\"2000 cols= 1000>y<tr><td><table><tr><td colspan=22000000000\">x</td></tr>", 1 << 20);
  page.Layout(160, 120);
  // A piece broken off inside a tag, added after a layout, must not bring the large span back.
  page.Append("<tr><tdz</ta", 1 << 20);
  page.Layout(160, 120);
  EXPECT_GT(page.GetHeight(), 0);
  // At most one view width for each of a thousand columns, the most a span may cover.
  EXPECT_LE(page.GetWidth(), 160 * 1000);
}

}  // namespace

namespace {

// What a page shows, drawn into a fresh white picture.
std::vector<std::uint32_t> Draw(HtmlPage& page) {
  std::vector<std::uint32_t> pixels(kWidth * kHeight, 0xFFFFFFFFu);
  // Layout has to come before Draw, which paints what the layout placed. With size and background
  // fixed, equal vectors mean equal pictures.
  page.Layout(kWidth, kHeight);
  page.Draw(pixels.data(), kWidth * 4, kWidth, kHeight, POINT{0, 0});
  return pixels;
}

TEST(HtmlPageTest, FragmentsAddedToTheDocumentLookAsTheWholeSourceParsed) {
  const std::vector<std::string> writes = {
      "<html><head><style>body{color:#008000;font-size:14px} font b{color:#0000ff}</style></head>"
      "<body style=\"margin:2px\">Welcome<div>",
      "<FONT COLOR=\"#966400\">\xC4\xE3: hello <b>bold</b></FONT>",
      "<BR>",
      "<A HREF=\"x\">link</A><IMG SRC=\"e.png\" ALT=\"\" BORDER=\"0\" />",
      "<FONT COLOR=\"#ff0000\">",  // left open: the next lines go inside it
      "inside <span>span</span>",
      "</FONT>",  // closes what an earlier write opened: parsed whole again
      "after<BR>",
      "<table><tr><td>cell</td></tr></table>",  // beyond the flow reading
      "more<BR>",
      "a < b",
  };
  HtmlPage grown;
  std::string source;
  for (const std::string& w : writes) {
    ASSERT_TRUE(grown.Append(w, 1 << 20));
    source += w;
    // Parsed afresh after every write, so the grown page must also be right in the states between,
    // with tags still open.
    HtmlPage whole;
    whole.SetSource(source);
    EXPECT_EQ(Draw(grown), Draw(whole)) << w;
    EXPECT_EQ(grown.GetHeight(), whole.GetHeight()) << w;
    // The source is kept byte for byte, even where the page was extended without a full parse.
    EXPECT_EQ(grown.GetSource(), source);
  }
}

std::vector<std::uint32_t> DrawAt(HtmlPage& page, int scrollY) {
  std::vector<std::uint32_t> pixels(kWidth * kHeight, 0xFFFFFFFFu);
  page.Layout(kWidth, kHeight);
  page.Draw(pixels.data(), kWidth * 4, kWidth, kHeight, POINT{0, scrollY});
  return pixels;
}

TEST(HtmlPageTest, ALongChatLooksAndAnswersAsTheWholePageParsed) {
  // Lines of many lengths, some wrapping, a few with links, laid out now and then while the
  // page grows, as the chat is.
  const std::string head =
      "<html><head><style>body{font-size:13px} font b{color:#c00000}</style></head>"
      "<body style=\"margin:3px\">Welcome to the room<div style=\"padding:2px\">";
  HtmlPage grown;
  std::string source = head;
  ASSERT_TRUE(grown.Append(head, 1 << 22));
  for (int i = 0; i < 240; ++i) {
    std::string line = "<FONT COLOR=\"#" + std::string(i % 2 == 0 ? "204080" : "806020") + "\">line " +
                       std::to_string(i) + ":";
    for (int w = 0; w < i % 9 * 3; ++w) line += w % 5 == 0 ? " <b>word</b>" : " word";
    if (i % 11 == 0) line += " <A HREF=\"link" + std::to_string(i) + "\">link</A>";
    line += "</FONT>";
    // The text and its line break arrive as two separate writes.
    for (const std::string& fragment : {line, std::string("<BR>")}) {
      ASSERT_TRUE(grown.Append(fragment, 1 << 22));
      source += fragment;
    }
    if (i % 29 == 0) grown.Layout(kWidth, kHeight);
  }
  HtmlPage whole;
  whole.SetSource(source);
  whole.Layout(kWidth, kHeight);
  grown.Layout(kWidth, kHeight);
  // Checked first, since the loop below takes its range from one page and uses it for both.
  ASSERT_EQ(grown.GetHeight(), whole.GetHeight());
  EXPECT_EQ(grown.GetWidth(), whole.GetWidth());
  ASSERT_GT(whole.GetHeight(), 20 * kHeight);
  // Steps of a third of the view make the pictures overlap, so each stretch of the page is
  // compared at several offsets.
  for (int y = 0; y < whole.GetHeight(); y += kHeight / 3) {
    ASSERT_EQ(DrawAt(grown, y), DrawAt(whole, y)) << "scrolled to " << y;
  }
  // Clicks over a stretch of later lines find the same links.
  int found = 0;
  // Four view heights from the middle of the page, probed every 4 pixels down and every 16 across,
  // close enough to hit the links.
  for (int y = whole.GetHeight() / 2; y < whole.GetHeight() / 2 + 4 * kHeight; y += 4) {
    for (int x = 0; x < kWidth; x += 16) {
      std::string a;
      std::string b;
      whole.LButtonDown(x, y, x, 0);
      // A press and release at the same point make a click; the string receives the link's address
      // and stays empty where there is none.
      whole.LButtonUp(x, y, x, 0, &a);
      grown.LButtonDown(x, y, x, 0);
      grown.LButtonUp(x, y, x, 0, &b);
      ASSERT_EQ(a, b) << x << "," << y;
      found += a.empty() ? 0 : 1;
    }
  }
  // Makes sure links were really hit and not just empty answers compared.
  EXPECT_GT(found, 4);
  // A new width lays every part out again.
  HtmlPage narrow;
  narrow.SetSource(source);
  std::vector<std::uint32_t> pixels(100 * kHeight, 0xFFFFFFFFu);
  std::vector<std::uint32_t> expected = pixels;
  narrow.Layout(100, kHeight);
  grown.Layout(100, kHeight);
  ASSERT_EQ(grown.GetHeight(), narrow.GetHeight());
  // The last screenful depends on the height of everything above it, so a part left at the old
  // width would shift it.
  int y = narrow.GetHeight() - kHeight;
  narrow.Draw(expected.data(), 400, 100, kHeight, POINT{0, y});
  grown.Draw(pixels.data(), 400, 100, kHeight, POINT{0, y});
  EXPECT_EQ(pixels, expected);
}

const char kChatHead[] =
    "<html><head><style>body{font-size:12px}</style></head><body style=\"margin:2px\">Welcome<br>";

// A chat line as the chat view writes it, of about textBytes bytes of text; the last one is red.
std::string ChatLine(int i, std::size_t textBytes = 0, bool last = false) {
  std::string text = "line " + std::to_string(i) + ": hello, anyone for a game?";
  while (text.size() < textBytes) text += " word";
  return std::string("<FONT COLOR=\"#") + (last ? "ff0000" : "204080") + "\">" + text + "</FONT>";
}

// The bytes the allocator has handed out; none when it does not count them (a sanitizer's).
std::optional<std::size_t> HeapInUse() {
  auto used = [] {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  std::size_t before = used();
  auto probe = std::make_unique<char[]>(1 << 20);
  std::memset(probe.get(), 1, 1 << 20);
  if (used() < before + (1 << 20)) return std::nullopt;
  return used() - (1 << 20);
}

// Lines appended from..to, the page laid out after each and its end drawn now and then, as the
// chat view scrolls to its end after each line.
void AddChatLines(HtmlPage& page, int from, int to) {
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (int i = from; i < to; ++i) {
    ASSERT_TRUE(page.Append(ChatLine(i), 1 << 24));
    ASSERT_TRUE(page.Append("<BR>", 1 << 24));
    page.Layout(kWidth, kHeight);
    if (i % 16 == 0) page.Draw(pixels.data(), kWidth * 4, kWidth, kHeight, POINT{0, page.GetHeight() - kHeight});
  }
}

TEST(HtmlPageTest, AWrittenPageKeepsLittleMoreThanItsSourceForEachLine) {
  if (!HeapInUse()) GTEST_SKIP() << "the allocator does not count what it hands out";
  HtmlPage page;
  ASSERT_TRUE(page.Append(kChatHead, 1 << 24));
  AddChatLines(page, 0, 300);
  std::size_t heap = *HeapInUse();
  std::size_t source = page.GetSource().size();
  AddChatLines(page, 300, 1800);  // still under the cap
  std::size_t heapGrowth = *HeapInUse() - heap;
  std::size_t sourceGrowth = page.GetSource().size() - source;
  ASSERT_GT(sourceGrowth, 1500u * 40);
  EXPECT_LT(heapGrowth, 4 * sourceGrowth) << heapGrowth / 1500 << " bytes a line";
}

TEST(HtmlPageTest, PastItsCapsThePageLetsItsOldestLinesGoAndShowsEveryNewOne) {
  struct Case {
    const char* cap;
    std::size_t textBytes;
    std::size_t maxBytes;
    int lines;
    std::string first;  // written before the lines
  };
  const int pastCap = HtmlPage::kMaxFragments / 2 + 300;
  const Case cases[] = {
      {"fragments", 0, 1 << 24, pastCap, ""},
      {"bytes", 900, 256 << 10, 700, ""},
      // The lines never end at the page's own open elements, or the reading cannot follow
      // them: their blocks end at a size of their own.
      {"fragments, an element left open", 0, 1 << 24, pastCap, "<B>"},
      {"fragments, a table", 0, 1 << 24, pastCap, "<table><tr><td>cell</td></tr></table>"},
  };
  for (const Case& c : cases) {
    HtmlPage page;
    ASSERT_TRUE(page.Append(kChatHead, c.maxBytes));
    int written = 0;
    if (!c.first.empty()) {
      ASSERT_TRUE(page.Append(c.first, c.maxBytes));
      ++written;
    }
    int hundredLines = 0;
    int atCap = 0;  // the highest until the page holds as many fragments as it may
    int highest = 0;
    for (int i = 0; i < c.lines; ++i) {
      ASSERT_TRUE(page.Append(ChatLine(i, c.textBytes, i + 1 == c.lines), c.maxBytes)) << c.cap << " line " << i;
      ASSERT_TRUE(page.Append("<BR>", c.maxBytes));
      written += 2;
      page.Layout(kWidth, kHeight);
      if (i == 99) hundredLines = page.GetHeight();
      if (written <= HtmlPage::kMaxFragments) atCap = page.GetHeight();
      highest = std::max(highest, page.GetHeight());
    }
    std::string source = page.GetSource();
    EXPECT_LE(source.size(), c.maxBytes) << c.cap;
    EXPECT_LE(Count(source, "<BR>"), static_cast<std::size_t>(HtmlPage::kMaxFragments / 2)) << c.cap;
    EXPECT_EQ(source.rfind(kChatHead, 0), 0u) << c.cap << ": the page's own text stays";
    EXPECT_EQ(source.find(">line 0:"), std::string::npos) << c.cap;
    EXPECT_NE(source.find(">line " + std::to_string(c.lines - 1) + ":"), std::string::npos) << c.cap;
    if (written > HtmlPage::kMaxFragments) {
      EXPECT_LE(highest, atCap + hundredLines) << c.cap;
    }
    // What is left shows as its source parsed whole, the newest line at the end.
    HtmlPage whole;
    whole.SetSource(source);
    whole.Layout(kWidth, kHeight);
    ASSERT_EQ(page.GetHeight(), whole.GetHeight()) << c.cap;
    int end = page.GetHeight() - kHeight;
    std::vector<std::uint32_t> shown = DrawAt(page, end);
    EXPECT_EQ(shown, DrawAt(whole, end)) << c.cap;
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), Red), 10) << c.cap;
  }
}

TEST(HtmlPageTest, ThePagesBackgroundFillsTheViewAsItsHeightChanges) {
  // The chat keeps its width when the window is maximised; only its height grows.
  HtmlPage page;
  ASSERT_TRUE(page.Append("<html><head><style>body{background-color:#f8f2e2}</style></head><body>Welcome<br>", 1 << 20));
  ASSERT_TRUE(page.Append(ChatLine(0), 1 << 20));
  for (int height : {60, kHeight, 40}) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * height, 0xFFFFFFFFu);
    page.Layout(kWidth, height);
    page.Draw(pixels.data(), kWidth * 4, kWidth, height, POINT{0, 0});
    EXPECT_EQ(pixels.back() & 0xFFFFFFu, 0xF8F2E2u) << height;
  }
}

TEST(HtmlSourceTest, TheFlowReadingFollowsChatMarkupOnly) {
  struct Case {
    std::string page;
    std::string fragment;
    // Whether the quick reading can vouch for the fragment; where it is false, the open elements
    // are not compared.
    bool certain;
    // Elements still open after the fragment, in lower case. The html and body tags are not
    // listed: the first case leaves only div.
    std::vector<std::string> open;
  };
  const Case cases[] = {
      {"<html><head><title>t</title></head><body><div>", "<font color=\"#1\">x<br></font>", true, {"div"}},
      {"<body>", "<FONT>", true, {"font"}},
      {"<body><font>", "</font>", false, {"font"}},         // closes what it did not open
      {"<body>", "<p>x", false, {}},                          // paragraphs close themselves
      {"<body>", "<a href=x><a href=y>", false, {"a"}},      // a second link closes the first
      {"<body>", "<b>x</i>", false, {"b"}},                   // a closing tag that does not match
      {"<body>", "<!-- x", false, {}},
      {"<body>", "a <", false, {}},
      {"<body>", "a < b <!-- c --> <img src=\"<\">", true, {}},
      {"<table>", "x", false, {}},
  };
  for (const Case& c : cases) {
    HtmlFlow flow;
    // The page is read first to set up the flow, and the fragment then continues from that same
    // state.
    FollowHtml(c.page, false, &flow);
    // A table is already beyond this reading, so that page starts out uncertain and its fragment
    // must stay so.
    if (c.page != "<table>") {
      ASSERT_TRUE(flow.certain) << c.page;
    }
    EXPECT_EQ(FollowHtml(c.fragment, true, &flow), c.certain) << c.page << c.fragment;
    if (c.certain) {
      EXPECT_EQ(flow.open, c.open) << c.page << c.fragment;
    }
  }
}

}  // namespace

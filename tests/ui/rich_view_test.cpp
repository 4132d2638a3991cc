// The chat view: its page from the template and the appended fragments, the browser kept over
// the control, links answered by a message box, the view released when the control leaves.
#include "ui/rich_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <string>
#include <vector>

#include "engine/runtime.h"
#include "platform/html/html_page.h"
#include "platform/message_box.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/gui_test_support.h"

using namespace guitest;

namespace {

// The body and html tags are left unclosed so that each appended fragment lands inside the body.
// The zero margin keeps the first line near the page's corner, where the tests click at fixed
// points.
constexpr char kTemplate[] = "<html><body style=\"margin:0\">TEMPLATE";

// A stand-in root whose window is real, so the view has a window to live in.
class WindowRoot : public TestRoot {
 public:
  WindowRoot() : TestRoot(400, 300) {
    hwnd = platform::CreateWindowEx(0, "static", "chat", platform::WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                    nullptr, nullptr, nullptr);
  }
  // The controls go first, while the window they live in still exists. Passing false leaves them
  // undeleted, since the tests own their views, mostly as locals.
  ~WindowRoot() override {
    RemoveAllChildren(false);
    platform::DestroyWindow(hwnd);
  }
  HWND GetWindowHandle() override { return hwnd; }
  HWND hwnd = nullptr;
};

struct Box {
  std::string text;
  std::string caption;
};
// The message box hook is a plain function pointer with no context argument, so the records sit in
// a static shared by all tests. SetUp empties it, and tests clear it again before the step they
// count.
std::vector<Box>& Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}
// Copies both strings, so a record stays readable after the caller's buffers are gone.
int RecordBox(const char* text, const char* caption, UINT) {
  Boxes().push_back({text, caption});
  return 1;
}

class RichViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("ChatView.html", kTemplate);
    ASSERT_EQ(SetWorkPath(dir_.path().c_str()), 1);
    Boxes().clear();
    platform::SetMessageBoxHook(&RecordBox);
  }
  void TearDown() override {
    platform::SetMessageBoxHook(nullptr);
    SetWorkPath(nullptr);
  }
  // The chat view made and added at (10, 20), 200 x 100.
  uiRichView& Add(uiRichView& view) {
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a reference. A failure here therefore does not stop the test.
    EXPECT_TRUE(CreateControl(&view, "chat", 200, 100));
    EXPECT_TRUE(root_.AddChild(&view, 10, 20));
    return view;
  }
  // Needs an attached view: GetView() is null once the control has left its parent.
  static std::string Page(uiRichView& view) { return view.GetView()->GetBrowser()->GetSource(); }
  // The browser's rectangle in the window's client coordinates.
  RECT BrowserRect(uiRichView& view) {
    // GetWindowRect answers in screen coordinates, so the screen position of the client area's
    // corner is subtracted from each side. The result does not depend on where the window stands
    // on the desktop.
    RECT r{};
    POINT origin{0, 0};
    platform::ClientToScreen(root_.hwnd, &origin);
    EXPECT_TRUE(platform::GetWindowRect(view.GetView()->GetBrowser()->GetWindow(), &r));
    return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
  }

  // Members are destroyed in reverse order, so the root and its window go before the directory
  // that holds the template.
  test_support::TempDir dir_;
  WindowRoot root_;
};

TEST_F(RichViewTest, ThePageIsTheTemplateLeftOpenForTheFragments) {
  uiRichView view;
  Add(view);
  ASSERT_NE(view.GetView(), nullptr);
  EXPECT_EQ(view.GetClassInfo(), &GUI::kClassInfo);
  EXPECT_EQ(view.GetTemplate(), kTemplate);
  EXPECT_EQ(view.GetView()->GetHostUIFlags(), 4u);
  EXPECT_EQ(view.GetView()->GetHWND(), root_.hwnd);
  EXPECT_EQ(Page(view), kTemplate);
  EXPECT_TRUE(view.GetView()->GetBrowser()->IsOpen());

  // The append is kept as a callable so that it runs inside the loop, one fragment at a time, and
  // not while the table is being built.
  struct Case {
    std::function<BOOL()> append;
    std::string fragment;
  };
  // The colour's top byte is dropped and the rest is written as six hex digits with leading zeros:
  // 0xFF966400 gives #966400 and 1 gives #000001. An image gets a link around it only when its
  // address is not empty, and a null title becomes an empty ALT.
  const Case cases[] = {
      {[&] { return view.AppendText("hi <b>x</b>", 0xFF966400u); }, "<FONT COLOR=\"#966400\">hi <b>x</b></FONT>"},
      {[&] { return view.AppendText("a", 0x00000001u); }, "<FONT COLOR=\"#000001\">a</FONT>"},
      {[&] { return view.AppendBreak(); }, "<BR>"},
      {[&] { return view.AppendLink("text", "http://x/"); }, "<A HREF=\"http://x/\">text</A>"},
      {[&] { return view.AppendImage("e.png", "", nullptr); }, "<IMG SRC=\"e.png\" ALT=\"\" BORDER=\"0\" />"},
      {[&] { return view.AppendImage("e.png", "app:3", "smile"); },
       "<A HREF=\"app:3\"><IMG SRC=\"e.png\" ALT=\"smile\" BORDER=\"0\" /></A>"},
  };
  std::string expected = kTemplate;
  for (const Case& c : cases) {
    EXPECT_EQ(c.append(), 1) << c.fragment;
    expected += c.fragment;
    // The whole page is compared after each append, so damage to an earlier fragment shows as
    // well.
    EXPECT_EQ(Page(view), expected);
  }
  ASSERT_EQ(view.AppendFlash("m.swf", "T"), 1);
  std::string flash = Page(view).substr(expected.size());
  // Finding the text at position 0 makes this a prefix check. The checks below look for the
  // remaining pieces and leave the hosts of the two addresses uncompared.
  EXPECT_EQ(flash.rfind("<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" codebase=\"", 0), 0u);
  EXPECT_NE(flash.find("/pub/shockwave/cabs/flash/swflash.cab#version=7,0,19,0\" width=\"50\" height=\"50\" "
                       "title=\"T\"><PARAM name=\"movie\" value=\"m.swf\"><PARAM name=\"quality\" value=\"high\">"
                       "<EMBED src=\"m.swf\" quality=\"high\" pluginspage=\""),
            std::string::npos);
  EXPECT_NE(flash.find("/go/getflashplayer\" type=\"application/x-shockwave-flash\" width=\"50\" height=\"50\">"
                       "</EMBED></OBJECT>"),
            std::string::npos);

  EXPECT_EQ(view.Clear(), 1);
  EXPECT_EQ(Page(view), kTemplate);
  EXPECT_TRUE(view.GetView()->GetBrowser()->IsOpen());
}

TEST_F(RichViewTest, LongTextIsCutBeforeItIsWrappedSoEveryFragmentStaysWhole) {
  uiRichView view;
  Add(view);
  const std::string open = "<FONT COLOR=\"#000000\">";
  const std::string close = "</FONT>";
  // A whole fragment holds at most 1023 bytes, tags included. The opening tag takes 22 and the
  // closing one 7, which leaves 994 for the text.
  const std::size_t room = 1023 - open.size() - close.size();
  std::string wide = "x";  // a double-byte character that would be split goes whole
  // The single leading x puts every two-byte character at an odd offset. With room for 994 bytes
  // the last one would start at 993 and be split, so the cut falls at 993, one less than the room.
  for (int i = 0; i < 550; ++i) wide += "\xC4\xE3";
  struct Case {
    std::string text;
    std::size_t kept;
  };
  // In the fourth case the image tag starts at 990 and only 4 of its bytes fit, so the text ends
  // before it. In the last case those 4 bytes are "<b>b": the tag is complete, so the cut stays at
  // 994 even though its closing tag is lost.
  const Case cases[] = {
      {std::string(1100, 'x'), room},
      {wide, room - 1},
      {std::string(room, 'y'), room},  // fits as it is
      {std::string(room - 4, 'x') + "<img src=\"e.png\">", room - 4},  // not inside a tag
      {std::string(room - 2, 'x') + "&amp;", room - 2},                 // nor a character reference
      {std::string(room - 4, 'x') + "<b>bold</b>", room},               // whole tags stay
  };
  for (const Case& c : cases) {
    // The page grows with each case, so only what was added after this point is compared.
    std::size_t start = Page(view).size();
    ASSERT_EQ(view.AppendText(c.text.c_str(), 0), 1);
    EXPECT_EQ(Page(view).substr(start), open + c.text.substr(0, c.kept) + close) << c.text.substr(room - 8);
  }
}

TEST_F(RichViewTest, ALineAfterManyLongLinesStillShows) {
  uiRichView view;
  Add(view);
  const std::string longLine(1100, 'x');
  for (int i = 0; i < 150; ++i) {
    ASSERT_EQ(view.AppendText(longLine.c_str(), 0xFF000000u), 1);
    ASSERT_EQ(view.AppendBreak(), 1);
  }
  ASSERT_EQ(view.AppendText("LAST LINE", 0xFF00C000u), 1);
  ASSERT_EQ(view.ScrollToEnd(), 1);
  platform::HtmlView* browser = view.GetView()->GetBrowser();
  // The browser is one pixel smaller than the 200 x 100 control on each side.
  const int w = 198;
  const int h = 98;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  ASSERT_TRUE(browser->Render(pixels.data(), w * 4, w, h));
  std::size_t green = 0;  // the last line's colour, blended with the white page
  for (std::uint32_t p : pixels) {
    int r = static_cast<int>((p >> 16) & 0xFF);
    int g = static_cast<int>((p >> 8) & 0xFF);
    // White and black have equal red and green and do not count. The text colour 00C000 differs by
    // 192, so a pixel blended with white counts once the text covers more than a quarter of it.
    green += g > r + 48 ? 1 : 0;
  }
  EXPECT_GT(green, 10u);
}

TEST_F(RichViewTest, PastItsCapTheChatLetsItsOldestLinesGoAndTheNewestShowsAndAnswers) {
  uiRichView view;
  Add(view);
  WebView* web = view.GetView();
  // Two fragments a line make this 400 fragments more than the cap.
  const int lines = platform::HtmlPage::kMaxFragments / 2 + 200;  // a text and a break each
  int hundredLines = 0;
  int atCap = 0;
  int highest = 0;
  for (int i = 0; i < lines; ++i) {
    ASSERT_EQ(view.AppendText(("line " + std::to_string(i)).c_str(), 0xFF000000u), 1) << i;
    ASSERT_EQ(view.AppendBreak(), 1);
    ASSERT_EQ(view.ScrollToEnd(), 1);
    int w = 0;
    int h = 0;
    ASSERT_EQ(web->GetDocSize(&w, &h), 1);
    if (i == 99) hundredLines = h;
    if (i + 1 == platform::HtmlPage::kMaxFragments / 2) atCap = h;
    highest = std::max(highest, h);
  }
  // The page may overshoot its height at the cap by up to a hundred lines, which allows trimming
  // in blocks. Without trimming, the 200 extra lines would break the bound.
  EXPECT_LE(highest, atCap + hundredLines);
  std::string page = Page(view);
  EXPECT_EQ(page.rfind(kTemplate, 0), 0u);
  EXPECT_EQ(page.find(">line 0<"), std::string::npos);
  EXPECT_NE(page.find(">line " + std::to_string(lines - 1) + "<"), std::string::npos);

  // The newest line is at the view's end, and its link answers a click.
  ASSERT_EQ(view.AppendLink("LINKLINK", "http://example.test/newest"), 1);
  ASSERT_EQ(view.ScrollToEnd(), 1);
  platform::HtmlView* browser = web->GetBrowser();
  const int w = 198;
  const int h = 98;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  ASSERT_TRUE(browser->Render(pixels.data(), w * 4, w, h));
  // Finds the bottom row with a pixel that is not white in the left 60 columns, which belongs to
  // the link just appended. The click goes 3 pixels above it; -1 would mean a blank picture, which
  // the check on the lower half catches.
  int lowest = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < 60; ++x) lowest = (pixels[y * w + x] & 0xFFFFFFu) != 0xFFFFFFu ? y : lowest;
  }
  ASSERT_GT(lowest, h / 2);
  Boxes().clear();
  browser->LButtonDown(12, lowest - 3);
  browser->LButtonUp(12, lowest - 3);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "//example.test/newest");
}

TEST_F(RichViewTest, AClickedLinkToABlankPageLeavesTheChatOpen) {
  // Both addresses are expected to bring the same box, "about" and "blank", even though the second
  // link is app:7.
  for (const char* href : {"about:blank", "app:7"}) {
    uiRichView view;
    Add(view);
    ASSERT_EQ(view.AppendLink("LINKLINK", href), 1);
    platform::HtmlView* browser = view.GetView()->GetBrowser();
    std::string before = Page(view);
    Boxes().clear();
    browser->LButtonDown(12, 18);
    browser->LButtonUp(12, 18);
    ASSERT_EQ(Boxes().size(), 1u) << href;
    EXPECT_EQ(Boxes()[0].caption, "about");
    EXPECT_EQ(Boxes()[0].text, "blank");
    EXPECT_EQ(Page(view), before) << href;
    EXPECT_TRUE(browser->IsOpen());
    ASSERT_EQ(view.AppendBreak(), 1);
    EXPECT_EQ(Page(view), before + "<BR>") << href;
    // The view is a local of this round, so it is detached, not deleted, before it goes out of
    // scope and the next one is added.
    root_.RemoveChild(&view, false);
  }
}

TEST_F(RichViewTest, AMissingTemplateLeavesAnEmptyPageThatStillTakesLines) {
  // Deleted before the view is made, so there is no moment at which it could still read the file.
  std::remove(dir_.File("ChatView.html").c_str());
  uiRichView view;
  Add(view);
  EXPECT_EQ(view.GetTemplate(), "");
  EXPECT_EQ(view.AppendBreak(), 1);
  EXPECT_EQ(Page(view), "<BR>");
}

TEST_F(RichViewTest, LinksShowTheirAddressInsteadOfLeavingThePage) {
  uiRichView view;
  Add(view);
  ASSERT_EQ(view.AppendLink("LINKLINK", "http://example.test/a b"), 1);
  WebView* web = view.GetView();
  struct Case {
    const char* url;
    const char* caption;
    const char* text;
  };
  // The address is split at its first colon into caption and text, and the text ends at the first
  // space. Without a colon the whole address is the caption and the text is empty.
  const Case cases[] = {
      {"http://example.test/page", "http", "//example.test/page"},
      {"nocolon", "nocolon", ""},
      {"mailto:a@b c", "mailto", "a@b"},
  };
  for (const Case& c : cases) {
    Boxes().clear();
    // The call reports success although the address is only shown in a box.
    EXPECT_EQ(web->Navigate(c.url), S_OK) << c.url;
    ASSERT_EQ(Boxes().size(), 1u) << c.url;
    EXPECT_EQ(Boxes()[0].caption, c.caption);
    EXPECT_EQ(Boxes()[0].text, c.text);
  }
  // A click on the chat's link: the box, and the chat stays as it was.
  Boxes().clear();
  std::string before = Page(view);
  web->GetBrowser()->LButtonDown(12, 18);
  web->GetBrowser()->LButtonUp(12, 18);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, "http");
  EXPECT_EQ(Boxes()[0].text, "//example.test/a");
  EXPECT_EQ(Page(view), before);
  EXPECT_TRUE(web->GetBrowser()->IsOpen());
}

TEST_F(RichViewTest, TheBrowserStaysOverTheControl) {
  uiRichView view;
  Add(view);
  ASSERT_TRUE(view.SetSize(180, 90));
  RECT sized = BrowserRect(view);
  // The control is at (10, 20) and the browser sits one pixel inside it, so 180 x 90 gives 178 x
  // 88 at (11, 21).
  EXPECT_EQ(sized.left, 11);
  EXPECT_EQ(sized.top, 21);
  EXPECT_EQ(sized.right - sized.left, 178);
  EXPECT_EQ(sized.bottom - sized.top, 88);
  ASSERT_TRUE(view.MoveTo(30, 40));
  RECT moved = BrowserRect(view);
  EXPECT_EQ(moved.left, 31);
  EXPECT_EQ(moved.top, 41);
  EXPECT_EQ(moved.right - moved.left, 178);
  EXPECT_EQ(moved.bottom - moved.top, 68);  // 20 pixels shorter after a move
}

TEST_F(RichViewTest, ScrollsToTheEndAndBack) {
  uiRichView view;
  Add(view);
  for (int i = 0; i < 40; ++i) {
    view.AppendText("line", 0);
    view.AppendBreak();
  }
  EXPECT_EQ(view.ScrollToEnd(), 1);
  EXPECT_GT(view.GetView()->GetBrowser()->GetScroll().y, 100);
  EXPECT_EQ(view.ScrollToTop(), 1);
  EXPECT_EQ(view.GetView()->GetBrowser()->GetScroll().y, 0);
}

TEST_F(RichViewTest, LeavingTheParentReleasesTheView) {
  uiRichView view;
  Add(view);
  // The handle is taken now because the view can no longer be asked for it after the removal.
  HWND browser = view.GetView()->GetBrowser()->GetWindow();
  ASSERT_TRUE(platform::IsWindow(browser));
  root_.RemoveChild(&view, false);
  EXPECT_EQ(view.GetView(), nullptr);
  EXPECT_FALSE(platform::IsWindow(browser));
  EXPECT_EQ(view.AppendText("x", 0), 0);
  EXPECT_EQ(view.AppendBreak(), 0);
  EXPECT_EQ(view.ScrollToEnd(), 0);
  // Clear still reports 1 without a view, unlike the appends and the scroll, which report 0.
  EXPECT_EQ(view.Clear(), 1);
}

TEST_F(RichViewTest, DestroyedWhileAttachedItLeavesNoBrowserBehind) {
  // Made on the heap so that it can be destroyed while the root still has it as a child.
  auto* view = new uiRichView();
  Add(*view);
  HWND browser = view->GetView()->GetBrowser()->GetWindow();
  delete view;
  EXPECT_FALSE(platform::IsWindow(browser));
}

// The plain root supplies no window. Creating the control still succeeds; it is the view that
// stays null after the control is added, and appends then return 0.
TEST_F(RichViewTest, WithoutAWindowTheViewIsNotMade) {
  TestRoot windowless;
  uiRichView view;
  ASSERT_TRUE(CreateControl(&view, "chat", 200, 100));
  windowless.AddChild(&view, 0, 0);
  EXPECT_EQ(view.GetView(), nullptr);
  EXPECT_EQ(view.AppendText("x", 0), 0);
  windowless.RemoveAllChildren(false);
}

}  // namespace

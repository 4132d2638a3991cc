// Web views on the desktop's web engine: pages from a loopback HTTP server shown in a real
// window on a virtual X display, read back as the screen's pixels. Each case runs as a child of
// the test program on a display of its own (the engine starts once per process).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <png.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime.h"
#include "engine/web_view.h"
#include "platform/window/native_window.h"
#include "tests/engine/file_test_log.h"
#include "tests/engine/image_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/display_child.h"
#include "tools/loopback_http/loopback_http_server.h"
#include "tests/support/program_modules.h"
#include "tests/support/sanitizer_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The virtual display and the host window share this size, so the window covers the whole screen.
constexpr int kScreenWidth = 400;
constexpr int kScreenHeight = 300;
// Where the view lies in the host window (at the screen's origin).
constexpr int kViewX = 10;
// With the host at the origin, a point of the view becomes a screen point by adding these offsets:
// (20, 20) is read at (30, 40).
constexpr int kViewY = 20;
constexpr int kViewWidth = 240;
constexpr int kViewHeight = 120;

// Plain 24-bit RGB without alpha, as Near compares it.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Writes down what a view reports, as text in the order of arrival, so that a test can compare a
// whole run of steps at once. Progress is kept apart, since the number of reports would make that
// list hard to pin down.
struct Sink : WebViewSink {
  std::vector<std::string> events;
  std::vector<std::pair<int, int>> progress;
  // Set by a test to have the next navigations called off in OnBeforeNavigate.
  bool cancel = false;

  void OnBeforeNavigate(const char* url, std::uint32_t flags, const char* frame, const void* post,
                        std::uint32_t postLength, const char* headers, BOOL* cancelOut) override {
    events.push_back(std::string("before ") + url);
    // These hold for the navigations of every test here that uses the sink: no flags, no frame
    // name, no posted data and no extra headers.
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(post, nullptr);
    EXPECT_EQ(headers, nullptr);
    *cancelOut = cancel ? 1 : 0;
  }
  void OnProgressChange(int done, int max) override { progress.emplace_back(done, max); }
  void OnDownloadBegin() override { events.push_back("begin"); }
  void OnDownloadComplete() override { events.push_back("end"); }
  void OnDocumentComplete(const char* url) override { events.push_back(std::string("complete ") + url); }
  // Counts exact matches since the list was last cleared, so tests that load a page twice must add
  // up the earlier reports.
  int Count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
};

std::string SolidPng(std::uint32_t rgb) {
  image_fixtures::Bytes png = image_fixtures::MakePng(
      8, 8, {PNG_COLOR_TYPE_RGB}, [rgb](int, int) { return static_cast<ARGB>(0xFF000000u | rgb); });
  return std::string(png.begin(), png.end());
}

// Compares channel by channel and allows a difference of 24, because drawn colours may be slightly
// off. Against FF0000, E80A00 is near (23 and 10 apart), but E60000 is not (25 apart).
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
  }
  return true;
}

// The web engine's processes started by this one.
std::vector<pid_t> EngineProcesses(const char* prefix) {
  std::vector<pid_t> found;
  // A process's stat file starts with its number, its name in brackets, its state and its parent's
  // number. Entries of /proc that are not processes, and processes that end during the scan, fail
  // to read and are skipped. Only direct children of this process are kept.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state;
    pid_t parent = 0;
    if (!(stat >> pid >> comm >> state >> parent) || parent != getpid()) continue;
    // Linux cuts the name to 15 characters, which is why callers pass "WebKitWebProces" without
    // its end. The opening bracket ties the match to the start of the name.
    if (comm.rfind(std::string("(") + prefix, 0) == 0) found.push_back(static_cast<pid_t>(std::stol(pid)));
  }
  return found;
}

// A port on 127.0.0.1 that nothing listens on just now.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  // The port in addr is still 0, so the kernel picks a free one, and getsockname then reads which
  // it was.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  // From here on nothing holds the port; the caller should start its server on it soon.
  close(fd);
  return ntohs(addr.sin_port);
}

// Makes one connection and drops it at once. Polled with RunUntil, it tells when a server started
// in another process is ready.
bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return connected;
}

int CountEntries(const char* folder) {
  int n = 0;
  // For /proc/self/fd the iterator's own descriptor is counted too. It is there in both counts of
  // a comparison, so the difference is right.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// The name must include its colon. The number after it is read past the blanks, and a unit behind
// it is ignored: "VmRSS:   5120 kB" gives 5120. A missing field gives 0.
long StatusField(const char* name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(std::string(name).size()));
  }
  return 0;
}

// What the host window was told: WM_APP, WM_CONTEXTMENU and WM_PARENTNOTIFY, in order.
struct HostMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Shared by every window of the host class in this process, as the window procedure has no fixture
// to write to. It also holds WM_CHAR, which HostTyped reads. Tests clear it before the step they
// want to look at.
std::vector<HostMessage>& HostMessages() {
  static std::vector<HostMessage> messages;
  return messages;
}
LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A press takes the keyboard, as the framework window's does.
  if (message == WM_LBUTTONDOWN) SetFocus(hwnd);
  if (message == WM_APP || message == WM_CONTEXTMENU || message == WM_PARENTNOTIFY || message == WM_CHAR) {
    HostMessages().push_back({message, wParam, lParam});
  }
  // Noted messages still get their default handling; noting does not swallow them.
  return DefWindowProc(hwnd, message, wParam, lParam);
}
const char* HostClass() {
  // The static makes the registration happen on the first call only. If it fails, the name is
  // empty, and no window can be made from it.
  static const bool registered = [] {
    WNDCLASSEX wc{0, &HostProc, nullptr, "WebTestHost"};
    return RegisterClassEx(&wc);
  }();
  return registered ? "WebTestHost" : "";
}
// The characters the host window was given.
std::string HostTyped() {
  std::string typed;
  for (const HostMessage& m : HostMessages()) {
    if (m.message == WM_CHAR) typed += static_cast<char>(m.wParam);
  }
  return typed;
}
// The wParam is compared for WM_APP only. For other messages the kind alone decides, and callers
// pass 0.
bool HostGot(UINT message, WPARAM wParam) {
  for (const HostMessage& m : HostMessages()) {
    if (m.message == message && (message != WM_APP || m.wParam == wParam)) return true;
  }
  return false;
}

// Gives each case a page server, a host window over the whole screen and a sink. The cases carry
// DISABLED_ so that an ordinary run passes over them; WebViewEngine below starts them one by one
// in a child process with a display. Nothing moves unless messages are dispatched, so a case
// starts an action and then waits with RunUntil, RunFor or ShowsAt.
class WebViewOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    // The module comes from the program folder, as the program loads it.
    ASSERT_EQ(SetWorkPath((test_support::ProgramDir() + "/").c_str()), 1);
    host_ = CreateWindowEx(0, HostClass(), "host", WS_POPUP | WS_VISIBLE, 0, 0, kScreenWidth, kScreenHeight, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    server_.Set("/red.png", {"image/png", SolidPng(kRed)});
    server_.Set("/style.css", {"text/css", "#sheet { background: #00ff00; }"});
    // Two pages of one colour each.
    server_.Set("/a", {"text/html", "<body style=\"background:#f00\">a</body>"});
    server_.Set("/b", {"text/html", "<body style=\"background:#00f\">b</body>"});
  }
  void TearDown() override {
    // DestroyWebView answers 0 once the host has no view left. The views go before the host window
    // and before the sink, whose address they were given.
    while (DestroyWebView(host_) != 0) {
    }
    if (IsWindow(host_)) DestroyWindow(host_);
  }

  // The frame loop's way: messages dispatched, then a wait for the next one, until done holds.
  static bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = 15s) {
    const Clock::time_point end = Clock::now() + patience;
    while (!done()) {
      // The clock is looked at only after done has said no, so a condition that already holds
      // succeeds whatever the patience.
      if (Clock::now() > end) return false;
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      // Waits 20 ms at most, so that done is asked again even if no message comes, for example
      // when it looks at the server's request count.
      WaitForMessage(20);
    }
    return true;
  }
  // Keeps the loop going for a fixed time. Tests use it before they check that something did not
  // happen, to give it the chance to. The extra second keeps RunUntil from giving up before the
  // condition holds.
  static void RunFor(std::chrono::milliseconds time) {
    const Clock::time_point end = Clock::now() + time;
    RunUntil([&] { return Clock::now() > end; }, time + 1s);
  }

  // Whether the screen comes to show a colour near rgb at a point of the view (or, with
  // other, a colour that is not).
  static bool ShowsAt(int x, int y, std::uint32_t rgb, std::uint32_t* seen = nullptr, bool other = false) {
    std::uint32_t last = 0;
    bool shown = RunUntil(
        [&] {
          test_support::Screenshot shot;
          if (!test_support::TakeScreenshot(std::getenv("SH_DISPLAY"), &shot)) return false;
          last = shot.At(kViewX + x, kViewY + y);
          // With other set the comparison is turned round, and the wait ends at the first colour
          // that is not near rgb.
          return Near(last, rgb) != other;
        },
        10s);
    // Filled in on failure too, so that the message can name the colour last read.
    if (seen != nullptr) *seen = last;
    return shown;
  }

  // The view is not the test's to delete: it hangs on host_ and goes with DestroyWebView(host_).
  WebView* MakeView() {
    WebView* view = nullptr;
    EXPECT_EQ(CreateWebView(host_, &sink_, &view), 1);
    if (view != nullptr) view->Move(kViewX, kViewY, kViewWidth, kViewHeight);
    return view;
  }
  // A finished load reports "complete" twice, with "end" between the two, so two reports mean that
  // the load is over. The count runs on: a second visit to the same address needs 4, a third 6.
  bool Completed(const std::string& url, int times = 2) { return sink_.Count("complete " + url) >= times; }
  // A view showing the server's page at path; null (with a failure) when it does not come.
  WebView* MakeViewShowing(const std::string& path) {
    WebView* view = MakeView();
    const std::string url = server_.Url(path);
    if (view == nullptr || view->Navigate(url.c_str()) != S_OK || !RunUntil([&] { return Completed(url); })) {
      ADD_FAILURE() << "the page " << url << " did not come: " << ::testing::PrintToString(sink_.events);
      return nullptr;
    }
    return view;
  }

  loopback_http::LoopbackHttpServer server_;
  HWND host_ = nullptr;
  Sink sink_;
};

// ---- run on a display by the tests at the end ----

TEST_F(WebViewOnDisplay, DISABLED_ShowsThePicturesStyleSheetsAndScriptsColours) {
  // Three squares of 40 pixels at left 0, 60 and 120, each coloured by a different means: a
  // picture from the server, a linked style sheet and a script. The points checked further down, x
  // 20, 80 and 140, are their centres, and x 200 lies on bare page.
  server_.Set("/page", {"text/html",
                        "<html><head><link rel=\"stylesheet\" href=\"/style.css\"></head>"
                        "<body style=\"margin:0;background:#fff\">"
                        "<img src=\"/red.png\" style=\"position:absolute;left:0;top:0;width:40px;height:40px\">"
                        "<div id=\"sheet\" style=\"position:absolute;left:60px;top:0;width:40px;height:40px\"></div>"
                        "<div id=\"js\" style=\"position:absolute;left:120px;top:0;width:40px;height:40px\"></div>"
                        "<script>document.getElementById('js').style.background = '#0000ff';</script>"
                        "</body></html>"});
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  const std::string url = server_.Url("/page");
  ASSERT_EQ(view->Navigate(url.c_str()), S_OK);
  // With the web engine at work the view has a web page and no browser object. Without the module
  // it is the other way round.
  ASSERT_NE(view->GetWebPage(), nullptr);
  EXPECT_EQ(view->GetBrowser(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return Completed(url); })) << ::testing::PrintToString(sink_.events);
  std::uint32_t seen = 0;
  EXPECT_TRUE(ShowsAt(20, 20, kRed, &seen)) << std::hex << seen << " the picture";
  EXPECT_TRUE(ShowsAt(80, 20, kGreen, &seen)) << std::hex << seen << " the style sheet";
  EXPECT_TRUE(ShowsAt(140, 20, kBlue, &seen)) << std::hex << seen << " the script";
  EXPECT_TRUE(ShowsAt(200, 60, kWhite, &seen)) << std::hex << seen << " the page";
  // Outside the view the host window shows through.
  test_support::Screenshot shot;
  // The point is at x 255, five pixels right of the view's edge at 250.
  ASSERT_TRUE(test_support::TakeScreenshot(std::getenv("SH_DISPLAY"), &shot));
  EXPECT_FALSE(Near(shot.At(kViewX + kViewWidth + 5, kViewY + 20), kWhite));
}

TEST_F(WebViewOnDisplay, DISABLED_TellsTheSinkEachStepInOrder) {
  server_.Set("/page", {"text/html", "<body>page</body>"});
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  const std::string url = server_.Url("/page");
  ASSERT_EQ(view->Navigate(url.c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return Completed(url); })) << ::testing::PrintToString(sink_.events);
  // The whole list is compared, so an extra or missing report fails as well as a wrong order. The
  // first "complete" comes before "end" and the second after it.
  EXPECT_EQ(sink_.events,
            (std::vector<std::string>{"before " + url, "begin", "complete " + url, "end", "complete " + url}));
  ASSERT_FALSE(sink_.progress.empty());
  // Earlier reports may vary, but the last one has to say that everything is done.
  EXPECT_EQ(sink_.progress.back(), std::make_pair(10000, 10000));
  EXPECT_EQ(view->GetWebPage()->GetUrl(), url);
}

TEST_F(WebViewOnDisplay, DISABLED_CancelKeepsThePageAndTheServerSeesNoRequest) {
  WebView* view = MakeViewShowing("/a");
  ASSERT_NE(view, nullptr);
  const std::string a = server_.Url("/a");
  const std::string b = server_.Url("/b");
  ASSERT_TRUE(ShowsAt(100, 60, kRed));

  sink_.events.clear();
  sink_.cancel = true;
  // Calling it off does not show in the result: Navigate still answers S_OK, and the only report
  // is "before".
  EXPECT_EQ(view->Navigate(b.c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return sink_.Count("before " + b) == 1; }));
  // Time for a request or further reports to arrive if the cancelling did not hold.
  RunFor(300ms);
  EXPECT_EQ(sink_.events, std::vector<std::string>{"before " + b});
  EXPECT_EQ(server_.Requests("/b"), 0);
  EXPECT_EQ(view->GetWebPage()->GetUrl(), a);
  EXPECT_TRUE(ShowsAt(100, 60, kRed));
}

TEST_F(WebViewOnDisplay, DISABLED_LinksToWindowsOfTheirOwnOpenNothingInsideAndAppLinksPostTheirNumber) {
  // The desktop's opener is a script here that notes what it was asked to open.
  test_support::TempDir bin;
  bin.Write("xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + bin.File("opened") + "\"\n");
  ASSERT_EQ(chmod(bin.File("xdg-open").c_str(), 0755), 0);
  // The script's folder goes in front, so that it is found before a real xdg-open. The case has a
  // process of its own, so the change reaches no other test.
  setenv("PATH", (bin.path() + ":" + std::getenv("PATH")).c_str(), 1);
  server_.Set("/page", {"text/html",
                        "<body style=\"margin:0;background:#fff\">"
                        "<script>window.open('/popup');</script>"
                        "<a href=\"/other\" target=\"_blank\" style=\"position:absolute;left:0;top:0;width:100px;"
                        "height:50px;background:#f00\">x</a>"
                        "<a href=\"app:12\" style=\"position:absolute;left:120px;top:0;width:100px;height:50px;"
                        "background:#00f\">y</a></body>"});
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  const std::string page = server_.Url("/page");
  ASSERT_EQ(view->Navigate(page.c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return Completed(page); }));
  ASSERT_TRUE(ShowsAt(50, 25, kRed));
  const std::string display = std::getenv("SH_DISPLAY");
  sink_.events.clear();
  HostMessages().clear();

  // Screen point (60, 45), which is (50, 25) in the view and inside the red link.
  test_support::Xdotool(display, {"mousemove", std::to_string(kViewX + 50), std::to_string(kViewY + 25)});
  test_support::Xdotool(display, {"click", "1"});
  ASSERT_TRUE(RunUntil([&] { return bin.Exists("opened"); }));
  // Only the window the user asked for: the page's own script opened none.
  EXPECT_EQ(bin.Read("opened"), server_.Url("/other") + "\n");
  // window.open ran while the page loaded, without a click, and must not even have led to a
  // request.
  EXPECT_EQ(server_.Requests("/popup"), 0);
  RunFor(300ms);
  EXPECT_EQ(server_.Requests("/other"), 0);
  EXPECT_TRUE(sink_.events.empty()) << ::testing::PrintToString(sink_.events);
  EXPECT_EQ(view->GetWebPage()->GetUrl(), page);
  // The press told the windows above the page, as a press in any child window does.
  ASSERT_TRUE(HostGot(WM_PARENTNOTIFY, 0));
  // WM_PARENTNOTIFY carries the kind of press in the low word of wParam and the position in
  // lParam, here counted from the host window's corner and not the view's.
  EXPECT_EQ(LOWORD(HostMessages().front().wParam), WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(HostMessages().front().lParam), kViewX + 50);
  EXPECT_EQ(GET_Y_LPARAM(HostMessages().front().lParam), kViewY + 25);

  // A right click shows no menu of the page's: the host is asked, at the screen position.
  test_support::Xdotool(display, {"click", "3"});
  ASSERT_TRUE(RunUntil([&] { return HostGot(WM_CONTEXTMENU, 0); }));

  // (170, 25) in the view lies inside the blue link, which spans x 120 to 220.
  test_support::Xdotool(display, {"mousemove", std::to_string(kViewX + 170), std::to_string(kViewY + 25)});
  test_support::Xdotool(display, {"click", "1"});
  // The number after "app:" arrives as the wParam of WM_APP, so app:12 posts 12. The view itself
  // then goes to an empty page, which is why the red link's place turns white.
  ASSERT_TRUE(RunUntil([&] { return HostGot(WM_APP, 12) && Completed("about:blank"); }))
      << ::testing::PrintToString(sink_.events);
  EXPECT_EQ(sink_.events.front(), "before about:blank");
  EXPECT_TRUE(ShowsAt(50, 25, kWhite));
}

TEST_F(WebViewOnDisplay, DISABLED_RefusedAddressesNeverReachTheEngine) {
  // The last field is the address the server redirects to.
  server_.Set("/moved", {"text/html", "", 0, "ftp://127.0.0.1/x"});
  server_.Set("/jump", {"text/html", "<body style=\"background:#00f\"><script>location = 'file:///etc/passwd';"
                                     "</script></body>"});
  WebView* view = MakeViewShowing("/a");
  ASSERT_NE(view, nullptr);
  const std::string a = server_.Url("/a");
  sink_.events.clear();
  // Not only schemes other than http are refused: the address with a blank in its host name is
  // too.
  for (const char* url : {"file:///etc/passwd", "data:text/html,<p>x</p>", "javascript:alert(1)",
                          "ftp://127.0.0.1/", "http://exa mple.com/", "about:config", "view-source:http://x/"}) {
    EXPECT_EQ(view->Navigate(url), INET_E_UNKNOWN_PROTOCOL) << url;
  }
  RunFor(200ms);
  // The refusal comes before the sink is asked, so there is not even a "before".
  EXPECT_TRUE(sink_.events.empty()) << ::testing::PrintToString(sink_.events);
  EXPECT_EQ(view->GetWebPage()->GetUrl(), a);

  // A server's redirection there is refused: the page stays.
  const std::string moved = server_.Url("/moved");
  ASSERT_EQ(view->Navigate(moved.c_str()), S_OK);
  // Unlike an address refused by Navigate, this load did begin. It therefore reports "end", but no
  // "complete" for the address.
  ASSERT_TRUE(RunUntil([&] { return sink_.Count("end") == 1; })) << ::testing::PrintToString(sink_.events);
  EXPECT_EQ(sink_.Count("complete " + moved), 0);
  EXPECT_EQ(view->GetWebPage()->GetUrl(), a);
  std::uint32_t seen = 0;
  EXPECT_TRUE(ShowsAt(100, 60, kRed, &seen)) << std::hex << seen;

  // So is a page's own script sending it there.
  const std::string jump = server_.Url("/jump");
  ASSERT_EQ(view->Navigate(jump.c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return Completed(jump); }));
  // The script's jump may be tried after the page itself has been reported complete, so it gets
  // some more time.
  RunFor(300ms);
  EXPECT_EQ(view->GetWebPage()->GetUrl(), jump);
  EXPECT_TRUE(ShowsAt(100, 60, kBlue));
}

TEST_F(WebViewOnDisplay, DISABLED_DestroyWhileAPageLoadsAndMakeAnother) {
  // The -1 makes a page whose answer never ends, so the load is certainly still running when the
  // view is destroyed.
  server_.Set("/slow", {"text/html", "<p>never</p>", -1});
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Navigate(server_.Url("/slow").c_str()), S_OK);
  // Without this wait the view could be gone before the engine had asked for anything.
  ASSERT_TRUE(RunUntil([&] { return server_.Requests("/slow") == 1; }));
  EXPECT_EQ(DestroyWebView(host_), 1);
  // Lets whatever is still under way for the destroyed view run out before the list is cleared, so
  // that it can't mix with the new view's reports.
  RunFor(200ms);
  sink_.events.clear();

  view = MakeView();
  ASSERT_NE(view, nullptr);
  const std::string a = server_.Url("/a");
  ASSERT_EQ(view->Navigate(a.c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return Completed(a); })) << ::testing::PrintToString(sink_.events);
  EXPECT_TRUE(ShowsAt(100, 60, kRed));
}

TEST_F(WebViewOnDisplay, DISABLED_AHundredViewsComeAndGoLeavingNothingBehind) {
  server_.Set("/a", {"text/html", "<body style=\"background:#f00\"><img src=\"/red.png\">a</body>"});
  const std::string a = server_.Url("/a");
  long fds = 0, threads = 0;
  // Read only when the address sanitizer is off; otherwise the compiler would warn about it.
  [[maybe_unused]] long resident = 0;
  for (int cycle = 1; cycle <= 100; ++cycle) {
    WebView* view = MakeView();
    ASSERT_NE(view, nullptr);
    // The sink lives through all cycles, so the target grows by two a round: 2 after the first, 4
    // after the second.
    const int before = sink_.Count("complete " + a);
    ASSERT_EQ(view->Navigate(a.c_str()), S_OK);
    ASSERT_TRUE(RunUntil([&] { return sink_.Count("complete " + a) == before + 2; })) << cycle;
    ASSERT_EQ(DestroyWebView(host_), 1);
    RunFor(20ms);
    // The first views warm the engine up (it opens what it watches memory with once, after a
    // while); from then on nothing may grow.
    if (cycle == 50) {
      fds = CountEntries("/proc/self/fd");
      threads = StatusField("Threads:");
      resident = StatusField("VmRSS:");
    }
  }
  // A web process ends some time after its view, so its going is waited for and not expected at
  // once.
  EXPECT_TRUE(RunUntil([] { return EngineProcesses("WebKitWebProces").empty(); }, 10s))
      << EngineProcesses("WebKitWebProces").size() << " web processes left";
  RunFor(500ms);
  // Fifty views follow the first reading, so one descriptor or thread lost per view would show as
  // 50 against the 2 allowed. The memory limit further down is 16 MiB, about 327 KiB a view.
  EXPECT_LE(CountEntries("/proc/self/fd"), fds + 2);
  EXPECT_LE(StatusField("Threads:"), threads + 2);
#ifndef __SANITIZE_ADDRESS__
  // (Under the address sanitizer freed memory waits in its quarantine: the figure says nothing.)
  EXPECT_LE(StatusField("VmRSS:"), resident + 16 * 1024) << "KiB";
#endif
}

TEST_F(WebViewOnDisplay, DISABLED_APageThatNeverFinishesCanBeStopped) {
  server_.Set("/endless", {"text/html", "<body style=\"background:#00f\"><img src=\"/never\"></body>"});
  server_.Set("/never", {"image/png", "", -1});
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  const std::string url = server_.Url("/endless");
  ASSERT_EQ(view->Navigate(url.c_str()), S_OK);
  // One "complete" is all that can come here: the document is there, but its picture is not, and
  // the second report waits for the end of the load.
  ASSERT_TRUE(RunUntil([&] { return Completed(url, 1) && server_.Requests("/never") == 1; }));
  EXPECT_TRUE(ShowsAt(100, 60, kBlue));
  EXPECT_EQ(sink_.Count("end"), 0);
  // Stopping counts as an end of the load, so the sink gets the "end" that the missing picture
  // held back.
  view->Stop();
  ASSERT_TRUE(RunUntil([&] { return sink_.Count("end") == 1; }));
}

TEST_F(WebViewOnDisplay, DISABLED_APageWhoseScriptLoopsForeverDoesNotSlowTheFrameLoop) {
  server_.Set("/busy", {"text/html", "<body style=\"background:#00f\"><script>for (;;) {}</script></body>"});
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Navigate(server_.Url("/busy").c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return server_.Requests("/busy") == 1; }));
  RunFor(200ms);
  // Thirty frames a second for two seconds, each waiting as the frame loop waits.
  constexpr auto kFrame = std::chrono::microseconds(33333);
  // The longest delay of any frame behind its due time.
  Clock::duration latest{};
  Clock::time_point due = Clock::now() + kFrame;
  for (int frame = 0; frame < 60; ++frame) {
    while (Clock::now() < due) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
      // The time left is cut to whole milliseconds. Under one millisecond the loop turns without
      // waiting, because a wait could overshoot the due time.
      if (left > 0) WaitForMessage(static_cast<std::uint32_t>(left));
    }
    latest = std::max(latest, Clock::now() - due);
    // The next due time follows from the plan and not from the clock, so a late frame does not
    // push the later ones back and hide the delay.
    due += kFrame;
  }
  EXPECT_LT(latest, 30ms) << "a frame came late";
  // Its web process, busy for ever, ends with it.
  EXPECT_EQ(DestroyWebView(host_), 1);
  // The script never returns, so the process can't be counted on to leave by itself; two seconds
  // are allowed for its end.
  EXPECT_TRUE(RunUntil([] { return EngineProcesses("WebKitWebProces").empty(); }, 2s));
}

TEST_F(WebViewOnDisplay, DISABLED_ACrashedWebProcessLeavesABlankViewAndTheNextNavigationStartsANewOne) {
  file_test::LogCapture log;
  WebView* view = MakeViewShowing("/a");
  ASSERT_NE(view, nullptr);
  const std::string a = server_.Url("/a");
  ASSERT_TRUE(ShowsAt(100, 60, kRed));
  std::vector<pid_t> first = EngineProcesses("WebKitWebProces");
  // One view has one web process, so there is no doubt which one to kill.
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(kill(first[0], SIGKILL), 0);
  ASSERT_TRUE(RunUntil([&] { return log.Has("Web page process ended"); }));
  std::uint32_t seen = 0;
  // The last argument asks for a colour other than red: the dead page's picture must go, whatever
  // takes its place.
  EXPECT_TRUE(ShowsAt(100, 60, kRed, &seen, true)) << std::hex << seen << ": the page is still shown";

  const std::string b = server_.Url("/b");
  ASSERT_EQ(view->Navigate(b.c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return Completed(b); }));
  EXPECT_TRUE(ShowsAt(100, 60, kBlue));
  std::vector<pid_t> second = EngineProcesses("WebKitWebProces");
  ASSERT_EQ(second.size(), 1u);
  // A different process number shows that a new process was started for the second page.
  EXPECT_NE(second[0], first[0]);
}

TEST_F(WebViewOnDisplay, DISABLED_WritesLoadsClearsAndScrollsTheEnginesPage) {
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Navigate(server_.Url("/a").c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return Completed(server_.Url("/a")); }));

  ASSERT_EQ(view->LoadHTML("<body style=\"margin:0;background:#f00\">loaded</body>"), 1);
  // A page given as text has no address of its own and is reported as about:blank.
  ASSERT_TRUE(RunUntil([&] { return Completed("about:blank"); })) << ::testing::PrintToString(sink_.events);
  EXPECT_TRUE(ShowsAt(100, 60, kRed));

  // Fragments append to the document left open; the size follows them.
  ASSERT_EQ(view->WriteHTML("<body style=\"margin:0;background:#00f\">", 0), 1);
  // A last argument of 0 leaves the document open for more text. The later call with 1 closes it,
  // which IsOpen shows.
  ASSERT_EQ(view->WriteHTML("<div style=\"height:1000px\"></div>", 0), 1);
  ASSERT_EQ(view->WriteHTML("<div style=\"height:40px;background:#0f0\"></div>", 0), 1);
  EXPECT_TRUE(view->GetWebPage()->IsOpen());
  EXPECT_TRUE(ShowsAt(100, 60, kBlue));
  int w = 0, h = 0;
  // The two blocks are 1000 and 40 pixels high, so the document reaches 1040 once both are laid
  // out. The size follows the writing with a delay and is therefore polled.
  ASSERT_TRUE(RunUntil([&] { return view->GetDocSize(&w, &h) == 1 && h >= 1040; })) << w << "x" << h;
  // A position of -1 means the end of the document. There the green block fills the last 40 of the
  // view's 120 pixels, and the point checked, y 110, lies in it. At the top the same point is
  // blue.
  EXPECT_EQ(view->ScrollTo(0, -1), 1);
  std::uint32_t seen = 0;
  EXPECT_TRUE(ShowsAt(100, kViewHeight - 10, kGreen, &seen)) << std::hex << seen;
  EXPECT_EQ(view->ScrollTo(0, 0), 1);
  EXPECT_TRUE(ShowsAt(100, kViewHeight - 10, kBlue));

  EXPECT_EQ(view->Clear(), 1);
  EXPECT_TRUE(ShowsAt(100, 60, kWhite));
  ASSERT_EQ(view->WriteHTML("<body style=\"background:#f00\">", 1), 1);
  EXPECT_FALSE(view->GetWebPage()->IsOpen());
  EXPECT_TRUE(ShowsAt(100, 60, kRed));
}

TEST_F(WebViewOnDisplay, DISABLED_StepsThroughItsHistory) {
  WebView* view = MakeViewShowing("/a");
  ASSERT_NE(view, nullptr);
  const std::string a = server_.Url("/a");
  const std::string b = server_.Url("/b");
  ASSERT_EQ(view->Navigate(b.c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return Completed(b); }));
  view->GoBack();
  // Each visit adds two reports: /a stands at 2 after the first load, 4 after going back, 6 after
  // going home and 8 after the refresh.
  ASSERT_TRUE(RunUntil([&] { return Completed(a, 4); })) << ::testing::PrintToString(sink_.events);
  EXPECT_TRUE(ShowsAt(100, 60, kRed));
  view->GoForward();
  ASSERT_TRUE(RunUntil([&] { return Completed(b, 4); }));
  EXPECT_TRUE(ShowsAt(100, 60, kBlue));
  // Home is /a here, the first page this view was sent to.
  view->GoHome();
  ASSERT_TRUE(RunUntil([&] { return Completed(a, 6); }));
  EXPECT_TRUE(ShowsAt(100, 60, kRed));
  // Taken right before the refresh, because the steps through the history may or may not have
  // asked the server again. The refresh has to, exactly once.
  const int requests = server_.Requests("/a");
  view->Refresh();
  ASSERT_TRUE(RunUntil([&] { return Completed(a, 8); }));
  EXPECT_EQ(server_.Requests("/a"), requests + 1);
}

TEST_F(WebViewOnDisplay, DISABLED_SilentPagesShowNoDialogsAndOfflineViewsGoNowhere) {
  // confirm holds the script until it is answered. The page is black before the call and green
  // only after it, so green shows that the question did not wait for anyone.
  server_.Set("/ask", {"text/html", "<body style=\"background:#000\"><script>confirm('go on?');"
                                    "document.body.style.background = '#0f0';</script></body>"});
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  const std::string ask = server_.Url("/ask");
  // No script errors and no scroll bars, as the advertisement page asks.
  ASSERT_EQ(WebViewNavigate(host_, ask.c_str(), 0, 0), 1);
  ASSERT_TRUE(RunUntil([&] { return Completed(ask); }));
  EXPECT_TRUE(ShowsAt(100, 60, kGreen)) << "the question was answered at once";

  EXPECT_EQ(view->SetOption(WEBOPT_OFFLINE, 1), 1);
  // An offline view refuses an ordinary address with the same result as a forbidden one.
  EXPECT_EQ(view->Navigate(server_.Url("/b").c_str()), INET_E_UNKNOWN_PROTOCOL);
  RunFor(200ms);
  EXPECT_EQ(server_.Requests("/b"), 0);
}

TEST_F(WebViewOnDisplay, DISABLED_WithoutScrollBarsThePageShowsNone) {
  // Scroll bars that stay on the screen, not only while the pointer moves over them.
  setenv("GTK_OVERLAY_SCROLLING", "0", 1);
  // 2000 pixels in a view of 120 are sure to need a scroll bar.
  server_.Set("/tall", {"text/html", "<body style=\"margin:0;background:#f00\"><div style=\"height:2000px\"></div>"
                                     "</body>"});
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  const std::string tall = server_.Url("/tall");
  ASSERT_EQ(WebViewNavigate(host_, tall.c_str(), 1, 1), 1);
  ASSERT_TRUE(RunUntil([&] { return Completed(tall); }));
  std::uint32_t seen = 0;
  // The third argument of WebViewNavigate asks for scroll bars. Four pixels from the right edge
  // the bar covers the red page, so a colour other than red is waited for; the text printed on
  // failure names what went wrong.
  EXPECT_TRUE(ShowsAt(kViewWidth - 4, 60, kRed, &seen, true)) << std::hex << seen << ": no scroll bar";
  ASSERT_EQ(WebViewNavigate(host_, tall.c_str(), 0, 1), 1);
  // The same address is loaded a second time, hence four reports.
  ASSERT_TRUE(RunUntil([&] { return Completed(tall, 4); }));
  EXPECT_TRUE(ShowsAt(kViewWidth - 4, 60, kRed, &seen)) << std::hex << seen << ": a scroll bar";
}

TEST_F(WebViewOnDisplay, DISABLED_WithoutTheModuleTheViewStaysBlankWithOneLogLine) {
  file_test::LogCapture log;
  test_support::TempDir empty;
  // The module is looked for in the work folder, and this one is empty.
  ASSERT_EQ(SetWorkPath(empty.path().c_str()), 1);
  WebView* view = MakeView();
  ASSERT_NE(view, nullptr);
  for (const char* path : {"/a", "/b"}) {
    EXPECT_EQ(view->Navigate(server_.Url(path).c_str()), INET_E_UNKNOWN_PROTOCOL) << path;
  }
  // The opposite of a view with the engine: no web page, but a browser object.
  EXPECT_EQ(view->GetWebPage(), nullptr);
  EXPECT_NE(view->GetBrowser(), nullptr);
  EXPECT_EQ(server_.Requests(), 0);
  const std::string text = log.Text();
  const std::size_t first = text.find("Can't load web engine");
  EXPECT_NE(first, std::string::npos) << text;
  // Two navigations were tried, and the search behind the first line must find no second one.
  EXPECT_EQ(text.find("Can't load web engine", first + 1), std::string::npos) << text;
}

TEST_F(WebViewOnDisplay, DISABLED_DownloadsAndBadCertificatesAreRefused) {
  file_test::LogCapture log;
  // A content type the engine can't show as a page, which makes it a download.
  server_.Set("/file", {"application/octet-stream", std::string(4096, 'x')});
  WebView* view = MakeViewShowing("/a");
  ASSERT_NE(view, nullptr);
  const std::string a = server_.Url("/a");
  ASSERT_EQ(view->Navigate(server_.Url("/file").c_str()), S_OK);
  ASSERT_TRUE(RunUntil([&] { return log.Has("Web page download refused"); }));
  EXPECT_EQ(view->GetWebPage()->GetUrl(), a);
  EXPECT_TRUE(ShowsAt(100, 60, kRed));

  // A server whose certificate no authority signed.
  test_support::TempDir tls;
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                         tls.File("key") + " -out " + tls.File("cert") + " 2>/dev/null")
                            .c_str()),
            0);
  const int port = FreePort();
  test_support::ChildOptions options;
  options.timeoutMs = 60000;
  std::atomic<bool> done{false};
  // The child is ended once done turns true. The flag is declared before the thread and outlives
  // it, since both lambdas hold a reference.
  options.terminateWhen = [&] { return done.load(); };
  // The server runs until it is told to end, so it gets a thread of its own while this one keeps
  // dispatching messages.
  std::thread server([&] {
    test_support::RunChild({"/usr/bin/openssl", "s_server", "-quiet", "-www", "-accept", "127.0.0.1:" +
                            std::to_string(port), "-cert", tls.File("cert"), "-key", tls.File("key")},
                           options);
  });
  const std::string secure = "https://127.0.0.1:" + std::to_string(port) + "/";
  // The server needs a moment to listen; going there too early would fail for want of a connection
  // and not for the certificate.
  ASSERT_TRUE(RunUntil([&] { return Accepts(port); }));
  ASSERT_EQ(view->Navigate(secure.c_str()), S_OK);
  EXPECT_TRUE(RunUntil([&] { return log.Has("certificate is not valid"); }));
  // The load of /a has already given one "end".
  EXPECT_TRUE(RunUntil([&] { return sink_.Count("end") >= 2; }));
  EXPECT_EQ(sink_.Count("complete " + secure), 0);
  EXPECT_TRUE(ShowsAt(100, 60, kRed));
  // Must come before the join, which would otherwise wait until the child's 60 seconds run out.
  done = true;
  server.join();
}

TEST_F(WebViewOnDisplay, DISABLED_APageClickedIntoHasTheKeysUntilAPressElsewhereOrAnotherWindowTakesThem) {
  // The field sends its value at each change; the page's window tells when it gets and loses
  // the focus, counted.
  server_.Set("/form", {"text/html",
                        "<body style=\"margin:0;background:#fff\">"
                        "<input style=\"position:absolute;left:10px;top:10px;width:200px;height:30px\" "
                        "oninput=\"fetch('/typed?v=' + encodeURIComponent(this.value))\">"
                        "<script>let n = 0;"
                        "addEventListener('focus', () => fetch('/focus?' + ++n));"
                        "addEventListener('blur', () => fetch('/blur?' + ++n));</script></body>"});
  WebView* view = MakeViewShowing("/form");
  ASSERT_NE(view, nullptr);
  HWND page = view->GetWebPage()->GetWindow();
  const std::string display = std::getenv("SH_DISPLAY");
  // SDL takes the pointer's place from its moves, and a jump out of the page shows it none: the
  // last pixel of the way is a move of its own.
  auto pointTo = [&](int x, int y) {
    // Stops one pixel short and then steps by (1, 1): for the field at (70, 45) the pointer jumps
    // to (69, 44) and moves from there.
    test_support::Xdotool(display, {"mousemove", std::to_string(x - 1), std::to_string(y - 1)});
    RunFor(100ms);
    test_support::Xdotool(display, {"mousemove_relative", "1", "1"});
    RunFor(100ms);
  };
  auto click = [&] { test_support::Xdotool(display, {"click", "1"}); };
  auto type = [&](const char* text) { test_support::Xdotool(display, {"type", "--delay", "30", text}); };
  const POINT field{kViewX + 60, kViewY + 25};
  const POINT beside{kViewX + kViewWidth + 40, kViewY + 150};  // the host window, outside the view

  // Clicked into, the page has the keys wherever the pointer is; the host gets none of them.
  pointTo(field.x, field.y);
  click();
  // Both listeners count with the same n, so the numbers fix the order too: focus 1, blur 2, focus
  // 3, blur 4. An extra change of focus would shift them, and the wait would fail.
  ASSERT_TRUE(RunUntil([&] { return GetFocus() == page && server_.Requests("/focus?1") == 1; }));
  pointTo(beside.x, beside.y);
  HostMessages().clear();
  type("abc");
  // The field sends its whole value at each change, so "abc" means that all three keys arrived in
  // order.
  EXPECT_TRUE(RunUntil([&] { return server_.Requests("/typed?v=abc") == 1; }));
  RunFor(300ms);
  EXPECT_EQ(HostTyped(), "");

  // A press on the host window takes them back, even for keys typed over the page.
  click();
  ASSERT_TRUE(RunUntil([&] { return GetFocus() == host_ && server_.Requests("/blur?2") == 1; }));
  // Taken after the page has lost the focus. A key that still reached the field would send a
  // request and raise the count.
  const int requests = server_.Requests();
  type("xy");
  ASSERT_TRUE(RunUntil([&] { return HostTyped() == "xy"; })) << HostTyped();
  pointTo(field.x, field.y);
  type("z");
  EXPECT_TRUE(RunUntil([&] { return HostTyped() == "xyz"; })) << HostTyped();
  RunFor(300ms);
  EXPECT_EQ(server_.Requests(), requests);

  // Clicked into again, then another window takes the focus (as a window manager gives it):
  // the page loses it too, and keys go to the host once its window has the focus again.
  HWND other = CreateWindowEx(0, HostClass(), "other", WS_POPUP | WS_VISIBLE, 300, 250, 80, 40, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  // The pointer is still over the field from the last pointTo, so this click goes into the page.
  click();
  ASSERT_TRUE(RunUntil([&] { return GetFocus() == page && server_.Requests("/focus?3") == 1; }));
  // xdotool works with the X server's window numbers, which have to be taken from the native
  // window.
  NativeWindow native;
  ASSERT_TRUE(GetNativeWindow(other, &native));
  test_support::Xdotool(display, {"windowfocus", "--sync", std::to_string(native.window)});
  EXPECT_TRUE(RunUntil([&] { return server_.Requests("/blur?4") == 1; }));
  ASSERT_TRUE(GetNativeWindow(host_, &native));
  test_support::Xdotool(display, {"windowfocus", "--sync", std::to_string(native.window)});
  ASSERT_TRUE(RunUntil([&] { return GetFocus() == host_; }));
  HostMessages().clear();
  type("w");
  EXPECT_TRUE(RunUntil([&] { return HostTyped() == "w"; })) << HostTyped();
  // The field still holds "abc", so a w that went to the page would have been sent as "abcw".
  EXPECT_EQ(server_.Requests("/typed?v=abcw"), 0);
  // TearDown removes only the host window, so this one is destroyed here.
  DestroyWindow(other);
}
}  // namespace

// ---- the cases above, each on a virtual display ----

class WebViewEngine : public ::testing::TestWithParam<const char*> {};

TEST_P(WebViewEngine, OnAVirtualDisplay) {
  // The parameter is the case's name without DISABLED_, and the two together must match a test of
  // the fixture exactly. A new case therefore needs its name in the list below as well, or it is
  // not run.
  test_support::ExpectPassOnVirtualDisplay(std::string("WebViewOnDisplay.DISABLED_") + GetParam(), kScreenWidth,
                                           kScreenHeight, {test_support::kWebEngineSanitizers});
}

// The names also serve as the names of the parameterised tests, so they can hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebViewEngine,
    ::testing::Values("ShowsThePicturesStyleSheetsAndScriptsColours", "TellsTheSinkEachStepInOrder",
                      "CancelKeepsThePageAndTheServerSeesNoRequest",
                      "LinksToWindowsOfTheirOwnOpenNothingInsideAndAppLinksPostTheirNumber",
                      "RefusedAddressesNeverReachTheEngine", "DestroyWhileAPageLoadsAndMakeAnother",
                      "AHundredViewsComeAndGoLeavingNothingBehind", "APageThatNeverFinishesCanBeStopped",
                      "APageWhoseScriptLoopsForeverDoesNotSlowTheFrameLoop",
                      "ACrashedWebProcessLeavesABlankViewAndTheNextNavigationStartsANewOne",
                      "WritesLoadsClearsAndScrollsTheEnginesPage", "StepsThroughItsHistory",
                      "SilentPagesShowNoDialogsAndOfflineViewsGoNowhere", "WithoutScrollBarsThePageShowsNone",
                      "WithoutTheModuleTheViewStaysBlankWithOneLogLine",
                      "DownloadsAndBadCertificatesAreRefused",
                      "APageClickedIntoHasTheKeysUntilAPressElsewhereOrAnotherWindowTakesThem"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

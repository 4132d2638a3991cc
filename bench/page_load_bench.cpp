// A page near the fetch cap (2 MiB) loaded into a web view from a local server while a 30 fps
// loop pumps messages and paints the view, against parsing and laying out the same page on
// the loop's thread, which is what a view that parses on its own thread stalls for. Reported:
// the longest time a frame came late, over the frame time ("late_frames", at most 1) and over
// the parse on the loop's thread ("stall_ratio").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/html/html_page.h"
#include "platform/html/html_source.h"
#include "platform/html/html_view.h"
#include "platform/window/window.h"
#include "tests/support/local_http_server.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;
constexpr double kFrameMs = 1000.0 / 30.0;
constexpr std::size_t kPageBytes = 2 * 1024 * 1024 - 4096;

std::string BigPage() {
  std::string page = "<html><body>";
  for (int i = 0; page.size() < kPageBytes - 200; ++i) {
    page += "<p>Paragraph " + std::to_string(i) + " of the room's notices, <b>bold</b> and <a href=\"n" +
            std::to_string(i) + "\">a link</a>; <span style=\"color:#804000\">coloured</span> text.</p>";
  }
  return page + "</body></html>";
}

struct Listener : platform::HtmlViewListener {
  bool OnBeforeNavigate(const char*) override { return false; }
  void OnDocumentComplete(const char*) override { complete = true; }
  bool complete = false;
};

void BM_PageLoadAgainstParseOnTheLoopsThread(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  test_support::LocalHttpServer server;
  const std::string body = BigPage();
  server.Set("/page", {"text/html; charset=utf-8", body, 0, ""});
  platform::HWND window = platform::CreateWindowEx(0, "static", "bench", platform::WS_POPUP | platform::WS_VISIBLE, 0,
                                                   0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  Listener listener;
  std::unique_ptr<platform::HtmlView> view =
      server.ok() && window != nullptr ? platform::HtmlView::Create(window, &listener) : nullptr;
  if (!view) {
    state.SkipWithError("no server, window or view");
    if (window != nullptr) platform::DestroyWindow(window);
    return;
  }
  using Clock = std::chrono::steady_clock;
  using Ms = std::chrono::duration<double, std::milli>;
  const std::string url = server.Url("/page");
  double worstLate = 0;
  Clock::duration parse{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    {
      platform::HtmlPage page;
      page.SetSource(platform::PageToUtf8(body, "text/html; charset=utf-8"));
      page.Layout(kWidth - 12, kHeight);
      page.GetHeight();
    }
    parse += Clock::now() - t0;

    listener.complete = false;
    view->Navigate(url.c_str());
    Clock::time_point due = Clock::now();
    while (!listener.complete) {
      platform::MSG msg;
      while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
      view->Paint();
      const Clock::time_point now = Clock::now();
      worstLate = std::max(worstLate, Ms(now - due).count());
      due = std::max(due + std::chrono::microseconds(static_cast<long>(kFrameMs * 1000)), now);
      std::this_thread::sleep_until(due);
    }
    view->Paint();
  }
  const double parseMs = Ms(parse).count() / static_cast<double>(state.iterations());
  state.counters["late_frames"] = worstLate / kFrameMs;
  if (parseMs > 0) state.counters["stall_ratio"] = worstLate / parseMs;
  view.reset();
  platform::DestroyWindow(window);
}
BENCHMARK(BM_PageLoadAgainstParseOnTheLoopsThread)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

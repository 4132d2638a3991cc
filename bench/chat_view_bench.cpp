// Appending chat lines to a page holding 20 000 lines against the same lines appended to a page
// holding 100: each line is a coloured text and a break, then the page is laid out and its end
// drawn, as the chat view does for every line. The ratio (20 000 / 100) should be at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/html/html_page.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kSmallHistory = 100, kLargeHistory = 20000;
constexpr int kLinesPerSample = 8;
constexpr std::size_t kMaxBytes = 64u << 20;
constexpr char kTemplate[] =
    "<html><head><style>body{font-size:12px}</style></head><body style=\"margin:2px\">\xE6\xAC\xA2\xE8\xBF\x8E<br>";

std::string Line(int i) {
  return "<FONT COLOR=\"#966400\">\xE7\x8E\xA9\xE5\xAE\xB6" + std::to_string(i) +
         ": \xE4\xBD\xA0\xE5\xA5\xBD hello, anyone for a game at table " + std::to_string(i % 40) + "?</FONT>";
}

// A line appended, the page laid out and the view at its end drawn.
void AppendLine(platform::HtmlPage& page, std::vector<std::uint32_t>& pixels, int i) {
  page.Append(Line(i), kMaxBytes);
  page.Append("<BR>", kMaxBytes);
  page.Layout(kWidth, kHeight);
  int end = page.GetHeight() - kHeight;
  page.Draw(pixels.data(), kWidth * 4, kWidth, kHeight, platform::POINT{0, end > 0 ? end : 0});
}

// The template, then lines laid out as they come, as the chat view scrolls to its end after each.
std::unique_ptr<platform::HtmlPage> Chat(int lines) {
  auto page = std::make_unique<platform::HtmlPage>();
  page->Append(kTemplate, kMaxBytes);
  page->Layout(kWidth, kHeight);
  for (int i = 0; i < lines; ++i) {
    page->Append(Line(i), kMaxBytes);
    page->Append("<BR>", kMaxBytes);
    page->Layout(kWidth, kHeight);
    page->GetHeight();
  }
  return page;
}

void BM_ChatLineAt20000AgainstAt100(benchmark::State& state) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  std::unique_ptr<platform::HtmlPage> large = Chat(kLargeHistory);
  using Clock = std::chrono::steady_clock;
  Clock::duration small{}, big{};
  int next = kLargeHistory;
  for (auto _ : state) {
    // The short page is made again for every sample, so it stays at its history.
    std::unique_ptr<platform::HtmlPage> page = Chat(kSmallHistory);
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kLinesPerSample; ++i) AppendLine(*page, pixels, next + i);
    const Clock::time_point t1 = Clock::now();
    for (int i = 0; i < kLinesPerSample; ++i) AppendLine(*large, pixels, next + i);
    const Clock::time_point t2 = Clock::now();
    next += kLinesPerSample;
    small += t1 - t0;
    big += t2 - t1;
  }
  if (small.count() > 0) state.counters["ratio"] = static_cast<double>(big.count()) / static_cast<double>(small.count());
  state.counters["lines"] = kLinesPerSample;
}
BENCHMARK(BM_ChatLineAt20000AgainstAt100)->Unit(benchmark::kMillisecond);

}  // namespace

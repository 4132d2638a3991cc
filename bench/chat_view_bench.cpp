// Appending chat lines to a page holding 20 000 lines against the same lines appended to a page
// holding 100: each line is a coloured text and a break, then the page is laid out and its end
// drawn, as the chat view does for every line. The ratio (20 000 / 100) should be at most 2.
// The long page keeps only its latest lines; the heap it takes for each of them is reported
// too (bytes_per_line_kept; its source is about 100 bytes a line).
#include <benchmark/benchmark.h>
#include <malloc.h>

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

std::size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

std::size_t LinesKept(const platform::HtmlPage& page) {
  std::string source = page.GetSource();
  std::size_t n = 0;
  for (std::size_t at = source.find("<BR>"); at != std::string::npos; at = source.find("<BR>", at + 1)) ++n;
  return n;
}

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
  const std::size_t heap = HeapInUse();
  std::unique_ptr<platform::HtmlPage> large = Chat(kLargeHistory);
  const double kept = static_cast<double>(HeapInUse() - heap) / static_cast<double>(LinesKept(*large));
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
  state.counters["bytes_per_line_kept"] = kept;
}
BENCHMARK(BM_ChatLineAt20000AgainstAt100)->Unit(benchmark::kMillisecond);

}  // namespace

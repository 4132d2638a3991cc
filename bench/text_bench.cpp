// A line of text drawn through the glyph cache against blitting the same glyphs straight
// from a list: the ratio is what walking the GBK text, looking glyphs up and clipping cost
// on top of the blits themselves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/xfont.h"
#include "platform/gbk.h"

namespace {

// 40 characters: 32 double-byte, 8 single-byte.
constexpr char kLine[] = "欢迎来到游戏大厅，请选择座位开始游戏 Score: 祝您玩得愉快，好运连连，再见";
constexpr ARGB kColour = 0xFFFFE080;
constexpr int kDrawsPerSample = 16;

struct Placement {
  const Glyph* glyph;
  int x;
  int y;
};

// Where the font puts each glyph of text at (0, 0), with every glyph already made.
std::vector<Placement> PlaceGlyphs(XFont& font, const char* text) {
  const TEXTMETRICA& tm = font.GetTextMetrics();
  std::vector<Placement> out;
  int pen = 0;
  for (const char* p = text; *p != '\0';) {
    const char* next = platform::gbk::NextChar(p);
    unsigned char c = static_cast<unsigned char>(*p);
    std::uint32_t code = next - p == 2 ? (std::uint32_t{c} << 8) | static_cast<unsigned char>(p[1]) : c;
    font.GetGlyph(code);
    const Glyph* g = font.FindGlyph(code);
    if (g) out.push_back({g, pen + g->originX, g->topOffset});
    pen += code > 128 && g ? tm.tmMaxCharWidth : tm.tmAveCharWidth;
    p = next;
  }
  return out;
}

void BM_TextLineAgainstGlyphBlits(benchmark::State& state) {
  LOGFONTA lf{};
  lf.lfHeight = 12;
  lf.lfWeight = platform::FW_NORMAL;
  lf.lfCharSet = platform::DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "宋体");
  XFont font;
  if (!font.Create(&lf, 0, 0)) {
    state.SkipWithError("no font");
    return;
  }
  font.SetColor(kColour);
  Surface target(640, 32, 0xFF203040);
  RECT clip = {0, 0, 640, 32};
  font.DrawText(&target, 0, 0, kLine, &clip);  // warms the cache
  std::vector<Placement> placements = PlaceGlyphs(font, kLine);

  using Clock = std::chrono::steady_clock;
  Clock::duration text{};
  Clock::duration blits{};
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kDrawsPerSample; ++i) font.DrawText(&target, 0, 0, kLine, &clip);
    Clock::time_point t1 = Clock::now();
    for (int i = 0; i < kDrawsPerSample; ++i) {
      for (const Placement& p : placements) {
        target.BlitTint(p.x, p.y, p.glyph, 0, 0, p.glyph->blackBoxWidth, p.glyph->blackBoxHeight, kColour);
      }
    }
    Clock::time_point t2 = Clock::now();
    benchmark::DoNotOptimize(target.GetPixels());
    benchmark::ClobberMemory();
    text += t1 - t0;
    blits += t2 - t1;
  }
  state.counters["glyphs"] = static_cast<double>(placements.size());
  if (blits.count() > 0) state.counters["ratio"] = static_cast<double>(text.count()) / static_cast<double>(blits.count());
}
BENCHMARK(BM_TextLineAgainstGlyphBlits);

}  // namespace

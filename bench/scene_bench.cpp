// One frame of a 1024 x 768 window in which a single 100 x 30 control changed, against the
// same frame redrawn whole. Both build the same display list (a background, a grid of
// controls with captions); the first replays and presents only the dirty rectangle. The
// ratio (whole / one control) should be at least 20, offscreen and on an X server, where
// every present is a round trip: run it under a display (xvfb-run) to measure that case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/handle_pool.h"
#include "engine/painter.h"
#include "platform/window/window.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kControlW = 100, kControlH = 30;
constexpr int kFramesPerSample = 4;

// A texture in POOL_HTEXTURE for the benchmark's run.
struct Texture {
  Texture(int w, int h, ARGB fill) : surface(w, h, fill) {
    handle = static_cast<HTEXTURE>(GetHandlePool(POOL_HTEXTURE).Alloc(&surface));
  }
  ~Texture() { GetHandlePool(POOL_HTEXTURE).Free(handle); }
  Surface surface;
  HTEXTURE handle = 0;
};

// What the control tree draws each frame: the background, then 8 x 16 buttons with captions.
void DrawTree(Painter* painter, const Texture& background, const Texture& button) {
  const AnimFrameInfo backgroundFrame{background.handle, 0, 0, kWidth, kHeight, 255};
  const AnimFrameInfo buttonFrame{button.handle, 0, 0, kControlW, kControlH, 255};
  painter->DrawImage(nullptr, 0, 0, 0, 0, 0, &backgroundFrame);
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 8; ++col) {
      const int x = 16 + col * 126, y = 16 + row * 46;
      painter->DrawImage(nullptr, x, y, 0, 0, 0, &buttonFrame);
      painter->DrawText(nullptr, x + 8, y + 9, 0, 0, 0xFFFFFFFF, "开始游戏 Start");
    }
  }
}

void BM_OneControlAgainstWholeWindow(benchmark::State& state) {
  // Without a display the window is offscreen; with one it is a real window on it.
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') setenv("SDL_VIDEODRIVER", "offscreen", 0);
  InitHandlePools();
  platform::HWND window = platform::CreateWindowEx(0, "static", "bench", platform::WS_POPUP | platform::WS_VISIBLE, 0,
                                                   0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  Painter* painter = window != nullptr ? CreatePainter(window, kWidth, kHeight) : nullptr;
  if (painter == nullptr) {
    state.SkipWithError("no window or painter");
    if (window != nullptr) platform::DestroyWindow(window);
    return;
  }
  Texture background(kWidth, kHeight, 0xFF304050);
  Texture button(kControlW, kControlH, 0xC0A08060);
  const RECT changed{142, 200, 142 + kControlW, 200 + kControlH};
  const auto frame = [&](const RECT* dirty) {
    painter->BeginScene(0);
    if (dirty != nullptr) {
      painter->Invalidate(dirty);
    } else {
      painter->InvalidateAll();
    }
    DrawTree(painter, background, button);
    painter->EndScene(1);
  };
  frame(nullptr);

  using Clock = std::chrono::steady_clock;
  Clock::duration one{}, whole{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kFramesPerSample; ++i) frame(&changed);
    const Clock::time_point t1 = Clock::now();
    for (int i = 0; i < kFramesPerSample; ++i) frame(nullptr);
    const Clock::time_point t2 = Clock::now();
    one += t1 - t0;
    whole += t2 - t1;
  }
  if (one.count() > 0) state.counters["ratio"] = static_cast<double>(whole.count()) / static_cast<double>(one.count());
  state.counters["commands"] = 1 + 16 * 8 * 2;
  DestroyPainter(&painter);
  platform::DestroyWindow(window);
}
BENCHMARK(BM_OneControlAgainstWholeWindow)->Unit(benchmark::kMillisecond);

}  // namespace

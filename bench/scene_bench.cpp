// One frame of a 1024 x 768 window in which a single 100 x 30 control changed, against the
// same frame redrawn whole. Both build the same display list (a background, a grid of
// controls with captions); the first replays and presents only the dirty rectangle. The
// controls change colour from one frame to the next, so every frame has new pixels to
// present (the window layer sends none that the window already shows). The ratio (whole /
// one control) should be at least 20, offscreen and on an X server: run it under a display
// (xvfb-run) to measure that case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/handle_pool.h"
#include "engine/painter.h"
#include "platform/window/window.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kControlW = 100, kControlH = 30;
constexpr int kFramesPerSample = 4;
constexpr std::chrono::milliseconds kPause{2};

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
  const Texture buttons[2] = {{kControlW, kControlH, 0xC0A08060}, {kControlW, kControlH, 0xC060A080}};
  const RECT changed{142, 200, 142 + kControlW, 200 + kControlH};
  int frames = 0;
  const auto frame = [&](const RECT* dirty) {
    painter->BeginScene(0);
    if (dirty != nullptr) {
      painter->Invalidate(dirty);
    } else {
      painter->InvalidateAll();
    }
    DrawTree(painter, background, buttons[++frames % 2]);
    painter->EndScene(1);
  };
  frame(nullptr);

  using Clock = std::chrono::steady_clock;
  // Each frame timed alone, with a pause after it as the frame loop leaves one: a frame pays
  // for the server only where it still waits for the one before.
  const auto timed = [&](const RECT* dirty) {
    const Clock::time_point start = Clock::now();
    frame(dirty);
    const Clock::duration took = Clock::now() - start;
    std::this_thread::sleep_for(kPause);
    return took;
  };
  Clock::duration one{}, whole{};
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerSample; ++i) one += timed(&changed);
    for (int i = 0; i < kFramesPerSample; ++i) whole += timed(nullptr);
  }
  if (one.count() > 0) state.counters["ratio"] = static_cast<double>(whole.count()) / static_cast<double>(one.count());
  const double sampled = static_cast<double>(state.iterations()) * kFramesPerSample;
  state.counters["one_us"] = std::chrono::duration<double, std::micro>(one).count() / sampled;
  state.counters["whole_us"] = std::chrono::duration<double, std::micro>(whole).count() / sampled;
  state.counters["commands"] = 1 + 16 * 8 * 2;
  DestroyPainter(&painter);
  platform::DestroyWindow(window);
}
BENCHMARK(BM_OneControlAgainstWholeWindow)->Unit(benchmark::kMillisecond);

}  // namespace

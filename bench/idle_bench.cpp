// The frame loop at idle: the program's window (1024 x 768, 30 frames a second) with a small
// control tree in which nothing changes, run for ten seconds of wall time, against a plain
// sleep of the same length. Each reports the process CPU time per second of wall time as a
// percentage of one core (core_percent); the target for the loop on an X server (Xvfb) is
// below 0.5. Run under a display server, or with SDL_VIDEODRIVER=offscreen (where SDL's event
// wait polls, so the figure is higher).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "engine/handle_pool.h"
#include "platform/window/window.h"
#include "ui/base_app.h"
#include "ui/ui_root.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWallTime = std::chrono::seconds(10);

// Ends the loop once the wall time is over; otherwise changes nothing.
class Stopwatch : public GUI {
 public:
  explicit Stopwatch(Clock::time_point end) : end_(end) { Create("Stopwatch", 10, 10, nullptr, 0); }
  bool OnUpdate(float seconds) override {
    if (Clock::now() >= end_) platform::PostQuitMessage(0);
    return GUI::OnUpdate(seconds);
  }

 private:
  Clock::time_point end_;
};

// Runs work and reports its CPU time per wall time in percent of one core.
template <typename Work>
void MeasureCore(benchmark::State& state, Work work) {
  for (auto _ : state) {
    const std::clock_t cpu0 = std::clock();
    const Clock::time_point wall0 = Clock::now();
    work();
    const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    state.counters["core_percent"] = 100.0 * cpu / wall;
  }
}

void BM_IdleSleep(benchmark::State& state) {
  MeasureCore(state, [] { std::this_thread::sleep_for(kWallTime); });
}
BENCHMARK(BM_IdleSleep)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleFrameLoop(benchmark::State& state) {
  InitHandlePools();
  BaseApp app;
  auto* root = new uiRoot(&app);
  platform::HWND hwnd =
      root->Create("Idle", 1024, 768, UIWS_POPUP | UIWS_SYSMENU | UIWS_MINIMIZEBOX | UIWS_DBLCLKS, nullptr);
  if (hwnd == nullptr) {
    state.SkipWithError("no window");
    delete root;
    return;
  }
  platform::ShowWindow(hwnd, platform::SW_SHOW);
  // A frame, a panel and a few buttons' worth of controls, none of them changing.
  auto* frame = new GUI;
  frame->Create("Frame", 1024, 768, nullptr, 0);
  root->AddChild(frame, 0, 0);
  for (int i = 0; i < 20; ++i) {
    auto* c = new GUI;
    c->Create("Control", 100, 30, nullptr, 0);
    frame->AddChild(c, (i % 5) * 120, (i / 5) * 40);
  }
  auto runFor = [&](Clock::duration wall) {
    auto* stopwatch = new Stopwatch(Clock::now() + wall);
    frame->AddChild(stopwatch, 0, 0);
    root->Run(0, 0, 30, 1);
    frame->RemoveChild(stopwatch, false);
    delete stopwatch;
  };
  // The first frames draw and present the whole window once; idle is what follows.
  runFor(std::chrono::milliseconds(300));
  const std::uint32_t before = root->GetFrameCount();
  MeasureCore(state, [&] { runFor(kWallTime); });
  state.counters["frames"] = root->GetFrameCount() - before;
  root->Destroy();
  platform::DestroyWindow(hwnd);
}
BENCHMARK(BM_IdleFrameLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

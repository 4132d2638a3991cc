// The show-hand table in the program's window (1024 x 768, the skin the build made): frames in
// which one seat's chips fly into the pot while the turn clock ticks, each drawn as the frame
// loop draws it (only the dirty rectangle), against the same frames redrawn whole. The
// partial / full time ratio should be under 0.25. rest_dirty_pixels counts what 30 frames of
// a table at rest present; the pot counter's digits ask to be redrawn on every draw, so a
// table with its pot total shown presents their cells (50 x 13 px for four digits) each frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/table_window.h"
#include "engine/painter.h"
#include "game/chip_pool.h"
#include "game/chip_pot.h"
#include "game/table/game_table.h"
#include "tests/room/recording_frame_services.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFlightFrames = 32;  // a little longer than a chip's flight

// The frame services of a seated game: every seat has a player.
class Frame : public roomtest::RecordingFrameServices {
 public:
  std::uint32_t GetPlayerCount() override { return 4; }
  void SendGameMsg(std::uint16_t, const std::uint8_t*, std::uint16_t) override {}
};

void PutU32(std::vector<std::uint8_t>& body, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) body[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Four players dealt two cards each, with something in the pot.
void DealGame(GameTable* table) {
  std::vector<std::uint8_t> deal(50, 0);
  for (int s = 0; s < 4; ++s) {
    deal[2 + s] = 2;
    deal[6 + 3 * s] = static_cast<std::uint8_t>(1 + 2 * s);
    deal[7 + 3 * s] = static_cast<std::uint8_t>(2 + 2 * s);
    PutU32(deal, 18 + 4 * s, 1000);
  }
  table->OnGameMessage(GMSG_DEAL, deal.data(), 50);
}

// The own seat bets, and the bet flies into the pot while the clock counts down.
void StartFlight(GameTable* table) {
  std::vector<std::uint8_t> action = {ACT_TO_POT, 0, 0, 0, 0, 0};
  PutU32(action, 2, 12345);
  table->OnGameMessage(GMSG_ACTION, action.data(), 6);
}

// One frame as the loop draws it; whole redraws the window. Answers the dirty area.
std::int64_t Draw(uiRoot* root, bool whole) {
  Painter* painter = root->GetPainter();
  root->UpdateTree(1.0f / 30.0f);
  painter->BeginScene(0);
  if (whole) painter->InvalidateAll();
  root->Render();
  RECT dirty = {0, 0, 0, 0};
  painter->GetDirtyRect(&dirty);
  painter->EndScene(1);
  return static_cast<std::int64_t>(dirty.right - dirty.left) * (dirty.bottom - dirty.top);
}

void BM_TableFrameWhileChipsFly(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Frame frame;
  TableWindow window;
  GameTable* table = window.BuildTable(state);
  if (table == nullptr) return;
  for (std::uint8_t s = 0; s < 4; ++s) {
    SeatRecord record;
    std::snprintf(record.name, sizeof record.name, "player%u", s);
    record.seat = s;
    table->OnPlayerEnter(record, s == 0);
  }
  DealGame(table);
  const std::vector<std::uint8_t> turn = {0, 30, 0, 0, 0, 0x0F, 0, 0, 0};
  table->OnGameMessage(GMSG_TURN, turn.data(), 9);
  for (int i = 0; i < 60; ++i) Draw(window.root(), false);

  // At rest: nothing moves, nothing is presented.
  std::int64_t restDirty = 0;
  for (int i = 0; i < 30; ++i) restDirty += Draw(window.root(), false);

  const auto run = [&](bool whole) {
    StartFlight(table);
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kFlightFrames; ++i) {
      table->OnGameTimer(GAME_TIMER_CLOCK, static_cast<std::uint32_t>(30 - i % 30));
      Draw(window.root(), whole);
    }
    const Clock::duration spent = Clock::now() - t0;
    // The pot starts every run as it was.
    table->GetControls().pot->SetChips(0);
    table->GetControls().pot->SetShare(1000, 0);
    return spent;
  };
  Clock::duration partial{}, full{};
  for (auto _ : state) {
    partial += run(false);
    full += run(true);
  }
  if (full.count() > 0) {
    state.counters["partial_over_full"] = static_cast<double>(partial.count()) / static_cast<double>(full.count());
  }
  state.counters["rest_dirty_pixels"] = static_cast<double>(restDirty);
}
BENCHMARK(BM_TableFrameWhileChipsFly)->Unit(benchmark::kMillisecond);

}  // namespace

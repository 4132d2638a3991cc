/*
 * Opens a popup window with a uiRoot and hangs a GameTable under that root, so a benchmark has a
 * real table to work on. The constructor sets up the handle pools before the root and window and
 * reports no failure itself; BuildTable checks for one and skips the benchmark.
 */
#include "bench/table_window.h"

#include "engine/handle_pool.h"
#include "game/card_sprite.h"
#include "game/chip_pool.h"
#include "tests/game/program_skin.h"

TableWindow::TableWindow() {
  InitHandlePools();
  root_ = new uiRoot(&app_);
  hwnd_ = root_->Create("Table", 1024, 768, UIWS_POPUP, nullptr);
}

TableWindow::~TableWindow() {
  if (hwnd_ != nullptr) {
    root_->Destroy();
    platform::DestroyWindow(hwnd_);
  } else {
    delete root_;
  }
  FreeChipPools();
  FreeCardPool();
}

GameTable* TableWindow::BuildTable(benchmark::State& state) {
  // A benchmark runs more than once; the skin is loaded by the first run.
  static const bool skin = tabletest::LoadProgramSkin(SH_BENCH_PROGRAM_DIR);
  if (!skin) {
    state.SkipWithError("no skin in the program folder");
    return nullptr;
  }
  if (hwnd_ == nullptr || root_->GetPainter() == nullptr) {
    state.SkipWithError("no window or painter");
    return nullptr;
  }
  platform::ShowWindow(hwnd_, platform::SW_SHOW);
  auto* table = static_cast<GameTable*>(CreateGameTable());
  if (table == nullptr || !table->Create("游戏UI", 792, 740) || !root_->AddChild(table, 0, 28)) {
    state.SkipWithError("the table could not be built");
    // Deleting null does nothing, so this one branch serves a failed creation as well as the later
    // failures.
    delete table;
    return nullptr;
  }
  table->SetSize(792, 740);
  return table;
}

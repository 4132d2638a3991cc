// A 1024 x 768 window holding the table built from the program's skin where the room frame
// places it, for the table's benchmarks. The chip and card pools go with the window.
#pragma once
#include <benchmark/benchmark.h>

#include "game/table/game_table.h"
#include "platform/window/window.h"
#include "ui/base_app.h"
#include "ui/ui_root.h"

class TableWindow {
 public:
  TableWindow();
  ~TableWindow();
  TableWindow(const TableWindow&) = delete;
  TableWindow& operator=(const TableWindow&) = delete;

  // The table, built and shown; null, with the benchmark skipped, when the skin, the window or
  // the table cannot be had.
  GameTable* BuildTable(benchmark::State& state);
  uiRoot* root() const { return root_; }

 private:
  BaseApp app_;
  uiRoot* root_ = nullptr;
  platform::HWND hwnd_ = nullptr;
};

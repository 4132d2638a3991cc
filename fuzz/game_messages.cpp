// Game messages on a table built from the program's skin: the input is a run of messages, each
// a handler index byte, a length byte and that many body bytes, handed to one table that is
// cleared between inputs, with frame services that answer every seat.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include <sanitizer/lsan_interface.h>

#include "engine/handle_pool.h"
#include "engine/resource_manager.h"
#include "engine/resource_pack.h"
#include "game/card_sprite.h"
#include "game/chip_pool.h"
#include "game/table/game_table.h"
#include "tests/game/program_skin.h"
#include "tests/room/recording_frame_services.h"

namespace {

bool LoadSkin() {
  InitHandlePools();
  // The skin lives as long as the run; it goes before the leak check at exit.
  std::atexit([] {
    ResourceManager::Destroy();
    DetachAllPacks();
  });
  return tabletest::LoadProgramSkin(SH_FUZZ_PROGRAM_DIR);
}

// Records for every seat, and a game in progress, so that every branch can be reached.
class Frame : public roomtest::RecordingFrameServices {
 public:
  std::uint32_t IsPlaying() override { return 1; }
  std::uint32_t GetPlayerCount() override { return 3; }
  void SendGameMsg(std::uint16_t, const std::uint8_t*, std::uint16_t) override {}
};

constexpr std::uint16_t kFirstId = GMSG_TABLE_INFO;
constexpr std::uint16_t kIds = GMSG_PLAYER_QUIT - GMSG_TABLE_INFO + 2;  // and one outside

// One table for the whole run, built before the first input.
struct Table {
  Table() {
    parent.Create("frame", 1024, 768, nullptr, 0);
    view = CreateGameTable();
    if (view == nullptr || !view->Create("游戏UI", 792, 740) || !parent.AddChild(view, 0, 28)) std::abort();
    view->SetSize(792, 740);
  }
  Frame frame;
  GUI parent;
  GameViewBase* view = nullptr;
};

Table* g_table = nullptr;

// Each input starts from an empty desk: no players, cards, chips or running game.
void ClearTable(GameViewBase* view) {
  g_table->frame.calls.clear();
  view->OnClearDeskUI();
  view->ResetSeats();
  view->OnFrameInit();
  view->SetTableState(TABLE_STATE_IDLE);
}

void PlayMessages(GameViewBase* view, const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at + 2 <= size) {
    const auto id = static_cast<std::uint16_t>(kFirstId + data[at] % kIds);
    const std::uint8_t length = data[at + 1];
    at += 2;
    if (length > size - at) break;
    // The body in a buffer of its own size, so that a read past it is seen.
    auto* body = static_cast<std::uint8_t*>(std::malloc(length == 0 ? 1 : length));
    for (std::size_t i = 0; i < length; ++i) body[i] = data[at + i];
    if (data[at - 2] & 0x80) view->SetTableState(TABLE_STATE_PLAYING);
    view->SetOwnSeat(static_cast<std::uint8_t>(data[at - 2] >> 5 & 3));
    view->OnGameMessage(id, body, length);
    std::free(body);
    g_table->parent.UpdateTree(0.02f);
    at += length;
  }
}

}  // namespace

// The skin, and what a first game sets up for the whole run (fonts), come before the first
// input, so that no input counts them as its own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!LoadSkin()) {
    std::fprintf(stderr, "no skin in %s\n", SH_FUZZ_PROGRAM_DIR);
    std::abort();
  }
  {
    // The font library keeps its configuration, read when the table makes its first font,
    // behind offsets that a leak check cannot follow; it is freed at exit.
    __lsan::ScopedDisabler fontConfiguration;
    g_table = new Table;
  }
  // Every message once at its own length, zeros for a body, so that the pools the table
  // fills for the whole run are made here.
  const std::uint8_t lengths[] = {17, 1, 33, 1, 8, 1, 50, 3, 9, 6, 6, 5};
  std::uint8_t warmUp[2 * sizeof lengths + 140] = {};
  std::size_t at = 0;
  for (std::size_t i = 0; i < sizeof lengths; ++i) {
    warmUp[at] = static_cast<std::uint8_t>(i);
    warmUp[at + 1] = lengths[i];
    at += 2 + lengths[i];
  }
  PlayMessages(g_table->view, warmUp, at);
  ClearTable(g_table->view);
  // The table and the pooled sprites go before the pools themselves at exit.
  std::atexit([] {
    delete g_table;
    FreeCardPool();
    FreeChipPools();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  PlayMessages(g_table->view, data, size);
  ClearTable(g_table->view);
  return 0;
}

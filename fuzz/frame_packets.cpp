// Packet dispatch on a room frame with a game view: the input is a stream of packets (u16
// type, u16 length, the deciphered payload), each handed to the frame as the network client
// hands it over, with the queued room and game messages taken after each one. The frame
// either handles a packet or drops it; nothing may read or write outside it, and the seat
// bookkeeping must stay within the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/handle_pool.h"
#include "room/frame/game_frame.h"
#include "room/game_registration.h"
#include "room/game_view_base.h"
#include "room/net_client.h"
#include "tests/support/idle_socket.h"

namespace {

class QuietView : public GameViewBase {
 public:
  std::int32_t OnGameMessage(std::uint16_t, const std::uint8_t*, std::uint16_t) override { return 1; }
  // The base shows a message box and quits.
  void OnNotice(const char*, const char*) override {}
};

test_support::IdleSocket g_socket;
ZozIrurSocket* MakeSocket(std::uint32_t, std::uint32_t) { return &g_socket; }

// One frame for the whole run (its font makes building one slow); each input starts from
// the same table: no players, no limits, no addresses, the default view values.
struct Table {
  GameFrame frame;
  QuietView* view = nullptr;

  Table() {
    frame.Create(nullptr, 1024, 768);
    view = new QuietView();
    view->Create("游戏UI", 1, 1);
    frame.AddChild(view, 0, 0);
    frame.m_pGameView = view;
    frame.m_LaunchData.userIdLow = 1;
    frame.Connect(nullptr, "127.0.0.1", "1");
  }

  void Reset() {
    frame.ClearSeatRecords();
    frame.m_dqUsers.clear();
    frame.m_nPlayerCount = 0;
    frame.m_bPlaying = 0;
    frame.m_bEntered = 0;
    frame.m_nTableState = 0;
    frame.m_nOwnSeat = 0;
    frame.m_nTableNo = 0;
    frame.m_nChatInterval = 0;
    frame.m_nEmoteInterval = 0;
    frame.m_strAdUrl.clear();
    frame.m_strShopUrl.clear();
    frame.m_strPayUrl.clear();
    frame.m_strHelpUrl.clear();
    view->SetTableState(TABLE_STATE_IDLE);
    view->SetOwnSeat(0);
  }
};

bool Setup() {
  InitHandlePools();
  static GameRegistration registration{};
  registration.width = 1024;
  registration.height = 768;
  registration.maxSeats = 4;
  RegisterGame(&registration, nullptr);
  g_pfnZNLInterface = &MakeSocket;
  return true;
}

Table& TheTable() {
  [[maybe_unused]] static const bool ready = Setup();
  static Table table;
  return table;
}

void Check(const GameFrame& frame) {
  if (frame.m_nPlayerCount > frame.m_nSeatCount) std::abort();
  for (int i = 0; i < frame.m_nSeatCount; ++i) {
    if (frame.m_pSeatRecords[i].name[SeatRecord::kNameSize - 1] != '\0') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 16) return 0;
  Table& table = TheTable();
  table.Reset();
  std::size_t pos = 0;
  while (pos + 4 <= size) {
    std::uint16_t type = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
    std::size_t length = data[pos + 2] | (data[pos + 3] << 8);
    pos += 4;
    if (length > size - pos) length = size - pos;
    // As delivered: the payload in a buffer of its own, a 0 byte after it.
    std::vector<std::uint8_t> payload(data + pos, data + pos + length);
    payload.push_back(0);
    table.frame.OnNetPacket(static_cast<std::int16_t>(type), payload.data(), static_cast<std::int32_t>(length));
    pos += length;
    std::uint16_t id = 0;
    std::uint16_t queued = 0;
    for (; table.frame.Peek(&id, &queued) != nullptr; table.view->DispatchOne()) table.frame.PumpRoomMessage();
    Check(table.frame);
  }
  return 0;
}

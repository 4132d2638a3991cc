// NetClient's own road to a window: WM_NET_* posted and sent through the window layer to a
// window whose thread pumps messages, the way the frame's window gets them, against the
// local room server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/window/window.h"
#include "room/net_client.h"
#include "room/packet_types.h"
#include "room/records.h"
#include "tests/support/program_modules.h"
#include "tools/room_server/room_server.h"

namespace {

using namespace std::chrono_literals;
using test_support::NetLibraryFactory;

// What the window procedure saw; touched on the test thread only.
struct WindowLog {
  // Stays null outside the test's client block, and while it is null NetWindowProc hands each
  // message to DefWindowProc, as it must during CreateWindowEx.
  NetClient* client = nullptr;
  std::vector<std::uint16_t> packets;
  std::vector<platform::WPARAM> connects;
  std::vector<platform::WPARAM> closes;
  bool terminated = true;  // every payload was followed by a 0 byte
};
WindowLog g_log;

// Answers each server packet with the next step of the login: hello gets an acknowledgement, the
// session key gets the game id, the version result gets the login. Game data goes into the
// client's queue, which the test drains with Peek and Pop.
platform::LRESULT NetWindowProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam) {
  // Between the two bounds, whatever is neither WM_NET_CONNECT nor WM_NET_CLOSE is decoded below
  // as a packet, with lParam read as a payload pointer.
  if (g_log.client == nullptr || message < WM_NET_CONNECT || message > WM_NET_CLOSE) {
    return platform::DefWindowProc(hwnd, message, wParam, lParam);
  }
  NetClient& client = *g_log.client;
  if (message == WM_NET_CONNECT) {
    g_log.connects.push_back(wParam);
    if (wParam == 1) client.StartHandshake();
    return 0;
  }
  if (message == WM_NET_CLOSE) {
    g_log.closes.push_back(wParam);
    return 0;
  }
  // wParam packs two 16-bit numbers: 0x000C0005 means type 5 with a 12-byte payload.
  std::uint16_t type = wParam & 0xFFFF;
  std::uint16_t length = static_cast<std::uint16_t>(wParam >> 16);
  const auto* payload = reinterpret_cast<const std::uint8_t*>(lParam);
  g_log.packets.push_back(type);
  // Reads the byte just past the payload. The flag is sticky, so one packet without the 0 byte
  // leaves it false for the rest of the run.
  g_log.terminated = g_log.terminated && payload[length] == 0;
  ibios in(payload, length);
  if (type == PKT_HELLO) {
    client.SendHelloAck(ByteRecord{});
  } else if (type == PKT_SESSION_KEY) {
    SessionKeyRecord key;
    in >> key;
    // The received key is installed before the game id is sent in reply.
    client.SetSessionKey(key.key, key.length);
    client.SendGameId(U32Record{120081117});
  } else if (type == PKT_VERSION_RESULT) {
    client.SendLogin(LoginRecord{});
  } else if (type == PKT_GAME_DATA) {
    GameDataBody body;
    in >> body;
    client.Enqueue(body.id, body.data, static_cast<std::uint16_t>(body.length));
  }
  return 0;
}

// Pumps the thread's messages until done() or the time is up.
template <typename Done>
bool Pump(Done done) {
  // done() runs again before each message and may have side effects; the first caller below pops a
  // queued message in it.
  std::uint32_t start = platform::GetTickCount();
  while (!done()) {
    if (platform::TickDiff(platform::GetTickCount(), start) > 5000) return false;
    platform::MSG msg;
    if (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) {
      platform::DispatchMessage(&msg);
    } else {
      // PeekMessage does not wait, so an empty queue sleeps 1 ms here instead of spinning.
      platform::Sleep(1);
    }
  }
  return true;
}

TEST(NetClientWindow, PacketsAndEventsReachTheWindowThroughTheWindowLayer) {
  ASSERT_NE(NetLibraryFactory(), nullptr) << "network library not found";
  g_pfnZNLInterface = NetLibraryFactory();
  // A function-local static registers the class once per process, so repeating the test does not
  // register the same name again.
  static const bool registered = [] {
    platform::WNDCLASSEX wc{0, NetWindowProc, nullptr, "NetClientTestWindow"};
    return platform::RegisterClassEx(&wc);
  }();
  ASSERT_TRUE(registered);
  platform::HWND window = platform::CreateWindowEx(0, "NetClientTestWindow", "", 0, 0, 0, 0, 0, platform::HWND_MESSAGE,
                                                   nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);

  RoomServerOptions options;
  std::string error;
  // The scripted 25 is the message id expected last in ids.
  ASSERT_TRUE(ParseRoomScript("0 25 00ff\n", &options.script, &error)) << error;
  RoomServer server(NetLibraryFactory(), options);
  ASSERT_TRUE(server.Start());
  {
    // This inner block ends the client before the window it posts to is destroyed.
    NetClient client;
    // The log is cleared and pointed at the client before Connect, or early events would fall
    // through to DefWindowProc.
    g_log = WindowLog{};
    g_log.client = &client;  // the window's procedure plays the frame's part
    ASSERT_EQ(client.Connect(window, "127.0.0.1", std::to_string(server.port()).c_str()), 1);
    std::uint16_t id = 0;
    std::uint16_t length = 0;
    std::vector<std::uint16_t> ids;
    ASSERT_TRUE(Pump([&] {
      if (client.Peek(&id, &length) != nullptr) {
        ids.push_back(id);
        client.Pop();
      }
      return ids.size() == 3;
    }));
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{RMSG_TABLE_INFO, RMSG_PLAYER_ENTER, 25}));
    EXPECT_EQ(g_log.connects, std::vector<platform::WPARAM>{1});
    // Game data packets follow these three, so just the front of the log is compared.
    EXPECT_EQ(std::vector<std::uint16_t>(g_log.packets.begin(), g_log.packets.begin() + 3),
              (std::vector<std::uint16_t>{PKT_HELLO, PKT_SESSION_KEY, PKT_VERSION_RESULT}));
    EXPECT_TRUE(g_log.terminated);

    ASSERT_TRUE(client.SendLeave(ByteRecord{}));
    ASSERT_TRUE(Pump([] { return !g_log.closes.empty(); }));
    EXPECT_EQ(g_log.closes, std::vector<platform::WPARAM>{1});
    EXPECT_TRUE(server.WaitForPacket(PKT_LEAVE, 1, 5s));
  }
  g_log.client = nullptr;
  platform::DestroyWindow(window);
  g_pfnZNLInterface = nullptr;
}

}  // namespace

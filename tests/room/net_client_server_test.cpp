// A NetClient over the real network library, connected to the local room server on
// 127.0.0.1: enciphered packets both ways, the session key switching, the script replayed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "room/net_client.h"
#include "room/packet_types.h"
#include "room/records.h"
#include "tests/support/program_modules.h"
#include "tools/room_server/room_server.h"

namespace {

using namespace std::chrono_literals;
using test_support::NetLibraryFactory;
using Bytes = std::vector<std::uint8_t>;
constexpr auto kPatience = 5s;
constexpr std::uint32_t kGameId = 120081117;

// Plays the client's side of the start of a connection inside the window hooks, the way the
// frame does on the UI thread, and records what reaches the window.
class HandshakeClient : public NetClient {
 public:
  struct Packet {
    std::uint16_t type;
    Bytes payload;
  };

  // The condition runs with lock_ held, so it may read the vectors directly but must not call
  // Packets(), which would lock the same mutex again. The result is false if the condition still
  // fails after kPatience.
  bool WaitFor(const std::function<bool()>& ready) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, kPatience, ready);
  }
  // Finds the first posted entry with this message, including one that arrived before the call. On
  // a timeout *wParam keeps its old value; the tests preset it to 9, which is neither of the
  // values 0 and 1 they look for.
  bool WaitPosted(platform::UINT message, platform::WPARAM* wParam) {
    return WaitFor([&] {
      for (auto& p : posted)
        if (p.first == message) return *wParam = p.second, true;
      return false;
    });
  }
  bool WaitPackets(std::size_t count) {
    return WaitFor([&] { return packets.size() >= count; });
  }
  // Returns a copy, so a test can go through it while further packets are being recorded.
  std::vector<Packet> Packets() {
    std::lock_guard<std::mutex> guard(lock_);
    return packets;
  }

  // Must be filled in before Connect, because SendToWindow reads it without taking the lock.
  LoginRecord login;
  std::vector<Packet> packets;
  std::vector<std::pair<platform::UINT, platform::WPARAM>> posted;

 protected:
  bool PostToWindow(platform::UINT message, platform::WPARAM wParam, platform::LPARAM) override {
    // The handshake starts before the lock is taken, so nothing is sent while lock_ is held. A
    // wParam of 0 reports a failed connect and starts nothing.
    if (message == WM_NET_CONNECT && wParam == 1) StartHandshake();
    std::lock_guard<std::mutex> guard(lock_);
    posted.emplace_back(message, wParam);
    changed_.notify_all();
    return true;
  }

  // wParam carries the packet type in its low 16 bits and the payload length in the high 16, and
  // lParam is the payload's address. For example 0x00050019 is type 25 with 5 bytes. Each branch
  // gives the answer the handshake needs at that point.
  platform::LRESULT SendToWindow(platform::UINT, platform::WPARAM wParam, platform::LPARAM lParam) override {
    std::uint16_t type = wParam & 0xFFFF;
    std::uint16_t length = static_cast<std::uint16_t>(wParam >> 16);
    const auto* payload = reinterpret_cast<const std::uint8_t*>(lParam);
    ibios in(payload, length);
    if (type == PKT_HELLO) {
      SendHelloAck(ByteRecord{});
    } else if (type == PKT_SESSION_KEY) {
      SessionKeyRecord key;
      in >> key;
      // The key has to be switched before the game id goes out, as the server reads that packet
      // with the session key.
      SetSessionKey(key.key, key.length);
      SendGameId(U32Record{kGameId});
    } else if (type == PKT_VERSION_RESULT) {
      VersionResult result;
      in >> result;
      // Results 0 and 1 go on to the login. A higher one, such as the 2 in
      // VersionRefusedMeansNoLogin, stops the handshake here.
      if (result.result <= 1) SendLogin(login);
    } else if (type == PKT_GAME_DATA) {
      GameDataBody body;
      in >> body;
      // Queued before the packet is recorded below, so a test that has waited for N packets can
      // Peek their messages at once.
      Enqueue(body.id, body.data, static_cast<std::uint16_t>(body.length));
    }
    std::lock_guard<std::mutex> guard(lock_);
    // Recording comes after the reply as well: once WaitPackets sees a packet, the client has
    // already sent its answer to it.
    packets.push_back({type, Bytes(payload, payload + length)});
    changed_.notify_all();
    return 0;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
};

class NetClientServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(NetLibraryFactory(), nullptr) << "network library not found";
    g_pfnZNLInterface = NetLibraryFactory();
    client.login.loginValue = 77;
    // The 64-bit user id travels as two words. The low one has its top bit set, so a mistaken sign
    // extension would show in the bytes compared later.
    client.login.userIdHigh = 1;
    client.login.userIdLow = 0x80000002;
    std::memcpy(client.login.credential, "launch-credential", 17);
  }
  void TearDown() override { g_pfnZNLInterface = nullptr; }

  // Starts the server and connects the client.
  void Connect(RoomServer& server) {
    ASSERT_TRUE(server.Start());
    // The port is asked of the server after Start and handed over as text, which is what Connect
    // takes. A return of 1 means the attempt has begun; its outcome arrives as WM_NET_CONNECT.
    ASSERT_EQ(client.Connect(nullptr, "127.0.0.1", std::to_string(server.port()).c_str()), 1);
  }
  // Ends the connection the way the program does and waits until it is closed.
  void Leave(RoomServer& server) {
    // The client announces that it leaves and the server then closes, so the close is reported
    // with 1. A close made by the client itself is reported with 0.
    ASSERT_TRUE(client.SendLeave(ByteRecord{}));
    platform::WPARAM closed = 9;
    ASSERT_TRUE(client.WaitPosted(WM_NET_CLOSE, &closed));
    EXPECT_EQ(closed, 1u) << "the server closes in order";
    EXPECT_TRUE(server.WaitForPacket(PKT_LEAVE, 1, kPatience));
  }

  HandshakeClient client;
};

// Lays out a word with its lowest byte first, as it stands in a packet: 120081117 is 0x07284ADD
// and becomes DD 4A 28 07.
Bytes U32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

TEST_F(NetClientServerTest, HandshakeSeatsThePlayerAndCarriesGameDataBothWays) {
  RoomServerOptions options;
  std::string error;
  // A script line ends with the message id and the body in hex digits, where "-" stands for no
  // body. "5 27 414243" therefore sends message 27 with the bytes 'A', 'B', 'C'.
  ASSERT_TRUE(ParseRoomScript("0 25 0102\n5 26 -\n5 27 414243\n", &options.script, &error)) << error;
  RoomServer server(NetLibraryFactory(), options);
  Connect(server);

  ReceivedPacket login;
  ASSERT_TRUE(server.WaitForPacket(PKT_LOGIN, 1, kPatience, &login));
  // The login is the fourth packet of the handshake, so once it has arrived the three before it
  // are in the list too.
  std::vector<ReceivedPacket> got = server.Received();
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0].type, PKT_HELLO);
  EXPECT_EQ(got[0].payload, U32(1));
  EXPECT_EQ(got[1].type, PKT_HELLO_ACK);
  EXPECT_TRUE(got[1].payload.empty());
  EXPECT_EQ(got[2].type, PKT_GAME_ID);
  EXPECT_EQ(got[2].payload, U32(kGameId)) << "enciphered under the session key and read with it";
  // A login is 44 bytes: the credential padded with zeros to 32, then the high id word, the low id
  // word and the login value.
  Bytes expectedLogin(32, 0);
  std::memcpy(expectedLogin.data(), "launch-credential", 17);
  for (std::uint32_t word : {1u, 0x80000002u, 77u}) {
    Bytes w = U32(word);
    expectedLogin.insert(expectedLogin.end(), w.begin(), w.end());
  }
  EXPECT_EQ(login.payload, expectedLogin);

  // Table info, the player's entry and three scripted messages, all under the session key.
  ASSERT_TRUE(client.WaitPackets(3 + 5));
  std::vector<HandshakeClient::Packet> packets = client.Packets();
  EXPECT_EQ(packets[0].type, PKT_HELLO);
  EXPECT_EQ(packets[1].type, PKT_SESSION_KEY);
  EXPECT_EQ(packets[2].type, PKT_VERSION_RESULT);
  // Five game data packets arrive but four messages are queued, because Enqueue ignores a length
  // of 0 and message 26 has no body. An empty body in this table means that the contents are not
  // compared with it; the player's entry has a check of its own below.
  const std::pair<std::uint16_t, Bytes> expectedQueue[] = {
      {RMSG_TABLE_INFO, {}}, {RMSG_PLAYER_ENTER, {}}, {25, {1, 2}}, {27, {'A', 'B', 'C'}}};
  for (const auto& [id, body] : expectedQueue) {
    std::uint16_t gotId = 0;
    std::uint16_t length = 0;
    const std::uint8_t* data = client.Peek(&gotId, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(gotId, id) << "message 26 has no body and is not queued";
    if (id == RMSG_PLAYER_ENTER) {
      ASSERT_EQ(length, RMSG_PLAYER_ENTER_SIZE);
      EXPECT_EQ(Bytes(data, data + 8), (Bytes{1, 0, 0, 0, 2, 0, 0, 0x80})) << "the login's id words";
    } else if (!body.empty()) {
      EXPECT_EQ(Bytes(data, data + length), body);
    }
    // Pop comes after the comparisons because data points into the message at the head of the
    // queue, whose node may be reused once it is popped.
    client.Pop();
  }

  GameDataBody action;
  action.id = 1030;
  action.length = 3;
  std::memcpy(action.data, "bet", 3);
  ASSERT_TRUE(client.SendGameData(action));
  ASSERT_TRUE(client.SendKeepAlive(U16Record{1}));
  ReceivedPacket up;
  ASSERT_TRUE(server.WaitForPacket(PKT_GAME_DATA_UP, 1, kPatience, &up));
  // The id 1030 is 0x0406, so the payload starts 06 04. The length 3 follows as 03 00, and then
  // just the three bytes in use, not the whole data array.
  EXPECT_EQ(up.payload, (Bytes{0x06, 0x04, 3, 0, 'b', 'e', 't'}));
  ReceivedPacket keepAlive;
  ASSERT_TRUE(server.WaitForPacket(PKT_KEEPALIVE, 1, kPatience, &keepAlive));
  EXPECT_EQ(keepAlive.payload, (Bytes{1, 0}));

  EXPECT_EQ(server.SendGameData(1040, {9, 8, 7}), 1);
  // The loop above emptied the queue, so this sixth game data packet is the one Peek finds next.
  ASSERT_TRUE(client.WaitPackets(3 + 6));
  std::uint16_t id = 0;
  std::uint16_t length = 0;
  const std::uint8_t* data = client.Peek(&id, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(id, 1040);
  EXPECT_EQ(Bytes(data, data + length), (Bytes{9, 8, 7}));
  Leave(server);
}

TEST_F(NetClientServerTest, SessionKeysOfEveryLengthKeepBothSidesInStep) {
  // 16, 24 and 32 bytes switch both sides; 20 is refused by both, the default key stays.
  for (std::size_t length : {16u, 24u, 32u, 20u}) {
    // A new client and server for each length, so no key is carried over from the round before.
    HandshakeClient fresh;
    fresh.login = client.login;
    RoomServerOptions options;
    options.sessionKey.assign(length, 0);
    // The bytes differ from one another, so a key that is shifted or cut short would not pass.
    // They run 5, 36, 67 and so on, and wrap past 255: index 9 gives 284, stored as 28.
    for (std::size_t i = 0; i < length; ++i) options.sessionKey[i] = std::uint8_t(i * 31 + 5);
    RoomServer server(NetLibraryFactory(), options);
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(fresh.Connect(nullptr, "127.0.0.1", std::to_string(server.port()).c_str()), 1);
    ReceivedPacket gameId;
    ASSERT_TRUE(server.WaitForPacket(PKT_GAME_ID, 1, kPatience, &gameId)) << length;
    // The game id is the first packet the client sends after the key, so reading it intact shows
    // that both sides made the same choice, also for the refused 20 bytes.
    EXPECT_EQ(gameId.payload, U32(kGameId)) << length;
    ASSERT_TRUE(server.WaitForPacket(PKT_LOGIN, 1, kPatience)) << length;
    // Three handshake packets, the table info and the player's entry make five, so index 4 below
    // is the entry. Its payload has 4 bytes of id and length in front of the body.
    ASSERT_TRUE(fresh.WaitPackets(5)) << length;
    EXPECT_EQ(fresh.Packets()[4].payload.size(), 4u + RMSG_PLAYER_ENTER_SIZE) << length;
    ASSERT_TRUE(fresh.SendLeave(ByteRecord{}));
    platform::WPARAM closed = 9;
    ASSERT_TRUE(fresh.WaitPosted(WM_NET_CLOSE, &closed));
  }
}

TEST_F(NetClientServerTest, VersionRefusedMeansNoLogin) {
  RoomServerOptions options;
  options.versionResult = 2;
  options.serverVersion = 120081118;
  RoomServer server(NetLibraryFactory(), options);
  Connect(server);
  ASSERT_TRUE(client.WaitPackets(3));
  VersionResult result;
  // Index 2 is the version result, after the hello and the session key.
  Bytes payload = client.Packets()[2].payload;
  ibios in(payload.data(), std::uint32_t(payload.size()));
  in >> result;
  EXPECT_EQ(result.result, 2);
  EXPECT_EQ(result.serverVersion, 120081118u);
  EXPECT_STREQ(result.notice.caption, "Room server");

  // The keep-alive serves as a marker. A login would have been sent before the third packet was
  // recorded, so it would have reached the server ahead of this packet and would be in the list by
  // now.
  ASSERT_TRUE(client.SendKeepAlive(U16Record{1}));
  ASSERT_TRUE(server.WaitForPacket(PKT_KEEPALIVE, 1, kPatience));
  for (const ReceivedPacket& p : server.Received()) EXPECT_NE(p.type, PKT_LOGIN);
  Leave(server);
}

TEST_F(NetClientServerTest, RefusedConnectIsPostedAsFailure) {
  std::int32_t port;
  {
    // The server is destroyed at the end of this block. That leaves a port number that was valid a
    // moment ago and has no listener any more.
    RoomServer gone(NetLibraryFactory(), {});
    ASSERT_TRUE(gone.Start());
    port = gone.port();
  }
  // Connect still returns 1, since the refusal becomes known later and comes through the window
  // message.
  ASSERT_EQ(client.Connect(nullptr, "127.0.0.1", std::to_string(port).c_str()), 1);
  platform::WPARAM connected = 9;
  ASSERT_TRUE(client.WaitPosted(WM_NET_CONNECT, &connected));
  EXPECT_EQ(connected, 0u);
}

TEST_F(NetClientServerTest, ScriptedCloseReachesTheWindow) {
  RoomServerOptions options;
  std::string error;
  ASSERT_TRUE(ParseRoomScript("0 25 01\n0 close\n", &options.script, &error)) << error;
  RoomServer server(NetLibraryFactory(), options);
  Connect(server);
  platform::WPARAM closed = 9;
  ASSERT_TRUE(client.WaitPosted(WM_NET_CLOSE, &closed));
  EXPECT_EQ(closed, 1u);
  EXPECT_EQ(client.Packets().back().type, PKT_GAME_DATA) << "what came before the close was delivered";
}

TEST_F(NetClientServerTest, OversizedPacketFromTheServerEndsTheConnection) {
  RoomServerOptions options;
  std::string error;
  // Two hex digits make one byte, so the payload is kRecvBufferSize - 3 bytes. With the 4-byte
  // header the packet needs kRecvBufferSize + 1.
  std::string huge(2 * (NetClient::kRecvBufferSize - 3), 'a');  // one byte too many for the buffer
  ASSERT_TRUE(ParseRoomScript("0 25 01\n0 packet 107 " + huge + "\n0 26 02\n", &options.script, &error)) << error;
  RoomServer server(NetLibraryFactory(), options);
  // The client prints a message when a packet does not fit. Capturing it keeps it out of the test
  // output; its text is checked in the NetClient tests over a scripted socket.
  testing::internal::CaptureStdout();
  Connect(server);
  platform::WPARAM closed = 9;
  ASSERT_TRUE(client.WaitPosted(WM_NET_CLOSE, &closed));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(closed, 0u) << "closed by the client, not in order";
  EXPECT_TRUE(server.WaitSessionsEnded(1, kPatience));
  std::vector<HandshakeClient::Packet> packets = client.Packets();
  ASSERT_FALSE(packets.empty());
  EXPECT_EQ(packets.back().type, PKT_GAME_DATA) << "nothing after the oversized packet was delivered";
  // This is message 25 in its raw form: id 25, length 1, body 01. Message 26, scripted behind the
  // oversized packet, must not appear.
  EXPECT_EQ(packets.back().payload, (Bytes{25, 0, 1, 0, 1}));
}

// The client's end of a playing table: the test answers the start countdown with ready and
// each of its turns with follow (or give up against an all-in), as the table's buttons would.
class TablePlayer {
 public:
  TablePlayer(HandshakeClient& client, std::uint64_t id) : client_(client), id_(id) {}

  // A failed assertion returns from Send alone. The test is marked as failed, but its caller runs
  // on.
  void Send(std::uint16_t id, const Bytes& body) {
    GameDataBody message;
    message.id = id;
    message.length = static_cast<std::int16_t>(body.size());
    std::copy(body.begin(), body.end(), message.data);
    ASSERT_TRUE(client_.SendGameData(message));
  }

  // Takes queued messages until `games` games have ended or the time is up.
  void Play(int games, std::chrono::milliseconds patience) {
    // The number of games is a total over the player's life, since ends is never cleared: after
    // Play(3, ...) a call of Play(4, ...) waits for one more game. Time is checked between
    // messages, so patience can be overrun by one short step.
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (ends.size() < static_cast<std::size_t>(games) && std::chrono::steady_clock::now() < deadline) {
      std::uint16_t id = 0, length = 0;
      const std::uint8_t* data = client_.Peek(&id, &length);
      if (data == nullptr) {
        std::this_thread::sleep_for(2ms);
        continue;
      }
      // The body is copied first because Pop gives up the node that data points into. Handle can
      // then send replies without depending on the queue.
      Bytes body(data, data + length);
      client_.Pop();
      ids.push_back(id);
      Handle(id, body);
    }
  }

  std::vector<std::uint16_t> ids;
  std::vector<Bytes> entries, deals, ends, chats;
  int ownSeat = -1;

 private:
  void Handle(std::uint16_t id, const Bytes& body) {
    if (id == RMSG_PLAYER_ENTER) {
      entries.push_back(body);
      // The player's own entry comes before those of the others, and byte 229 of an entry is its
      // seat number.
      if (entries.size() == 1) ownSeat = body[229];
    } else if (id == RMSG_START_COUNTDOWN) {
      // The id goes in the same order as in the login, high word first and each word lowest byte
      // first. The id 0x0000000180000002 gives 01 00 00 00 02 00 00 80, and the last four bytes
      // stay 0.
      Bytes ready(12, 0);
      for (int i = 0; i < 4; ++i) ready[i] = std::uint8_t(id_ >> (32 + 8 * i));
      for (int i = 0; i < 4; ++i) ready[4 + i] = std::uint8_t(id_ >> (8 * i));
      Send(RMSG_PLAYER_READY, ready);
    } else if (id == 1033 && body[0] == ownSeat) {
      // The bit with value 2 in byte 5 says that following is allowed. Without it the answer is 0,
      // giving up, so the game moves on either way.
      bool canFollow = (body[5] & 2) != 0;
      Send(1035, {std::uint8_t(canFollow ? 1 : 0), std::uint8_t(ownSeat), 0, 0, 0, 0});
    } else if (id == 1031) {
      deals.push_back(body);
    } else if (id == 1027) {
      ends.push_back(body);
    } else if (id == RMSG_CHAT) {
      chats.push_back(body);
    }
  }

  HandshakeClient& client_;
  std::uint64_t id_;
};

TEST_F(NetClientServerTest, PlaysWholeGamesAgainstComputerPlayers) {
  RoomServerOptions options;
  options.play = true;
  // The player takes seat 1 and the two computer players seats 2 and 3, which leaves seat 0 empty.
  // The checks on deals and results below rely on this.
  options.seat = 1;
  options.table.computers = 2;
  options.table.seed = 77;
  options.table.actDelayMs = 0;
  options.table.readyDelayMs = 40;
  options.table.nextGameDelayMs = 0;
  options.table.chatInterval = 0;
  RoomServer server(NetLibraryFactory(), options);
  Connect(server);
  // The same id as in the fixture's login, with 1 as the high word and 0x80000002 as the low word.
  TablePlayer player(client, (std::uint64_t{1} << 32) | 0x80000002u);
  player.Play(3, 20s);
  ASSERT_EQ(player.ends.size(), 3u) << "three games within the time";

  // Seating: the table's number and flood limits, the player's own entry, then the others'.
  ASSERT_GE(player.ids.size(), 6u);
  EXPECT_EQ(player.ids[0], RMSG_TABLE_INFO);
  EXPECT_EQ(player.ids[1], RMSG_FLOOD_LIMITS);
  EXPECT_EQ(player.ids[2], RMSG_PLAYER_ENTER);
  ASSERT_GE(player.entries.size(), 3u);
  EXPECT_EQ(Bytes(player.entries[0].begin(), player.entries[0].begin() + 8), (Bytes{1, 0, 0, 0, 2, 0, 0, 0x80}));
  EXPECT_EQ(player.ownSeat, 1);
  EXPECT_EQ(player.entries[1][229], 2);
  EXPECT_EQ(player.entries[2][229], 3);
  // These messages must each turn up somewhere in the three games; their order is not checked.
  for (std::uint16_t id : {std::uint16_t(1025), std::uint16_t(1028), RMSG_SHOW_START, RMSG_GAME_STARTED,
                           std::uint16_t(1026), std::uint16_t(1029)}) {
    EXPECT_NE(std::find(player.ids.begin(), player.ids.end(), id), player.ids.end()) << id;
  }

  // The deal shows the player's own hole card and hides the others'.
  ASSERT_GE(player.deals.size(), 3u);
  for (const Bytes& deal : player.deals) {
    // Each seat has three bytes from offset 6 on, and the hole card is the middle one: offset 10
    // for seat 1, 13 for seat 2 and 16 for seat 3. A 0 there means that the card is hidden.
    ASSERT_EQ(deal.size(), 50u);
    EXPECT_NE(deal[6 + 3 * 1 + 1], 0) << "own hole card";
    EXPECT_EQ(deal[6 + 3 * 2 + 1], 0);
    EXPECT_EQ(deal[6 + 3 * 3 + 1], 0);
    EXPECT_EQ(deal[2 + 0], 0) << "seat 0 is empty";
  }
  for (const Bytes& end : player.ends) {
    ASSERT_EQ(end.size(), 33u);
    std::int64_t sum = 0;
    // Byte 0 is the winner's seat. Four signed 32-bit amounts follow, lowest byte first, so seat 0
    // is at bytes 1 to 4 and seat 3 at bytes 13 to 16. The sum is 64 bits wide so that adding them
    // cannot overflow.
    for (int s = 0; s < 4; ++s) {
      sum += static_cast<std::int32_t>(end[1 + 4 * s] | end[2 + 4 * s] << 8 | end[3 + 4 * s] << 16 |
                                       std::uint32_t(end[4 + 4 * s]) << 24);
    }
    EXPECT_EQ(sum, 0) << "what the winner takes, the others lose";
    EXPECT_NE(end[0], 0) << "seat 0 is empty and cannot win";
  }

  // Chat comes back under the player's name, with its colour.
  player.Send(RMSG_CHAT, [] {
    Bytes chat(331, 0);
    chat[0] = 4;
    std::memcpy(chat.data() + 75, "<i>hello</i>", 12);
    return chat;
  }());
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (player.chats.empty() && std::chrono::steady_clock::now() < deadline) player.Play(4, 50ms);
  ASSERT_EQ(player.chats.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(player.chats[0].data() + 11)), "Player: ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(player.chats[0].data() + 75)), "<i>hello</i>");
  EXPECT_EQ(player.chats[0][10], 0xFF) << "plain colour, opaque";
  Leave(server);
}

}  // namespace

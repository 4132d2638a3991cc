// NetClient over a scripted socket: framing, deciphering, session keys, oversize, senders,
// the message queue and the window messages.
#include "room/net_client.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "build_settings.h"
#include "room/packet_types.h"
#include "tests/engine/file_test_log.h"
#include "tests/support/idle_socket.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A socket whose receive side replays chunks and whose send side records the bytes.
class ScriptedSocket : public test_support::IdleSocket {
 public:
  // Counts instead of deleting, because the tests own their sockets as members or local variables.
  void Release() override { ++releases; }
  void SetSink(NetSink* s) override { sink = s; }
  std::int32_t GetAvailableBytes() override { return std::int32_t(pending.size()); }
  std::int32_t Close() override { return ++closes, 1; }
  std::int32_t Connect(std::int32_t p, const char* h) override {
    port = p;
    host = h;
    return 1;
  }
  // Each call adds one entry to sent, so a test can tell how many sends were made. Lowering
  // sendLimit imitates a socket that takes part of the data and reports the smaller number.
  std::int32_t Send(const std::uint8_t* data, std::int32_t length, std::int32_t) override {
    std::int32_t take = std::min(length, sendLimit);
    sent.emplace_back(data, data + take);
    return take;
  }
  // Hands over at most room bytes and leaves the rest pending for the next call. With nothing
  // pending it returns -1 instead of 0.
  std::int32_t Receive(std::uint8_t* buffer, std::int32_t room, std::int32_t) override {
    if (pending.empty()) return -1;
    std::int32_t n = std::min<std::int32_t>(room, std::int32_t(pending.size()));
    for (std::int32_t i = 0; i < n; ++i) {
      buffer[i] = pending.front();
      pending.pop_front();
    }
    return n;
  }

  // Feeds the stream in chunks of the given sizes (the rest in one), as the library would.
  void Feed(NetSink* client, const Bytes& stream, const std::vector<std::size_t>& chunks = {}) {
    std::size_t pos = 0;
    for (std::size_t size : chunks) {
      Push(stream, pos, size);
      Drain(client);
    }
    Push(stream, pos, stream.size() - pos);
    Drain(client);
  }

  NetSink* sink = nullptr;
  std::deque<std::uint8_t> pending;
  std::vector<Bytes> sent;
  std::int32_t sendLimit = INT_MAX;
  int releases = 0;
  int closes = 0;
  std::int32_t port = -1;
  std::string host;

 private:
  void Push(const Bytes& stream, std::size_t& pos, std::size_t size) {
    pending.insert(pending.end(), stream.begin() + std::ptrdiff_t(pos), stream.begin() + std::ptrdiff_t(pos + size));
    pos += size;
  }
  // The library calls again while bytes remain and the call took some.
  void Drain(NetSink* client) {
    // A close ends the loop with bytes still pending, as after an oversized packet. The size check
    // below ends it when a call took nothing, which would otherwise repeat for ever.
    while (!pending.empty() && closes == 0) {
      std::size_t before = pending.size();
      client->OnReceive(this, std::uint32_t(before));
      if (pending.size() >= before) break;
    }
  }
};

struct Delivered {
  std::uint16_t type;
  Bytes payload;
  bool terminated;  // the byte after the payload was 0 during the call
};

struct Posted {
  platform::UINT message;
  platform::WPARAM wParam;
};

// Stands in for the window: it keeps what NetClient posts and sends, in order, and opens up
// nothing else of the client.
class RecordingClient : public NetClient {
 public:
  std::vector<Delivered> delivered;
  std::vector<Posted> posted;
  // Runs inside the delivery of a packet, before the client goes on to the next one, so a test can
  // change the client's state between two packets of one read.
  std::function<void(const Delivered&)> onPacket;

 protected:
  bool PostToWindow(platform::UINT message, platform::WPARAM wParam, platform::LPARAM) override {
    posted.push_back({message, wParam});
    return true;
  }
  platform::LRESULT SendToWindow(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override {
    EXPECT_EQ(message, WM_NET_PACKET);
    auto* payload = reinterpret_cast<const std::uint8_t*>(lParam);
    std::size_t length = wParam >> 16;
    // Reads one byte behind the payload on purpose, as the client places a zero there for the
    // length of the call. This has to be looked at now, because the following packet's bytes may
    // stand there later.
    delivered.push_back({std::uint16_t(wParam & 0xFFFF), Bytes(payload, payload + length), payload[length] == 0});
    if (onPacket) onPacket(delivered.back());
    return 0;
  }
};

// The library's entry point is a plain function without a context argument, so the socket to hand
// out is passed through this global. It must be set before Connect.
ScriptedSocket* g_nextSocket = nullptr;
ZozIrurSocket* MakeScripted(std::uint32_t version, std::uint32_t flags) {
  EXPECT_EQ(version, ZNL_INTERFACE_VERSION);
  EXPECT_EQ(flags, 0u);
  return g_nextSocket;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One packet as the server sends it: clear header, payload enciphered under key.
Bytes Packet(std::uint16_t type, Bytes payload, const Bytes& key = {}) {
  // With an empty key the cipher keeps its default one, which is what both sides use until a
  // session key is set.
  AesCfbCipher cipher;
  if (!key.empty()) cipher.SetKey(key.data(), std::uint16_t(key.size()));
  cipher.Encrypt(payload.data(), payload.data(), std::uint32_t(payload.size()), build_settings::kRoomIv, 0);
  // The length counts the payload without the header, and both fields have the low byte first. A
  // payload of 300 bytes with type 102 starts 2C 01 66 00.
  Bytes out = {std::uint8_t(payload.size()), std::uint8_t(payload.size() >> 8), std::uint8_t(type),
               std::uint8_t(type >> 8)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// What the client sent: type and deciphered payload; the header's length must match.
struct SentPacket {
  std::uint16_t type;
  Bytes payload;
};
// The reverse of Packet, for the bytes of a single Send call: the call must hold exactly one
// packet. Every packet starts from the same initial vector, so one can be opened without those
// before it.
SentPacket Open(const Bytes& wire, const Bytes& key = {}) {
  EXPECT_GE(wire.size(), 4u);
  std::size_t length = wire[0] | (wire[1] << 8);
  EXPECT_EQ(length + 4, wire.size());
  Bytes payload(wire.begin() + 4, wire.end());
  AesCfbCipher cipher;
  if (!key.empty()) cipher.SetKey(key.data(), std::uint16_t(key.size()));
  cipher.Decrypt(payload.data(), payload.data(), std::uint32_t(payload.size()), build_settings::kRoomIv, 0);
  return {std::uint16_t(wire[2] | (wire[3] << 8)), payload};
}

class NetClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nextSocket = &socket;
    g_pfnZNLInterface = MakeScripted;
    // The scripted Connect returns at once and reports nothing back, so tests that need OnConnect
    // or OnClose call them by hand.
    ASSERT_EQ(client.Connect(nullptr, "127.0.0.1", "5000"), 1);
  }
  void TearDown() override { g_pfnZNLInterface = nullptr; }

  // Declared before the client and so destroyed after it: a Release during the client's
  // destruction still finds a live socket.
  ScriptedSocket socket;
  RecordingClient client;
};

TEST_F(NetClientTest, FramesPacketsHoweverTheStreamIsCut) {
  // The empty payload puts a bare header between two packets, and the 300 bytes need both bytes of
  // the length field.
  const std::vector<Bytes> payloads = {Text("first"), {}, Text(std::string(300, 'x')), Text("last one")};
  Bytes stream;
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    Bytes p = Packet(std::uint16_t(100 + i), payloads[i]);
    stream.insert(stream.end(), p.begin(), p.end());
  }
  // The fixed seed gives the same cuts in each run. The sizes are 1 to 9 bytes, with the last one
  // limited to what is left.
  std::mt19937 random(7);
  std::vector<std::size_t> randomCuts;
  for (std::size_t left = stream.size(); left > 0;) {
    std::size_t size = std::min<std::size_t>(left, 1 + random() % 9);
    randomCuts.push_back(size);
    left -= size;
  }
  // The third case cuts after 5 + 4 + 2 = 11 bytes: the whole first packet and the length field of
  // the second, whose type has not arrived yet.
  struct Case {
    const char* name;
    std::vector<std::size_t> chunks;
  } cases[] = {
      {"one read", {}},
      {"byte by byte", std::vector<std::size_t>(stream.size(), 1)},
      {"cut inside the second header", {payloads[0].size() + 4 + 2}},
      {"random cuts", randomCuts},
  };
  for (const Case& c : cases) {
    // Each case has its own socket and client, so no half-received packet is left over from the
    // case before.
    ScriptedSocket s;
    RecordingClient fresh;
    s.Feed(&fresh, stream, c.chunks);
    ASSERT_EQ(fresh.delivered.size(), payloads.size()) << c.name;
    for (std::size_t i = 0; i < payloads.size(); ++i) {
      EXPECT_EQ(fresh.delivered[i].type, 100 + i) << c.name;
      EXPECT_EQ(fresh.delivered[i].payload, payloads[i]) << c.name << " packet " << i;
      EXPECT_TRUE(fresh.delivered[i].terminated) << c.name;
    }
  }
}

TEST_F(NetClientTest, FullBufferDeliversWhatIsCompleteAndKeepsTheRest) {
  // A packet that ends exactly at the end of the buffer, then two that straddle it.
  Bytes exact = Packet(7, Bytes(NetClient::kRecvBufferSize - 4, 0xA5));
  Bytes a = Packet(8, Bytes(6000, 0x11));
  Bytes b = Packet(9, Bytes(6000, 0x22));
  socket.Feed(&client, Join({exact, a, b}));
  ASSERT_EQ(client.delivered.size(), 3u);
  EXPECT_EQ(client.delivered[0].payload.size(), NetClient::kRecvBufferSize - 4);
  // Header and payload fill all kRecvBufferSize bytes, so the zero behind this payload needs a
  // byte beyond them.
  EXPECT_TRUE(client.delivered[0].terminated);
  EXPECT_EQ(client.delivered[1].payload, Bytes(6000, 0x11));
  EXPECT_EQ(client.delivered[2].payload, Bytes(6000, 0x22));
  EXPECT_EQ(socket.closes, 0);
}

TEST_F(NetClientTest, SessionKeyAppliesFromTheNextPacketAlsoWithinOneRead) {
  const Bytes key(24, 0x3C);
  // The key packet's payload is one byte of key length followed by the key itself.
  client.onPacket = [&](const Delivered& d) {
    if (d.type == PKT_SESSION_KEY) client.SetSessionKey(d.payload.data() + 1, d.payload[0]);
  };
  Bytes keyPayload = {24};
  keyPayload.insert(keyPayload.end(), key.begin(), key.end());
  Bytes stream = Join({Packet(PKT_SESSION_KEY, keyPayload), Packet(PKT_GAME_DATA, Text("under the new key"), key)});
  // Both packets are pending at the first read. Deciphering everything received in one go would
  // treat the second with the old key, so the client has to work packet by packet.
  socket.Feed(&client, stream);
  ASSERT_EQ(client.delivered.size(), 2u);
  EXPECT_EQ(client.delivered[1].payload, Text("under the new key"));

  ASSERT_TRUE(client.SendGameId(U32Record{120081117}));
  // Sending has switched to the new key as well: 120081117 is 0x07284ADD, lowest byte first.
  EXPECT_EQ(Open(socket.sent.back(), key).payload, (Bytes{0xDD, 0x4A, 0x28, 0x07}));

  client.OnConnect(&socket, 0);  // a new connection starts under the default key again
  ASSERT_TRUE(client.SendGameId(U32Record{1}));
  EXPECT_EQ(Open(socket.sent.back()).payload, (Bytes{1, 0, 0, 0}));
}

TEST_F(NetClientTest, OversizedPacketClosesTheConnection) {
  // The first length is the smallest that does not fit, kRecvBufferSize + 1 with the header; the
  // second is the largest the 16-bit field can state.
  for (std::uint16_t length : {std::uint16_t(NetClient::kRecvBufferSize - 3), std::uint16_t(0xFFFF)}) {
    ScriptedSocket s;
    RecordingClient fresh;
    testing::internal::CaptureStdout();
    // Just two payload bytes follow the bad header, so the client has to refuse it by the stated
    // length and cannot wait for the packet to be complete.
    Bytes stream = Join({Packet(5, Text("fine")), {std::uint8_t(length), std::uint8_t(length >> 8), 1, 0, 9, 9}});
    s.Feed(&fresh, stream);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "缓冲区溢出");
    EXPECT_EQ(s.closes, 1) << length;
    ASSERT_EQ(fresh.delivered.size(), 1u) << "packets before it still arrive";
    EXPECT_EQ(fresh.delivered[0].payload, Text("fine"));
  }
}

TEST_F(NetClientTest, SendersFrameAndEncipherTheirRecords) {
  LoginRecord login;
  login.loginValue = 0x01020304;
  login.userIdHigh = 7;
  login.userIdLow = 0x80000001;
  std::memcpy(login.credential, "token", 5);
  GameDataBody body;
  body.id = 1025;
  body.length = 3;
  std::memcpy(body.data, "abc", 3);

  ASSERT_TRUE(client.SendHello(1));
  ASSERT_TRUE(client.SendHelloAck(ByteRecord{}));
  ASSERT_TRUE(client.SendGameId(U32Record{0x11223344}));
  ASSERT_TRUE(client.SendLogin(login));
  ASSERT_TRUE(client.SendKeepAlive(U16Record{1}));
  ASSERT_TRUE(client.SendLeave(ByteRecord{}));
  ASSERT_TRUE(client.SendGameData(body));

  Bytes loginBytes(32, 0);
  std::memcpy(loginBytes.data(), "token", 5);
  // After the 32 credential bytes come the high id word 7, the low id word 0x80000001 and the
  // login value 0x01020304, each lowest byte first.
  for (std::uint8_t b : {7, 0, 0, 0, 1, 0, 0, 0x80, 4, 3, 2, 1}) loginBytes.push_back(b);
  const SentPacket expected[] = {
      {PKT_HELLO, {1, 0, 0, 0}},
      {PKT_HELLO_ACK, {}},
      {PKT_GAME_ID, {0x44, 0x33, 0x22, 0x11}},
      {PKT_LOGIN, loginBytes},
      {PKT_KEEPALIVE, {1, 0}},
      {PKT_LEAVE, {}},
      {PKT_GAME_DATA_UP, {0x01, 0x04, 3, 0, 'a', 'b', 'c'}},
  };
  // One Send call for each packet, so header and payload leave together.
  ASSERT_EQ(socket.sent.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SentPacket got = Open(socket.sent[i]);
    EXPECT_EQ(got.type, expected[i].type);
    EXPECT_EQ(got.payload, expected[i].payload) << "packet " << i;
  }
  EXPECT_EQ(socket.sent[1].size(), 4u) << "a bare header";
  Bytes clear = {1, 0, 0, 0};
  // Open uses the same cipher class as the client, so a cipher that changed nothing would pass the
  // comparisons above. This check would notice it.
  EXPECT_NE(Bytes(socket.sent[0].begin() + 4, socket.sent[0].end()), clear) << "the payload is enciphered";
}

TEST_F(NetClientTest, GameDataOutsideTheSendBufferIsRefusedBeforeSending) {
  GameDataBody body;
  body.id = 1030;
  // Just past the limit, well past it, and negative: -1 must not pass as a small length or turn
  // into a huge unsigned one.
  for (std::int16_t length : {std::int16_t(NetClient::kMaxSendData + 1), std::int16_t(3072), std::int16_t(-1)}) {
    body.length = length;
    EXPECT_FALSE(client.SendGameData(body)) << length;
  }
  EXPECT_TRUE(socket.sent.empty());
  body.length = NetClient::kMaxSendData;
  ASSERT_TRUE(client.SendGameData(body));
  // The largest body fills the send buffer exactly: 4 bytes of packet header, 2 of id, 2 of length
  // and kMaxSendData of data.
  EXPECT_EQ(socket.sent.back().size(), NetClient::kSendBufferSize);

  // The hello is 8 bytes long and the socket takes 3 of them, which has to be reported as a
  // failure.
  socket.sendLimit = 3;
  EXPECT_FALSE(client.SendHello(1)) << "a short send";
}

TEST_F(NetClientTest, QueueKeepsOrderRefusesOversizeAndReusesNodesZeroed) {
  std::uint16_t id = 99;
  std::uint16_t length = 99;
  EXPECT_EQ(client.Peek(&id, &length), nullptr);
  // Peek leaves the caller's variables alone when the queue is empty, and Pop on an empty queue
  // does nothing.
  EXPECT_EQ(id, 99);
  client.Pop();
  client.Enqueue(30, nullptr, 0);
  EXPECT_EQ(client.Peek(&id, &length), nullptr) << "length 0 adds nothing";

  Bytes big(GameMessage::kMaxData + 1, 0xEE);
  client.Enqueue(31, big.data(), std::uint16_t(big.size()));
  EXPECT_EQ(client.Peek(&id, &length), nullptr) << "larger than a message";

  // Exactly the largest size is accepted. It also fills the node with 0xEE, so old bytes would
  // show when that node is used again below.
  client.Enqueue(25, big.data(), GameMessage::kMaxData);
  client.Enqueue(26, reinterpret_cast<const std::uint8_t*>("hi"), 2);
  const std::uint8_t* data = client.Peek(&id, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(id, 25);
  EXPECT_EQ(length, GameMessage::kMaxData);
  client.Pop();
  client.Enqueue(27, reinterpret_cast<const std::uint8_t*>("x"), 1);  // takes the freed node
  data = client.Peek(&id, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(id, 26);
  client.Pop();
  data = client.Peek(&id, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(id, 27);
  EXPECT_EQ(data[0], 'x');
  EXPECT_EQ(data[1], 0) << "a reused node starts zero-filled";
  // The last byte is checked too, since clearing just the start of a reused node would leave 0xEE
  // here.
  EXPECT_EQ(data[GameMessage::kMaxData - 1], 0);
}

// A server that sends faster than the frame takes its messages must not make the client
// hold memory without end.
TEST_F(NetClientTest, AQueueFullToItsBoundClosesTheConnectionAndSparesAreFewAfterwards) {
  file_test::LogCapture log;
  const std::uint8_t one[1] = {7};
  std::uint32_t kept = 0;
  // The second condition ends the loop even if the client did not close: every message holds at
  // least one byte, so the bound must be reached within that many rounds.
  while (socket.closes == 0 && kept < NetClient::kMaxQueuedBytes) {
    client.Enqueue(40, one, 1);
    // The message that brings about the close is not stored, so it is not counted either.
    if (socket.closes == 0) ++kept;
  }
  ASSERT_EQ(socket.closes, 1);
  EXPECT_GT(kept, 1000u) << "the bound is generous";
  EXPECT_LE(client.GetQueuedBytes(), NetClient::kMaxQueuedBytes);
  EXPECT_TRUE(log.Has("Game messages waiting exceed 8388608 bytes, connection closed")) << log.Text();

  const std::uint32_t full = client.GetQueuedBytes();
  // Once the queue is full, further messages are dropped without a second close, and the ones
  // already waiting stay in place.
  client.Enqueue(41, one, 1);
  EXPECT_EQ(socket.closes, 1) << "closed once";
  EXPECT_EQ(client.GetQueuedBytes(), full) << "dropped";

  std::uint16_t id = 0;
  std::uint16_t length = 0;
  std::uint32_t taken = 0;
  while (client.Peek(&id, &length) != nullptr) {
    EXPECT_EQ(id, 40);
    client.Pop();
    ++taken;
  }
  // Everything accepted before the close can still be taken, in full number.
  EXPECT_EQ(taken, kept);
  EXPECT_EQ(client.GetQueuedBytes(), 0u);
  // Draining leaves no more than kSpareNodes nodes for reuse, far fewer than were queued, so a
  // single burst does not hold its memory afterwards.
  EXPECT_EQ(client.GetSpareNodeCount(), NetClient::kSpareNodes);

  client.Enqueue(42, one, 1);
  ASSERT_NE(client.Peek(&id, &length), nullptr) << "a drained queue takes messages again";
  EXPECT_EQ(id, 42);
  // The new message took one of the spare nodes instead of a new one.
  EXPECT_EQ(client.GetSpareNodeCount(), NetClient::kSpareNodes - 1);
}

TEST_F(NetClientTest, ConnectReadsThePortAndReplacesTheSocket) {
  EXPECT_EQ(socket.host, "127.0.0.1");
  EXPECT_EQ(socket.port, 5000);
  EXPECT_EQ(socket.sink, &client);
  // The port is read as a leading number: blanks and a sign are accepted, reading stops at the
  // first other character, text without digits gives 0, and a value too large is held at INT_MAX.
  struct Case {
    const char* text;
    std::int32_t port;
  } cases[] = {{" \t42", 42}, {"+12x", 12}, {"-3", -3}, {"abc", 0}, {"", 0}, {"99999999999", INT_MAX}};
  for (const Case& c : cases) {
    ScriptedSocket next;
    g_nextSocket = &next;
    ASSERT_EQ(client.Connect(nullptr, "h", c.text), 1);
    EXPECT_EQ(next.port, c.port) << c.text;
    g_nextSocket = &socket;
    client.Connect(nullptr, "h", "1");  // releases next while it still lives
    EXPECT_EQ(next.releases, 1);
  }
  EXPECT_EQ(client.GetSocket(), &socket);

  // Without a library Connect fails with 0, yet it has already let go of the old socket, so the
  // senders and StartHandshake find none and report failure.
  g_pfnZNLInterface = nullptr;
  EXPECT_EQ(client.Connect(nullptr, "h", "1"), 0);
  EXPECT_EQ(client.GetSocket(), nullptr);
  EXPECT_FALSE(client.SendHello(1)) << "no socket, nothing sent";
  EXPECT_EQ(client.StartHandshake(), 0);
}

TEST_F(NetClientTest, ConnectAndCloseArePostedToTheWindow) {
  // An error code of 0 is posted as 1, meaning success or an orderly close. Other codes, such as
  // 111 or a close from this side, are posted as 0.
  client.OnConnect(&socket, 0);
  client.OnConnect(&socket, 111);
  client.OnClose(&socket, 0);
  client.OnClose(&socket, ZNL_ERROR_LOCAL_CLOSE);
  const Posted expected[] = {{WM_NET_CONNECT, 1}, {WM_NET_CONNECT, 0}, {WM_NET_CLOSE, 1}, {WM_NET_CLOSE, 0}};
  ASSERT_EQ(client.posted.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(client.posted[i].message, expected[i].message);
    EXPECT_EQ(client.posted[i].wParam, expected[i].wParam);
  }
  // None of the calls above sends anything, so the hello is the first packet on the socket.
  client.StartHandshake();
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_EQ(Open(socket.sent[0]).type, PKT_HELLO);
}

}  // namespace

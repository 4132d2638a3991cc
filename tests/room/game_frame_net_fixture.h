// A built room frame connected to a socket of the test's own: what the frame sends is kept
// as packets and opened with the key in force, and packets reach the frame as the network
// client delivers them. The game view records every room event it gets.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "build_settings.h"
#include "room/aes_cfb_cipher.h"
#include "room/frame/game_frame.h"
#include "room/game_view_base.h"
#include "room/net_client.h"
#include "room/packet_types.h"
#include "tests/room/game_frame_fixture.h"
#include "tests/support/idle_socket.h"
#include "ui/rich_view.h"

namespace frametest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes& PutLe(Bytes& b, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return b;
}

inline Bytes& PutText(Bytes& b, std::size_t at, const std::string& text) {
  std::memcpy(&b[at], text.data(), text.size());
  return b;
}

inline std::string Describe(const SeatRecord& r) {
  return std::string(r.name) + "/" + std::to_string(r.userId) + "/seat" + std::to_string(r.seat) + "/state" +
         std::to_string(r.state);
}

// The view the factory makes for these tests: each room event as one line.
class LoggingView : public GameViewBase {
 public:
  std::int32_t OnGameMessage(std::uint16_t id, const std::uint8_t*, std::uint16_t length) override {
    return Log("OnGameMessage(" + std::to_string(id) + "," + std::to_string(length) + ")"), 1;
  }
  void SetStartCountdownSeat(std::uint8_t local, std::uint32_t seconds) override {
    Log("SetStartCountdownSeat(" + std::to_string(local) + "," + std::to_string(seconds) + ")");
  }
  void OnGameStarted() override { Log("OnGameStarted"); }
  void OnPlayerEnter(SeatRecord r, std::uint32_t self) override {
    Log("OnPlayerEnter(" + Describe(r) + "," + std::to_string(self) + ")");
  }
  void OnPlayerLeave(SeatRecord r, std::uint32_t self) override {
    Log("OnPlayerLeave(" + Describe(r) + "," + std::to_string(self) + ")");
  }
  void OnPlayerUpdate(SeatRecord r) override { Log("OnPlayerUpdate(" + Describe(r) + ")"); }
  void OnPlayerState(SeatRecord r) override { Log("OnPlayerState(" + Describe(r) + ")"); }
  void GetSeatEmoteRect(SeatRecord r, std::int32_t rect[4]) override {
    Log("GetSeatEmoteRect(" + Describe(r) + ")");
    rect[0] = 10;
    rect[1] = 20;
    rect[2] = 110;
    rect[3] = 70;
  }
  void OnNotice(const char* caption, const char* text) override {
    Log(std::string("OnNotice(") + caption + "," + text + ")");
  }
  void OnWebUrl(std::string url, std::uint32_t kind) override {
    Log("OnWebUrl(" + url + "," + std::to_string(kind) + ")");
  }
  void ShowStartButton(std::uint32_t show) override { Log("ShowStartButton(" + std::to_string(show) + ")"); }
  void ResetSeats() override { Log("ResetSeats"); }

  void Log(const std::string& call) { calls.push_back(call); }
  std::vector<std::string> calls;
};

inline GameViewBase* MakeLoggingView() { return new LoggingView(); }

// Keeps what the frame sends; receives nothing.
class KeepingSocket : public test_support::IdleSocket {
 public:
  void Release() override { ++releases; }
  std::int32_t Close() override { return ++closes, 1; }
  void SetSink(NetSink* s) override { sink = s; }
  std::int32_t Send(const std::uint8_t* data, std::int32_t length, std::int32_t) override {
    sent.emplace_back(data, data + length);
    return length;
  }

  NetSink* sink = nullptr;
  std::vector<Bytes> sent;
  int releases = 0;
  int closes = 0;
};

inline KeepingSocket*& NextSocket() {
  static KeepingSocket* next = nullptr;
  return next;
}

inline ZozIrurSocket* MakeKeepingSocket(std::uint32_t, std::uint32_t) { return NextSocket(); }

// A packet the frame sent: its type and payload deciphered with key (empty: the default).
struct Sent {
  std::uint16_t type = 0;
  Bytes payload;
};

inline Sent Open(const Bytes& wire, const Bytes& key = {}) {
  Sent out;
  if (wire.size() < 4) return ADD_FAILURE() << "short packet", out;
  std::size_t length = wire[0] | (wire[1] << 8);
  EXPECT_EQ(length + 4, wire.size());
  out.type = static_cast<std::uint16_t>(wire[2] | (wire[3] << 8));
  out.payload.assign(wire.begin() + 4, wire.end());
  AesCfbCipher cipher;
  if (!key.empty()) cipher.SetKey(key.data(), static_cast<std::uint16_t>(key.size()));
  cipher.Decrypt(out.payload.data(), out.payload.data(), static_cast<std::uint32_t>(out.payload.size()),
                 build_settings::kRoomIv, 0);
  return out;
}

// A UserInfo body: id words, nickname, sex, member flag, the counters, state and seat.
inline Bytes UserBody(std::uint32_t high, std::uint32_t low, const std::string& name, std::int16_t state,
                      std::int16_t seat, std::uint8_t male = 1, std::uint32_t member = 0) {
  Bytes b(RMSG_PLAYER_ENTER_SIZE, 0);
  PutLe(b, 0, high, 4);
  PutText(b, 8, name);
  PutLe(b, 136, male, 1);
  PutLe(b, 137, member, 4);
  PutLe(b, 183, 1000, 8);
  PutLe(b, 191, 50, 8);
  PutLe(b, 211, 3, 4);
  PutLe(b, 227, static_cast<std::uint16_t>(state), 2);
  PutLe(b, 229, static_cast<std::uint16_t>(seat), 2);
  return PutLe(b, 4, low, 4);
}

inline Bytes IdBody(std::size_t size, std::uint32_t high, std::uint32_t low) {
  Bytes b(size, 0);
  PutLe(b, 0, high, 4);
  return PutLe(b, 4, low, 4);
}

class NetFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (HasFatalFailure()) return;
    factory_.create = &MakeLoggingView;
    NextSocket() = &socket_;
    g_pfnZNLInterface = &MakeKeepingSocket;
    ASSERT_TRUE(Build());
    ASSERT_NE(frame_->GetSocket(), nullptr);
    frame_->SetGameId(120081117);
    frame_->lines.clear();
    Log().clear();
  }
  void TearDown() override {
    FrameTest::TearDown();
    NextSocket() = nullptr;
  }

  LoggingView& Viewer() const { return *static_cast<LoggingView*>(frame_->m_pGameView); }
  std::vector<std::string>& Log() const { return Viewer().calls; }

  // A packet as the network client hands it over: the deciphered payload.
  void Deliver(std::uint16_t type, const Bytes& payload) {
    Bytes copy = payload;
    copy.push_back(0);
    frame_->OnNetPacket(static_cast<std::int16_t>(type), copy.data(), static_cast<std::int32_t>(payload.size()));
  }

  // A room message through the connection: the game-data packet, then one update's pump.
  void Receive(std::uint16_t id, const Bytes& body) {
    Bytes payload(4, 0);
    PutLe(payload, 0, id, 2);
    PutLe(payload, 2, body.size(), 2);
    payload.insert(payload.end(), body.begin(), body.end());
    Deliver(PKT_GAME_DATA, payload);
    frame_->PumpRoomMessage();
  }

  int Handle(std::uint16_t id, const Bytes& body) {
    return frame_->OnRoomMessage(id, body.data(), static_cast<std::uint32_t>(body.size()));
  }

  void EnterOwn(std::int16_t seat = 1, std::int16_t state = 0) {
    Receive(RMSG_PLAYER_ENTER, UserBody(kOwnIdHigh, kOwnIdLow, "me", state, seat));
  }

  // The game-data bodies sent since the last call, as (id, body).
  std::vector<std::pair<std::uint16_t, Bytes>> SentGameData() {
    std::vector<std::pair<std::uint16_t, Bytes>> out;
    for (const Bytes& wire : socket_.sent) {
      Sent s = Open(wire, key_);
      if (s.type != PKT_GAME_DATA_UP || s.payload.size() < 4) continue;
      std::uint16_t length = static_cast<std::uint16_t>(s.payload[2] | (s.payload[3] << 8));
      EXPECT_EQ(length + 4u, s.payload.size());
      out.emplace_back(static_cast<std::uint16_t>(s.payload[0] | (s.payload[1] << 8)),
                       Bytes(s.payload.begin() + 4, s.payload.end()));
    }
    socket_.sent.clear();
    return out;
  }

  // The chat view's page after its template.
  std::string ChatPage() const {
    std::string page = frame_->m_lpTextView->GetView()->GetBrowser()->GetSource();
    return page.substr(frame_->m_lpTextView->GetTemplate().size());
  }

  KeepingSocket socket_;
  Bytes key_;  // the session key the frame sends under; empty: the default
};

}  // namespace frametest

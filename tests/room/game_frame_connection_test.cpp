// The frame against the local room server: it connects, logs in and sits in its room; the
// keep-alive starts once a player entered; an allowed close sends the leave packet; a refused
// connection shows its line and counts down, and so does one to a server that never speaks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "room/packet_types.h"
#include "tests/room/game_frame_fixture.h"
#include "tests/support/program_modules.h"
#include "tools/room_server/room_server.h"

using namespace std::chrono_literals;

namespace {

class GameFrameConnectionTest : public frametest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(test_support::NetLibraryFactory(), nullptr) << "the network library in the program folder";
    g_pfnZNLInterface = test_support::NetLibraryFactory();
  }
  // Builds the frame against a server on port, its window's messages routed to it.
  void BuildAgainst(int port) {
    WriteLaunchBlock(port);
    ASSERT_TRUE(Build());
    frametest::RoutedFrame() = frame_;
  }
  // The frame loop: messages, then one update of the frame; about five seconds at most,
  // counted in real sleeps (a test's clock may stand still).
  bool RunUntil(const std::function<bool()>& done, int turns = 2500) {
    platform::MSG msg;
    for (int turn = 0; turn < turns; ++turn) {
      while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
      frame_->OnUpdate(1.0f / 30);
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  bool HasLine(const std::string& text) {
    for (const auto& line : frame_->lines) {
      if (line.first == text) return true;
    }
    return false;
  }
};

TEST_F(GameFrameConnectionTest, LogsInSitsAtTheTableAndKeepsTheConnectionAlive) {
  RoomServer server(test_support::NetLibraryFactory(), RoomServerOptions{});
  ASSERT_TRUE(server.Start());
  BuildAgainst(server.port());
  EXPECT_TRUE(RunUntil([&] { return frame_->m_bEntered != 0; })) << "the own player's entry";
  EXPECT_TRUE(HasLine("网络连接成功!"));
  EXPECT_TRUE(server.WaitForPacket(PKT_LOGIN, 1, 2s));
  EXPECT_TRUE(RunUntil([&] { return server.WaitForPacket(PKT_KEEPALIVE, 1, 0ms); }))
      << "the first keep-alive follows the first entry";
  ReceivedPacket keepAlive;
  ASSERT_TRUE(server.WaitForPacket(PKT_KEEPALIVE, 1, 0ms, &keepAlive));
  EXPECT_EQ(keepAlive.payload, (std::vector<std::uint8_t>{1, 0}));
  // Further updates within the minute send no second one.
  for (int i = 0; i < 30; ++i) frame_->OnUpdate(1.0f / 30);
  EXPECT_FALSE(server.WaitForPacket(PKT_KEEPALIVE, 2, 200ms));
}

std::uint32_t g_fakeNow = 0;
std::uint32_t FakeNow() { return g_fakeNow; }

TEST_F(GameFrameConnectionTest, KeepAlivesFollowOnceAMinute) {
  // The frame's clock stands still until the test moves it.
  g_fakeNow = 1000000;
  platform::SetFakeClock(FakeNow);
  RoomServer server(test_support::NetLibraryFactory(), RoomServerOptions{});
  ASSERT_TRUE(server.Start());
  BuildAgainst(server.port());
  ASSERT_TRUE(RunUntil([&] { return server.WaitForPacket(PKT_KEEPALIVE, 1, 0ms); }));
  auto updateAt = [&](std::uint32_t seconds) {
    g_fakeNow = 1000000 + seconds * 1000;
    frame_->OnUpdate(1.0f / 30);
  };
  updateAt(60);
  EXPECT_FALSE(server.WaitForPacket(PKT_KEEPALIVE, 2, 200ms)) << "a minute has not passed yet";
  updateAt(61);
  EXPECT_TRUE(server.WaitForPacket(PKT_KEEPALIVE, 2, 2s));
  updateAt(120);
  updateAt(121);
  EXPECT_FALSE(server.WaitForPacket(PKT_KEEPALIVE, 3, 200ms));
  updateAt(122);
  EXPECT_TRUE(server.WaitForPacket(PKT_KEEPALIVE, 3, 2s));
}

TEST_F(GameFrameConnectionTest, AnAllowedCloseSendsTheLeavePacket) {
  RoomServer server(test_support::NetLibraryFactory(), RoomServerOptions{});
  ASSERT_TRUE(server.Start());
  BuildAgainst(server.port());
  ASSERT_TRUE(RunUntil([&] { return frame_->m_bEntered != 0; }));
  View()->canQuit = 0;
  EXPECT_EQ(frame_->OnCloseQuery(), 0);
  EXPECT_FALSE(server.WaitForPacket(PKT_LEAVE, 1, 200ms)) << "a veto sends nothing";
  View()->canQuit = 1;
  EXPECT_EQ(frame_->OnCloseQuery(), 1);
  EXPECT_TRUE(server.WaitForPacket(PKT_LEAVE, 1, 2s));
}

// Accepts connections and never sends a byte.
class SilentServer : public NetSink {
 public:
  SilentServer() : listener_(test_support::NetLibraryFactory()(ZNL_INTERFACE_VERSION, 0)) {
    listener_->SetSink(this);
    listening_ = listener_->Listen(0, "127.0.0.1") == 1;
  }
  ~SilentServer() {
    listener_->Release();
    if (ZozIrurSocket* s = accepted_.load()) s->Release();
  }
  void OnAccept(ZozIrurSocket*, ZozIrurSocket* accepted) override {
    if (ZozIrurSocket* old = accepted_.exchange(accepted)) old->Release();
  }
  bool listening() const { return listening_; }
  int port() { return listener_->GetLocalPort(); }
  bool HasAccepted() const { return accepted_.load() != nullptr; }

 private:
  ZozIrurSocket* listener_;
  std::atomic<ZozIrurSocket*> accepted_{nullptr};
  bool listening_ = false;
};

TEST_F(GameFrameConnectionTest, AServerThatNeverSpeaksLosesTheConnectionAfterTheHandshakesTime) {
  g_fakeNow = 1000000;
  platform::SetFakeClock(FakeNow);
  SilentServer server;
  ASSERT_TRUE(server.listening());
  BuildAgainst(server.port());
  ASSERT_TRUE(RunUntil([&] { return HasLine("网络连接成功!") && server.HasAccepted(); }));
  g_fakeNow += GameFrame::kHandshakeTimeoutMs - 1000;
  EXPECT_FALSE(RunUntil([&] { return HasLine("[系统提示]网络连接断开!"); }, 50)) << "a slow server still has time";
  g_fakeNow += 1000;
  EXPECT_TRUE(RunUntil([&] { return HasLine("[系统提示]网络连接断开!"); }));
  EXPECT_TRUE(platform::KillTimer(root_.hwnd, TIMER_AUTOCLOSE)) << "the countdown runs";
}

TEST_F(GameFrameConnectionTest, ARefusedConnectionShowsItsLineAndStartsTheCountdown) {
  int port = 0;
  {
    // A port that was just free and is closed again.
    RoomServer gone(test_support::NetLibraryFactory(), RoomServerOptions{});
    ASSERT_TRUE(gone.Start());
    port = gone.port();
  }
  BuildAgainst(port);
  EXPECT_TRUE(RunUntil([&] { return HasLine("网络连接失败!"); }));
  EXPECT_FALSE(HasLine("网络连接成功!"));
  EXPECT_TRUE(platform::KillTimer(root_.hwnd, TIMER_AUTOCLOSE)) << "the countdown runs";
}

}  // namespace

// The module's socket: a TCP connection or listener over POSIX sockets with one I/O thread.
// The thread owns the descriptor, resolves and connects, moves bytes between the connection
// and two bounded buffers, and makes every sink call. Callers only touch the buffers under
// the lock and wake the thread through an eventfd, so no call of theirs waits for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net_library/zoz_irur.h"

namespace znl {

class Socket final : public ZozIrurSocket {
 public:
  static constexpr std::size_t kReceiveCapacity = 64 * 1024;
  static constexpr std::size_t kSendCapacity = 1024 * 1024;
  static constexpr int kFlushLimitMs = 3000;

  // An idle socket; null when no eventfd can be made.
  static Socket* Create();

  void Release() override;
  void SetSink(NetSink* sink) override;
  std::int32_t GetState() override;
  std::int32_t GetLastError() override;
  std::int32_t GetQueuedBytes() override;
  std::int32_t GetAvailableBytes() override;
  std::int32_t GetLocalPort() override;
  std::int32_t Close() override;
  std::int32_t Connect(std::int32_t port, const char* host) override;
  std::int32_t Listen(std::int32_t port, const char* host) override;
  std::int32_t Unused10() override { return -1; }
  std::int32_t Unused11() override { return -1; }
  std::int32_t Unused12() override { return -1; }
  std::int32_t Send(const std::uint8_t* data, std::int32_t length, std::int32_t flags) override;
  std::int32_t Unused14() override { return -1; }
  std::int32_t Receive(std::uint8_t* buffer, std::int32_t room, std::int32_t flags) override;

 private:
  enum class Stop { kNone, kClose, kRelease };

  explicit Socket(int wake);
  ~Socket();

  void Wake();
  void DrainWake();
  Stop PendingStop();
  NetSink* CurrentSink();
  void ThreadMain(void (Socket::*body)());

  void RunConnect();
  int OpenConnection(std::int32_t* error);
  bool WaitConnected(int fd, std::int32_t* error);
  void RunConnected();
  void RunListen();
  void AcceptOne();

  // One step each; false when the connection failed (error set) or ended (error 0).
  bool WriteSome(std::int32_t* error);
  bool ReadSome(std::int32_t* error);
  // OnReceive while bytes wait and the sink keeps taking some.
  void DeliverReceived();
  // Writes what is queued, for at most kFlushLimitMs.
  void Flush();
  // Closes the descriptor and tells the sink: OnConnect (error) while connecting, else OnClose.
  void Finish(std::int32_t error, bool connecting);

  std::mutex lock_;
  NetSink* sink_ = nullptr;
  std::int32_t state_ = ZNL_STATE_IDLE;
  std::int32_t lastError_ = 0;
  std::int32_t localPort_ = 0;
  Stop stop_ = Stop::kNone;
  bool selfDelete_ = false;
  bool accepted_ = false;  // made by a listener; its thread starts with the first sink
  std::vector<std::uint8_t> sendQueue_;
  std::size_t inFlight_ = 0;  // taken from sendQueue_ by the thread, not yet written
  std::vector<std::uint8_t> received_;
  std::size_t receivedHead_ = 0;

  // Owned by the I/O thread (or by the starter before it runs).
  int fd_ = -1;
  const int wake_;
  std::string host_;
  std::int32_t port_ = 0;
  std::vector<std::uint8_t> outgoing_;
  std::size_t outgoingHead_ = 0;
  std::thread thread_;
};

}  // namespace znl

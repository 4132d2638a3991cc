// The client end of the room connection. It opens the socket of the network library, cuts
// the received stream into packets, deciphers each one and hands it synchronously to the
// frame's window (WM_NET_PACKET); connect and close reach the window as posted messages.
// It builds, enciphers and sends the client's packets and keeps the locked queue of received
// game messages between the packet handler and the frame's update.
#pragma once
#include <cstdint>
#include <mutex>

#include "platform/net_library/zoz_irur.h"
#include "platform/types.h"
#include "room/aes_cfb_cipher.h"
#include "room/records.h"

inline constexpr platform::UINT WM_NET_CONNECT = 0x400 + 200;  // posted; wParam 1 connected, 0 failed
inline constexpr platform::UINT WM_NET_PACKET = 0x400 + 201;   // sent; wParam type | length << 16, lParam payload
inline constexpr platform::UINT WM_NET_CLOSE = 0x400 + 202;    // posted; wParam 1 closed in order, 0 by an error

// The socket factory of the network library; the program entry sets it when it loads the
// library. Null: no socket can be made.
extern ZNLInterfaceProc g_pfnZNLInterface;

// On the wire: u16 payload length, u16 type (little-endian), then the enciphered payload.
struct PacketHeader {
  static constexpr std::uint32_t kSize = 4;
  std::uint16_t length = 0;
  std::uint16_t type = 0;
};

struct GameMessage {
  static constexpr std::uint16_t kMaxData = 2048;
  std::uint16_t id = 0;
  std::uint16_t length = 0;
  std::uint8_t data[kMaxData] = {};
};

class NetClient : public NetSink {
 public:
  static constexpr std::uint32_t kSendBufferSize = 2048;
  static constexpr std::uint32_t kRecvBufferSize = 10240;
  // A game-data body fits the send buffer with both headers.
  static constexpr std::int32_t kMaxSendData = kSendBufferSize - PacketHeader::kSize - 4;

  NetClient();
  virtual ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // 1 when connecting started (the outcome comes as WM_NET_CONNECT), 0 without a socket.
  int Connect(platform::HWND window, const char* host, const char* port);
  // Sends the hello packet when there is a socket; always 0.
  int StartHandshake();
  ZozIrurSocket* GetSocket() const { return socket_; }
  // Ends the connection: the socket is released, which stops its thread, so no sink call
  // runs after this returns. The owner calls it before its own destruction begins: the
  // socket's thread calls this object's virtual operations, whose table a destructor rewrites.
  void Disconnect();
  bool SetSessionKey(const std::uint8_t* key, std::uint8_t length);

  // Each true when the socket took the whole packet.
  bool SendHello(std::uint32_t value);
  bool SendHelloAck(ByteRecord record);
  bool SendGameId(U32Record record);
  bool SendLogin(LoginRecord record);
  bool SendKeepAlive(U16Record record);
  bool SendLeave(ByteRecord record);
  // Refused (logged, nothing sent) when the body's length lies outside 0 to kMaxSendData.
  bool SendGameData(GameDataBody body);

  // The received game messages, oldest first. A message larger than GameMessage::kMaxData
  // is dropped with a log line; length 0 adds nothing. A server that sends faster than the
  // frame takes its messages would hold memory without end: once the queued messages hold
  // kMaxQueuedBytes, a further one is dropped and the connection closed with a log line, as
  // for a packet too large for the receive buffer. Peek answers the oldest message's data
  // (valid until Pop) or null when the queue is empty.
  static constexpr std::uint32_t kMaxQueuedBytes = 8u << 20;
  // Taken messages keep at most this many nodes for reuse; the others are freed.
  static constexpr std::uint32_t kSpareNodes = 16;
  void Enqueue(std::uint16_t id, const std::uint8_t* data, std::uint16_t length);
  const std::uint8_t* Peek(std::uint16_t* id, std::uint16_t* length);
  void Pop();
  std::uint32_t GetQueuedBytes();
  std::uint32_t GetSpareNodeCount();

  // Called by the network library on its thread, one at a time.
  void OnReceive(ZozIrurSocket* socket, std::uint32_t available) override;
  void OnConnect(ZozIrurSocket* socket, std::int32_t error) override;
  void OnClose(ZozIrurSocket* socket, std::int32_t error) override;

 protected:
  // Delivery to the frame's window: platform::PostMessage and platform::SendMessage. Tests
  // observe the messages by replacing them.
  virtual bool PostToWindow(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  virtual platform::LRESULT SendToWindow(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

 private:
  struct Node {
    GameMessage message;
    Node* next = nullptr;
  };

  template <typename Record>
  bool SendRecord(std::uint16_t type, std::uint32_t capacity, const Record& record);
  void DeliverPacket(std::uint16_t type, std::uint8_t* payload, std::uint16_t length);
  Node* AllocMessage();
  void FreeMessage(Node* node);

  AesCfbCipher cipher_;
  std::uint8_t sendBuffer_[kSendBufferSize] = {};
  ZozIrurSocket* socket_ = nullptr;
  std::mutex queueLock_;
  // One byte more than the buffer holds: the byte after a payload is 0 while it is delivered.
  std::uint8_t recvBuffer_[kRecvBufferSize + 1] = {};
  std::uint32_t held_ = 0;
  platform::HWND window_ = nullptr;
  Node* freeList_ = nullptr;
  std::uint32_t spareNodes_ = 0;
  Node* queueHead_ = nullptr;
  Node* queueTail_ = nullptr;
  std::uint32_t queuedBytes_ = 0;  // what the queued nodes take, sizeof(Node) each
  bool queueOverflowed_ = false;    // since the last Connect
};

#include "room/net_client.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "build_settings.h"
#include "engine/log_limiter.h"
#include "engine/runtime.h"
#include "platform/window/window.h"
#include "room/packet_types.h"

ZNLInterfaceProc g_pfnZNLInterface = nullptr;

namespace {

// The port text as a decimal number: leading blanks and a sign, digits up to the first other
// character, none giving 0; values beyond the i32 range stop at its ends.
std::int32_t ParsePort(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Pinned at 2147483648, one above INT_MAX, so further digits cannot overflow the long long.
    // Negated, that is exactly the i32 minimum; unsigned text is cut to 2147483647 below.
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<std::int32_t>(value);
}

// The server decides how large its messages are.
constinit LogLimiter g_droppedMessages("game messages dropped");

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

NetClient::NetClient() = default;

NetClient::~NetClient() {
  Disconnect();
  for (Node* list : {queueHead_, freeList_}) {
    while (list != nullptr) {
      Node* next = list->next;
      delete list;
      list = next;
    }
  }
}

void NetClient::Disconnect() {
  if (socket_ == nullptr) return;
  socket_->Release();
  socket_ = nullptr;
}

int NetClient::Connect(platform::HWND window, const char* host, const char* port) {
  Disconnect();
  socket_ = g_pfnZNLInterface != nullptr ? g_pfnZNLInterface(ZNL_INTERFACE_VERSION, 0) : nullptr;
  if (socket_ == nullptr) {
    EngineLog(LOG_INFO, "Can't create socket!");
    return 0;
  }
  socket_->SetSink(this);
  window_ = window;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    queueOverflowed_ = false;
  }
  socket_->Connect(ParsePort(port), host);
  return 1;
}

int NetClient::StartHandshake() {
  if (socket_ != nullptr) SendHello(1);
  return 0;
}

bool NetClient::SetSessionKey(const std::uint8_t* key, std::uint8_t length) { return cipher_.SetKey(key, length); }

// capacity counts the 4 header bytes too: 48 for the 44-byte login. It fills the length field as a
// placeholder until the size is known. For a hello the size is 8, so the field becomes 4 and only
// the 4 bytes after the header are enciphered. Sends share sendBuffer_ without a lock, so they
// must not overlap.
template <typename Record>
bool NetClient::SendRecord(std::uint16_t type, std::uint32_t capacity, const Record& record) {
  if (socket_ == nullptr) return false;
  std::memset(sendBuffer_, 0, sizeof sendBuffer_);
  obios out(sendBuffer_, capacity);
  out << static_cast<std::uint16_t>(capacity) << type << record;
  std::int32_t size = out.Size();
  out.Seek(0, 0) << static_cast<std::uint16_t>(size - PacketHeader::kSize);
  std::uint8_t* payload = sendBuffer_ + PacketHeader::kSize;
  std::uint32_t length = static_cast<std::uint32_t>(size) - PacketHeader::kSize;
  if (!cipher_.Encrypt(payload, payload, length, build_settings::kRoomIv, 0)) return false;
  return socket_->Send(sendBuffer_, size, 0) == size;
}

bool NetClient::SendHello(std::uint32_t value) { return SendRecord(PKT_HELLO, 8, U32Record{value}); }
bool NetClient::SendHelloAck(ByteRecord record) { return SendRecord(PKT_HELLO_ACK, 5, record); }
bool NetClient::SendGameId(U32Record record) { return SendRecord(PKT_GAME_ID, 8, record); }
bool NetClient::SendLogin(LoginRecord record) { return SendRecord(PKT_LOGIN, 48, record); }
bool NetClient::SendKeepAlive(U16Record record) { return SendRecord(PKT_KEEPALIVE, 6, record); }
bool NetClient::SendLeave(ByteRecord record) { return SendRecord(PKT_LEAVE, 5, record); }

bool NetClient::SendGameData(GameDataBody body) {
  // GameDataBody has room for 3072 bytes, but 2048 less the packet header and the body's id and
  // length leaves 2040.
  if (body.length < 0 || body.length > kMaxSendData) {
    EngineLog(LOG_INFO, "Game message %u of %d bytes not sent: a packet carries at most %d", body.id, body.length,
              kMaxSendData);
    return false;
  }
  return SendRecord(PKT_GAME_DATA_UP, kSendBufferSize, body);
}

// Enqueue calls this with queueLock_ held; taking it again here would fail, as std::mutex is not
// recursive.
NetClient::Node* NetClient::AllocMessage() {
  Node* node = freeList_;
  if (node != nullptr) {
    freeList_ = node->next;
    --spareNodes_;
    node->message = GameMessage{};
    node->next = nullptr;
  } else {
    node = new Node;
  }
  return node;
}

void NetClient::FreeMessage(Node* node) {
  if (spareNodes_ >= kSpareNodes) {
    delete node;
    return;
  }
  node->next = freeList_;
  freeList_ = node;
  ++spareNodes_;
}

void NetClient::Enqueue(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
  if (length == 0) return;
  if (length > GameMessage::kMaxData) {
    g_droppedMessages.Log("Game message %u of %u bytes dropped: larger than %u", id, length, GameMessage::kMaxData);
    return;
  }
  std::lock_guard<std::mutex> guard(queueLock_);
  if (queuedBytes_ + sizeof(Node) > kMaxQueuedBytes) {
    if (!queueOverflowed_) {
      queueOverflowed_ = true;
      EngineLog(LOG_INFO, "Game messages waiting exceed %u bytes, connection closed", kMaxQueuedBytes);
      if (socket_ != nullptr) socket_->Close();
    }
    return;
  }
  queuedBytes_ += sizeof(Node);
  Node* node = AllocMessage();
  node->message.id = id;
  node->message.length = length;
  std::memcpy(node->message.data, data, length);
  if (queueTail_ != nullptr) {
    queueTail_->next = node;
  } else {
    queueHead_ = node;
  }
  queueTail_ = node;
}

// The pointer outlives the lock because Enqueue only appends at the tail and Pop alone removes the
// head; Peek and Pop therefore belong to one consumer. On an empty queue id and length stay
// untouched.
const std::uint8_t* NetClient::Peek(std::uint16_t* id, std::uint16_t* length) {
  std::lock_guard<std::mutex> guard(queueLock_);
  if (queueHead_ == nullptr) return nullptr;
  *id = queueHead_->message.id;
  *length = queueHead_->message.length;
  return queueHead_->message.data;
}

void NetClient::Pop() {
  std::lock_guard<std::mutex> guard(queueLock_);
  Node* node = queueHead_;
  if (node == nullptr) return;
  queueHead_ = node->next;
  // Otherwise the next Enqueue would link its message behind a spare or deleted node and leave the
  // head null.
  if (queueHead_ == nullptr) queueTail_ = nullptr;
  queuedBytes_ -= sizeof(Node);
  FreeMessage(node);
}

std::uint32_t NetClient::GetQueuedBytes() {
  std::lock_guard<std::mutex> guard(queueLock_);
  return queuedBytes_;
}

std::uint32_t NetClient::GetSpareNodeCount() {
  std::lock_guard<std::mutex> guard(queueLock_);
  return spareNodes_;
}

void NetClient::OnConnect(ZozIrurSocket*, std::int32_t error) {
  if (error == 0) {
    // Set before the post, so that a hello sent in answer to WM_NET_CONNECT is enciphered with
    // this key.
    cipher_.UseDefaultKey();
    PostToWindow(WM_NET_CONNECT, 1, 0);
  } else {
    PostToWindow(WM_NET_CONNECT, 0, 0);
  }
}

void NetClient::OnClose(ZozIrurSocket*, std::int32_t error) { PostToWindow(WM_NET_CLOSE, error == 0 ? 1 : 0, 0); }

// Makes one Receive per call, into the space behind the held_ bytes. What stays behind afterwards
// is an incomplete packet that fits the buffer, so at least one byte is free for the next call.
void NetClient::OnReceive(ZozIrurSocket* socket, std::uint32_t) {
  std::int32_t n = socket->Receive(recvBuffer_ + held_, static_cast<std::int32_t>(kRecvBufferSize - held_), 0);
  if (n <= 0) return;
  held_ += static_cast<std::uint32_t>(n);
  std::uint32_t pos = 0;
  while (held_ - pos >= PacketHeader::kSize) {
    std::uint16_t length = ReadU16(recvBuffer_ + pos);
    std::uint16_t type = ReadU16(recvBuffer_ + pos + 2);
    std::uint32_t total = length + PacketHeader::kSize;
    if (total > kRecvBufferSize) {
      // The packet can never be completed in the buffer: the stream cannot be followed further.
      std::printf("%s", "缓冲区溢出");
      EngineLog(LOG_INFO, "Packet %u of %u bytes exceeds the receive buffer, connection closed", type, total);
      held_ = 0;
      socket->Close();
      return;
    }
    // With 10 bytes held, a packet of payload length 2 takes 6; if the next header announces 4,
    // its end at 14 lies past 10, so its 4 bytes move to the front and wait.
    if (pos + total > held_) break;
    DeliverPacket(type, recvBuffer_ + pos + PacketHeader::kSize, length);
    pos += total;
  }
  if (pos > 0) {
    std::memmove(recvBuffer_, recvBuffer_ + pos, held_ - pos);
    held_ -= pos;
  }
}

void NetClient::DeliverPacket(std::uint16_t type, std::uint8_t* payload, std::uint16_t length) {
  if (!cipher_.Decrypt(payload, payload, length, build_settings::kRoomIv, 0)) {
    EngineLog(LOG_INFO, "Packet %u of %u bytes could not be deciphered, dropped", type, length);
    return;
  }
  // The byte after the payload may be the next packet's first, so it is put back after delivery.
  // This and the pointer into recvBuffer_ require a synchronous send. Type 11200 with length 8
  // gives wParam 0x00082BC0.
  std::uint8_t saved = payload[length];
  payload[length] = 0;
  platform::WPARAM wParam = static_cast<platform::WPARAM>(type) | (static_cast<platform::WPARAM>(length) << 16);
  SendToWindow(WM_NET_PACKET, wParam, reinterpret_cast<platform::LPARAM>(payload));
  payload[length] = saved;
}

bool NetClient::PostToWindow(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  return platform::PostMessage(window_, message, wParam, lParam);
}

platform::LRESULT NetClient::SendToWindow(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  return platform::SendMessage(window_, message, wParam, lParam);
}

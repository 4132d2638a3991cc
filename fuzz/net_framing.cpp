// The network client's framing on raw streams. The first byte of the input picks how the
// stream is cut into receives; each delivered packet must lie inside the receive buffer and
// be followed by a 0 byte. Session-key packets install their key, as the room protocol does,
// so key changes inside one receive are exercised too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "room/net_client.h"
#include "room/packet_types.h"
#include "room/records.h"
#include "tests/support/idle_socket.h"

namespace {

class StreamSocket : public test_support::IdleSocket {
 public:
  StreamSocket(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Makes the next chunk (of at most cut bytes) available.
  void Offer(std::size_t cut) { offered_ = std::min(size_, offered_ + cut); }
  bool Done() const { return taken_ == size_ || closed_; }
  std::size_t Waiting() const { return offered_ - taken_; }

  std::int32_t GetAvailableBytes() override { return static_cast<std::int32_t>(Waiting()); }
  std::int32_t Close() override { return closed_ = true, 1; }
  std::int32_t Connect(std::int32_t, const char*) override { return 0; }
  std::int32_t Receive(std::uint8_t* buffer, std::int32_t room, std::int32_t) override {
    if (Waiting() == 0) return -1;
    std::size_t n = std::min(Waiting(), static_cast<std::size_t>(room));
    std::copy(data_ + taken_, data_ + taken_ + n, buffer);
    taken_ += n;
    return static_cast<std::int32_t>(n);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offered_ = 0;
  std::size_t taken_ = 0;
  bool closed_ = false;
};

class CheckingClient : public NetClient {
 protected:
  bool PostToWindow(platform::UINT, platform::WPARAM, platform::LPARAM) override { return true; }
  platform::LRESULT SendToWindow(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override {
    if (message != WM_NET_PACKET) std::abort();
    std::uint16_t type = wParam & 0xFFFF;
    std::uint16_t length = static_cast<std::uint16_t>(wParam >> 16);
    const auto* payload = reinterpret_cast<const std::uint8_t*>(lParam);
    if (length + PacketHeader::kSize > kRecvBufferSize || payload[length] != 0) std::abort();
    ibios in(payload, length);
    try {
      if (type == PKT_SESSION_KEY) {
        SessionKeyRecord key;
        in >> key;
        SetSessionKey(key.key, key.length);
      } else if (type == PKT_GAME_DATA) {
        GameDataBody body;
        in >> body;
        Enqueue(body.id, body.data, static_cast<std::uint16_t>(body.length));
      }
    } catch (const biosexception&) {
    } catch (const agproexception&) {
    }
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1u << 20) return 0;
  std::size_t cut = data[0] == 0 ? size : data[0];  // 0: everything in one receive
  StreamSocket socket(data + 1, size - 1);
  CheckingClient client;
  while (!socket.Done()) {
    socket.Offer(cut);
    // As the library does: again while bytes wait and the last call took some.
    for (std::size_t before = socket.Waiting(); before > 0 && !socket.Done(); before = socket.Waiting()) {
      client.OnReceive(&socket, static_cast<std::uint32_t>(before));
      if (socket.Waiting() >= before) break;
    }
  }
  std::uint16_t id = 0;
  std::uint16_t length = 0;
  for (const std::uint8_t* message; (message = client.Peek(&id, &length)) != nullptr; client.Pop()) {
    if (length == 0 || length > GameMessage::kMaxData) std::abort();
  }
  return 0;
}

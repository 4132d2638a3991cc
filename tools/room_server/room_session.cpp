#include "tools/room_server/room_session.h"

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "build_settings.h"
#include "room/packet_types.h"
#include "room/records.h"
#include "tools/room_server/room_server.h"

namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kUserInfoSize = RMSG_PLAYER_ENTER_SIZE;

void Put(RoomSession::Bytes& bytes, std::size_t offset, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Get32(const RoomSession::Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[offset + i];
  return value;
}

void AppendString(RoomSession::Bytes& out, const std::string& text) {
  out.push_back(static_cast<std::uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// The notice that follows version results 1 to 3.
RoomSession::Bytes VersionNotice(std::uint8_t result) {
  RoomSession::Bytes out = {0};
  AppendString(out, "Room server");
  AppendString(out, "version result " + std::to_string(result));
  out.insert(out.end(), 4 + 1 + 4, 0);  // value1, value2, value3
  AppendString(out, "");
  out.push_back(0);  // value4
  return out;
}

RoomSession::Bytes SessionKey(const RoomServerOptions& options) {
  RoomSession::Bytes key = options.sessionKey;
  if (key.empty()) {
    std::random_device random;
    for (int i = 0; i < 32; ++i) key.push_back(static_cast<std::uint8_t>(random()));
  }
  return key;
}

}  // namespace

RoomSession::RoomSession(RoomServer* server, ZozIrurSocket* socket, int number)
    : server_(server), socket_(socket), number_(number) {}

RoomSession::~RoomSession() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  stopChanged_.notify_all();
  if (script_.joinable()) script_.join();
  socket_->Release();
}

void RoomSession::Start() { socket_->SetSink(this); }

void RoomSession::OnReceive(ZozIrurSocket* socket, std::uint32_t) {
  std::uint8_t chunk[16384];
  for (std::int32_t n; (n = socket->Receive(chunk, sizeof chunk, 0)) > 0;) buffer_.insert(buffer_.end(), chunk, chunk + n);
  std::size_t pos = 0;
  while (buffer_.size() - pos >= kHeaderSize) {
    std::size_t length = buffer_[pos] | (buffer_[pos + 1] << 8);
    std::uint16_t type = static_cast<std::uint16_t>(buffer_[pos + 2] | (buffer_[pos + 3] << 8));
    if (buffer_.size() - pos < kHeaderSize + length) break;
    Bytes payload(buffer_.begin() + static_cast<std::ptrdiff_t>(pos + kHeaderSize),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(pos + kHeaderSize + length));
    pos += kHeaderSize + length;
    {
      std::lock_guard<std::mutex> guard(lock_);
      cipher_.Decrypt(payload.data(), payload.data(), static_cast<std::uint32_t>(payload.size()), build_settings::kRoomIv, 0);
    }
    server_->Record({number_, type, payload});
    HandlePacket(type, payload);
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
}

void RoomSession::OnClose(ZozIrurSocket*, std::int32_t error) {
  server_->Report("session " + std::to_string(number_) + ": closed (" + std::to_string(error) + ")");
  server_->SessionEnded();
}

void RoomSession::HandlePacket(std::uint16_t type, const Bytes& payload) {
  switch (type) {
    case PKT_HELLO:
      SendPacket(PKT_HELLO, {1, 0, 0, 0});
      break;
    case PKT_HELLO_ACK: {
      Bytes key = SessionKey(server_->options());
      Bytes body = {static_cast<std::uint8_t>(key.size())};
      body.insert(body.end(), key.begin(), key.end());
      std::lock_guard<std::mutex> guard(lock_);
      SendPacketLocked(PKT_SESSION_KEY, body);
      // The client installs the key on this packet; a length it refuses leaves both sides
      // on the old key, as the cipher refuses it here too.
      cipher_.SetKey(key.data(), static_cast<std::uint16_t>(key.size()));
      break;
    }
    case PKT_GAME_ID:
      AnswerGameId(payload);
      break;
    case PKT_LOGIN:
      SeatPlayer(payload);
      break;
    case PKT_LEAVE:
      socket_->Close();
      break;
    default:
      break;  // keep-alive and game data are only recorded
  }
}

void RoomSession::AnswerGameId(const Bytes& payload) {
  if (payload.size() != 4) return;
  const RoomServerOptions& options = server_->options();
  std::uint32_t version = options.serverVersion != 0 ? options.serverVersion : Get32(payload, 0);
  Bytes body(5);
  body[0] = options.versionResult;
  Put(body, 1, version, 4);
  if (options.versionResult >= 1 && options.versionResult <= 3) {
    Bytes notice = VersionNotice(options.versionResult);
    body.insert(body.end(), notice.begin(), notice.end());
  }
  SendPacket(PKT_VERSION_RESULT, body);
}

void RoomSession::SeatPlayer(const Bytes& payload) {
  if (payload.size() != 44) return;
  const RoomServerOptions& options = server_->options();
  Bytes table(RMSG_TABLE_INFO_SIZE, 0);
  Put(table, 8, options.tableNumber, 2);
  Bytes user(kUserInfoSize, 0);
  Put(user, 0, Get32(payload, 32), 4);  // id words as the login gave them
  Put(user, 4, Get32(payload, 36), 4);
  std::memcpy(user.data() + 8, options.nickname.data(), std::min<std::size_t>(options.nickname.size(), 63));
  user[136] = 1;                                      // male
  Put(user, 183, 10000, 8);                           // wealth
  Put(user, 227, 0, 2);                               // seated
  Put(user, 229, static_cast<std::uint16_t>(options.seat), 2);
  {
    std::lock_guard<std::mutex> guard(lock_);
    seated_ = true;
  }
  SendGameData(RMSG_TABLE_INFO, table);
  SendGameData(RMSG_PLAYER_ENTER, user);
  if (!options.script.empty() && !script_.joinable()) script_ = std::thread(&RoomSession::RunScript, this);
}

bool RoomSession::SendGameData(std::uint16_t id, const Bytes& body) {
  if (body.size() > static_cast<std::size_t>(GameDataBody::kMaxData)) return false;
  Bytes payload(4 + body.size());
  Put(payload, 0, id, 2);
  Put(payload, 2, body.size(), 2);
  std::copy(body.begin(), body.end(), payload.begin() + 4);
  std::lock_guard<std::mutex> guard(lock_);
  if (!seated_) return false;
  SendPacketLocked(PKT_GAME_DATA, std::move(payload));
  return true;
}

void RoomSession::SendPacket(std::uint16_t type, Bytes payload) {
  std::lock_guard<std::mutex> guard(lock_);
  SendPacketLocked(type, std::move(payload));
}

void RoomSession::SendPacketLocked(std::uint16_t type, Bytes payload) {
  cipher_.Encrypt(payload.data(), payload.data(), static_cast<std::uint32_t>(payload.size()), build_settings::kRoomIv, 0);
  Bytes packet(kHeaderSize);
  Put(packet, 0, payload.size(), 2);
  Put(packet, 2, type, 2);
  packet.insert(packet.end(), payload.begin(), payload.end());
  socket_->Send(packet.data(), static_cast<std::int32_t>(packet.size()), 0);
  server_->Report("session " + std::to_string(number_) + ": sent " + std::to_string(type) + " (" +
                  std::to_string(payload.size()) + " bytes)");
}

void RoomSession::RunScript() {
  for (const ScriptStep& step : server_->options().script) {
    std::unique_lock<std::mutex> guard(lock_);
    if (stopChanged_.wait_for(guard, std::chrono::milliseconds(step.delayMs), [this] { return stop_; })) return;
    guard.unlock();
    switch (step.kind) {
      case ScriptStep::Kind::kGameData:
        SendGameData(step.code, step.body);
        break;
      case ScriptStep::Kind::kPacket:
        SendPacket(step.code, step.body);
        break;
      case ScriptStep::Kind::kClose:
        socket_->Close();
        return;
    }
  }
}

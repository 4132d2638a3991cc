/*
 * Answers one client's packets from hello to login, then passes its game data to a table if it has
 * one. OnReceive deframes, deciphers and records each packet before HandlePacket acts on it;
 * SeatPlayer ends the opening steps and starts the table and the script. Packets leave from the
 * I/O, table and script threads, so lock_ covers the send cipher. tableLock_ may be held when
 * lock_ is taken, not the other way round.
 */
#include "tools/room_server/room_session.h"

#include <chrono>
#include <random>
#include <string>

#include "tools/room_server/room_server.h"

namespace rp = room_protocol;

namespace {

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
    // stop_ changes under lock_ so that RunScript cannot miss it between its check and its wait.
    // Script and table end before the socket is released, because both threads send through it.
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  stopChanged_.notify_all();
  if (script_.joinable()) script_.join();
  {
    std::lock_guard<std::mutex> guard(tableLock_);
    table_.reset();
  }
  socket_->Release();
}

void RoomSession::Start() { socket_->SetSink(this); }

bool RoomSession::seated() {
  std::lock_guard<std::mutex> guard(lock_);
  return seated_;
}

void RoomSession::Report(const std::string& line) {
  server_->Report("session " + std::to_string(number_) + ": " + line);
}

void RoomSession::OnReceive(ZozIrurSocket* socket, std::uint32_t) {
  std::uint8_t chunk[16384];
  for (std::int32_t n; (n = socket->Receive(chunk, sizeof chunk, 0)) > 0;) {
    deframer_.Feed(chunk, static_cast<std::size_t>(n));
  }
  // Packets are deciphered one at a time, just before handling: a kHelloAck changes the key, and a
  // packet after it in the same chunk needs the new one.
  while (std::optional<wire::Packet> packet = deframer_.Next()) {
    receiveCipher_.Decrypt(packet->payload);
    server_->Record({number_, packet->type, packet->payload, std::chrono::steady_clock::now()});
    HandlePacket(*packet);
  }
}

void RoomSession::OnClose(ZozIrurSocket*, std::int32_t error) {
  if (error == 0) {
    Report("closed by the client");
  } else if (error == ZNL_ERROR_LOCAL_CLOSE) {
    Report("closed by the server");
  } else {
    Report("closed: " + NetErrorText(error));
  }
  // The table stops before the session counts as ended, so whoever WaitSessionsEnded wakes finds
  // the table's last lines reported.
  StopTable();
  server_->SessionEnded();
}

// Runs twice when a leave packet is followed by the close; OnPlayerGone ignores the second call.
// The table itself lives on until the destructor.
void RoomSession::StopTable() {
  std::lock_guard<std::mutex> guard(tableLock_);
  if (table_) table_->OnPlayerGone();
}

void RoomSession::HandlePacket(const wire::Packet& packet) {
  switch (packet.type) {
    case rp::kHello:
      SendPacket(rp::kHello, {1, 0, 0, 0});
      break;
    case rp::kHelloAck: {
      Bytes key = SessionKey(server_->options());
      Bytes body = {static_cast<std::uint8_t>(key.size())};
      body.insert(body.end(), key.begin(), key.end());
      {
        // Sending and switching share one hold of lock_, so no other thread's packet can slip in
        // between under the old key.
        std::lock_guard<std::mutex> guard(lock_);
        SendPacketLocked(rp::kSessionKey, body);
        // The client installs the key on this packet; a length it refuses leaves both sides
        // on the old key, as the server refuses it too.
        sendCipher_.SetKey(key);
      }
      receiveCipher_.SetKey(key);
      break;
    }
    case rp::kGameId:
      AnswerGameId(packet.payload);
      break;
    case rp::kLogin:
      SeatPlayer(packet.payload);
      break;
    case rp::kGameDataUp:
      OnGameData(packet.payload);
      break;
    case rp::kLeave:
      Report("the player leaves");
      StopTable();
      socket_->Close();
      break;
    default:
      break;  // keep-alive: only recorded
  }
}

void RoomSession::AnswerGameId(const Bytes& payload) {
  if (payload.size() != 4) return;
  const RoomServerOptions& options = server_->options();
  // With serverVersion 0 the client's own number is echoed: a client sending 7 is answered with 7.
  std::uint32_t version = options.serverVersion != 0 ? options.serverVersion : wire::Reader(payload).U32();
  SendPacket(rp::kVersionResult, rp::VersionResult(options.versionResult, version));
}

void RoomSession::SeatPlayer(const Bytes& payload) {
  rp::Login login;
  if (!rp::ReadLogin(payload, &login)) return;
  const RoomServerOptions& options = server_->options();
  if (options.loginError != 0) {
    SendPacket(rp::kLoginError, {options.loginError});
    return;
  }
  rp::Player player;
  player.id = login.id();
  player.name = options.nickname;
  player.seat = options.seat;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A repeated login stops here; further on it would replace the table and assign over a
    // joinable script_ thread, which terminates the program. lock_ is let go before the table
    // starts, since the table's sends take it again.
    if (seated_) return;
    seated_ = true;
  }
  Report("player " + std::to_string(player.id) + " logged in");
  if (options.play) {
    TableOptions table = options.table;
    table.tableNumber = options.tableNumber;
    table.seat = options.seat;
    std::lock_guard<std::mutex> guard(tableLock_);
    table_ = std::make_unique<RoomTable>(this, table, player);
    table_->Start();
  } else {
    SeatAlone(player);
  }
  if (!options.script.empty()) script_ = std::thread(&RoomSession::RunScript, this);
}

// Without a table: the table information and the player's own entry.
void RoomSession::SeatAlone(const rp::Player& player) {
  SendGameData(rp::kTableInfo, rp::TableInfo(server_->options().tableNumber));
  SendGameData(rp::kPlayerEnter, rp::UserInfo(player));
}

void RoomSession::OnGameData(const Bytes& payload) {
  rp::GameMessage message;
  if (!rp::ReadGameData(payload, &message)) {
    Report("malformed game data");
    return;
  }
  std::lock_guard<std::mutex> guard(tableLock_);
  if (table_) table_->OnPlayerMessage(message.id, message.body);
}

void RoomSession::SendGameData(std::uint16_t id, const Bytes& body) {
  if (body.size() > rp::kMaxGameData) return;
  std::lock_guard<std::mutex> guard(lock_);
  if (seated_) SendPacketLocked(rp::kGameData, rp::GameData(id, body));
}

void RoomSession::SendPacket(std::uint16_t type, const Bytes& payload) {
  std::lock_guard<std::mutex> guard(lock_);
  SendPacketLocked(type, payload);
}

// The payload comes by value because Encrypt changes it in place. Enciphering and sending under
// one lock keep the sending order equal to the cipher's order.
void RoomSession::SendPacketLocked(std::uint16_t type, Bytes payload) {
  if (payload.size() > wire::kMaxPayload) return;
  std::size_t size = payload.size();
  sendCipher_.Encrypt(payload);
  Bytes packet = wire::Frame(type, payload);
  socket_->Send(packet.data(), static_cast<std::int32_t>(packet.size()), 0);
  server_->Report("session " + std::to_string(number_) + ": sent " + std::to_string(type) + " (" +
                  std::to_string(size) + " bytes)");
}

void RoomSession::RunScript() {
  for (const ScriptStep& step : server_->options().script) {
    std::unique_lock<std::mutex> guard(lock_);
    // True means stop_ was set, false that the delay has passed. Delays add up: steps of 500 and
    // 200 ms run at about 500 and 700.
    if (stopChanged_.wait_for(guard, std::chrono::milliseconds(step.delayMs), [this] { return stop_; })) return;
    // The send methods below lock lock_ themselves, and it is not recursive.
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

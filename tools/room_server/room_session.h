// One client connection of the local room server: its framing, its cipher state, the steps
// of the start of a connection, then either the scripted replay or the table it plays at.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net_library/zoz_irur.h"
#include "tools/room_server/room_protocol.h"
#include "tools/room_server/room_table.h"
#include "tools/room_server/wire.h"
#include "tools/room_server/wire_cipher.h"

class RoomServer;

class RoomSession : public NetSink, public TableLink {
 public:
  using Bytes = wire::Bytes;

  RoomSession(RoomServer* server, ZozIrurSocket* socket, int number);
  // Stops the table and the script and releases the socket.
  ~RoomSession();
  RoomSession(const RoomSession&) = delete;
  RoomSession& operator=(const RoomSession&) = delete;

  // Starts the socket's events.
  void Start();
  // A game-data message to the player; dropped (no-op) before the player is seated.
  void SendGameData(std::uint16_t id, const Bytes& body) override;
  void SendPacket(std::uint16_t type, const Bytes& payload) override;
  void Report(const std::string& line) override;
  bool seated();

 private:
  void OnReceive(ZozIrurSocket* socket, std::uint32_t available) override;
  void OnClose(ZozIrurSocket* socket, std::int32_t error) override;

  void HandlePacket(const wire::Packet& packet);
  void AnswerGameId(const Bytes& payload);
  void SeatPlayer(const Bytes& payload);
  void SeatAlone(const room_protocol::Player& player);
  void OnGameData(const Bytes& payload);
  // Enciphers under the current key and sends; the caller holds lock_.
  void SendPacketLocked(std::uint16_t type, Bytes payload);
  void RunScript();
  void StopTable();

  RoomServer* server_;
  ZozIrurSocket* socket_;
  const int number_;
  wire::Deframer deframer_;  // the I/O thread's own
  wire::Cipher receiveCipher_;  // the I/O thread's own; the client switches keys in step

  std::mutex lock_;  // send cipher, sending, seating and the script's stop
  std::condition_variable stopChanged_;
  wire::Cipher sendCipher_;
  bool seated_ = false;
  bool stop_ = false;
  std::thread script_;

  std::mutex tableLock_;  // the table's creation and end
  std::unique_ptr<RoomTable> table_;
};

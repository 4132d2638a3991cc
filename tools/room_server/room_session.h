// One client connection of the local room server: its framing, its cipher state, the steps
// of the start of a connection and the replay of the script once the player is seated.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net_library/zoz_irur.h"
#include "room/aes_cfb_cipher.h"

class RoomServer;

class RoomSession : public NetSink {
 public:
  using Bytes = std::vector<std::uint8_t>;

  RoomSession(RoomServer* server, ZozIrurSocket* socket, int number);
  // Stops the script and releases the socket.
  ~RoomSession();
  RoomSession(const RoomSession&) = delete;
  RoomSession& operator=(const RoomSession&) = delete;

  // Starts the socket's events.
  void Start();
  // A game-data message to the player; false before the player is seated.
  bool SendGameData(std::uint16_t id, const Bytes& body);

 private:
  void OnReceive(ZozIrurSocket* socket, std::uint32_t available) override;
  void OnClose(ZozIrurSocket* socket, std::int32_t error) override;

  void HandlePacket(std::uint16_t type, const Bytes& payload);
  void AnswerGameId(const Bytes& payload);
  void SeatPlayer(const Bytes& payload);
  // Enciphers under the current key and sends; the caller holds lock_.
  void SendPacketLocked(std::uint16_t type, Bytes payload);
  void SendPacket(std::uint16_t type, Bytes payload);
  void RunScript();

  RoomServer* server_;
  ZozIrurSocket* socket_;
  const int number_;
  Bytes buffer_;  // received bytes not yet framed; the I/O thread's own

  std::mutex lock_;  // cipher, sending, seating and the script's stop
  std::condition_variable stopChanged_;
  AesCfbCipher cipher_;
  bool seated_ = false;
  bool stop_ = false;
  std::thread script_;
};

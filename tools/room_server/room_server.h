// A local room server for tests and for running the client here. It listens through the
// network library, frames and enciphers packets with code of its own, walks each client
// through hello, session key, game id, version result and login, then seats the player:
// alone (table information and the player's own entry), or at a table with computer
// players that plays show-hand games. A script, when given, is replayed after the seating.
// Client packets are kept, deciphered, for the caller to inspect.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net_library/zoz_irur.h"
#include "tools/room_server/room_script.h"
#include "tools/room_server/room_table.h"

struct RoomServerOptions {
  std::string host = "127.0.0.1";
  std::int32_t port = 0;  // 0: any free port
  // The key sent in the session-key packet; empty: 32 fresh random bytes per session. A
  // length other than 16, 24 or 32 is sent as it is (the client then keeps its key).
  std::vector<std::uint8_t> sessionKey;
  std::uint8_t versionResult = 0;
  std::uint8_t loginError = 0;  // nonzero: the login is answered with this error code
  std::uint32_t serverVersion = 0;
  std::uint16_t tableNumber = 1;
  std::int16_t seat = 0;
  std::string nickname = "Player";  // GBK, at most 63 bytes
  std::vector<ScriptStep> script;
  // Seat the player at a playing table with the table's settings (its number, seat and
  // nickname come from the fields above).
  bool play = false;
  TableOptions table;
  // Keep every client packet for Received and WaitForPacket (tests); a long run turns it off.
  bool keepReceived = true;
  // Called with each line the server reports (a packet received or sent, a session's end).
  void (*report)(const std::string& line) = nullptr;
};

struct ReceivedPacket {
  int session = 0;  // 1 for the first connection
  std::uint16_t type = 0;
  std::vector<std::uint8_t> payload;  // deciphered
  std::chrono::steady_clock::time_point at{};  // when it was received
};

class RoomSession;

// The network library's error in words: the system's text for an error number, or what the
// library's own codes mean.
std::string NetErrorText(std::int32_t error);

class RoomServer : public NetSink {
 public:
  RoomServer(ZNLInterfaceProc factory, RoomServerOptions options);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Listens on the options' host and port; false when it cannot, with the reason in words in
  // *error, or as a report line without it.
  bool Start(std::string* error = nullptr);
  std::int32_t port() const { return port_; }

  // The client packets received so far, in order.
  std::vector<ReceivedPacket> Received();
  // Waits until the count-th packet (from 1) of that type has come; false on time-out.
  bool WaitForPacket(std::uint16_t type, int count, std::chrono::milliseconds timeout, ReceivedPacket* out = nullptr);
  // Waits until count sessions have ended.
  bool WaitSessionsEnded(int count, std::chrono::milliseconds timeout);
  // Sends a game-data message to every session that is seated now; answers how many.
  int SendGameData(std::uint16_t id, const std::vector<std::uint8_t>& body);

  const RoomServerOptions& options() const { return options_; }
  void Report(const std::string& line);
  void Record(ReceivedPacket packet);
  void SessionEnded();

 private:
  void OnAccept(ZozIrurSocket* listener, ZozIrurSocket* accepted) override;

  ZNLInterfaceProc factory_;
  RoomServerOptions options_;
  ZozIrurSocket* listener_ = nullptr;
  std::int32_t port_ = 0;

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<RoomSession>> sessions_;
  std::vector<ReceivedPacket> received_;
  int ended_ = 0;
};

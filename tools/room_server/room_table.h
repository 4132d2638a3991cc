// The local player's table: the player beside two or three computer players, the ready
// round and start countdown, whole show-hand games one after another, chat and emotes
// relayed, computer players leaving and new ones taking their seats. It runs its own timer
// thread; the session calls it from the network thread. Everything runs under one lock.
#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tools/room_server/room_protocol.h"
#include "tools/room_server/show_hand_game.h"

struct TableOptions {
  int computers = 3;              // 2 or 3 beside the player
  std::uint64_t seed = 0;         // 0: a fresh seed per game; every seed is reported
  std::uint16_t tableNumber = 1;
  int seat = 0;                   // the player's seat, 0 to 3
  std::int64_t startingChips = 10000;
  show_hand::GameRules rules;
  int countdownSeconds = 120;     // for the player to press start
  int actDelayMs = 900;           // a computer player's thinking time
  int readyDelayMs = 1000;        // computer players get ready within it; then the countdown
  int nextGameDelayMs = 4000;     // from the end of a game to the next ready round
  std::int32_t chatInterval = 1;  // the flood limits the room sets
  std::int32_t emoteInterval = 3;
  std::vector<std::pair<std::uint32_t, std::string>> webUrls;  // kind, address
};

// What the table sends through: the player's connection.
class TableLink {
 public:
  virtual void SendGameData(std::uint16_t id, const wire::Bytes& body) = 0;
  virtual void SendPacket(std::uint16_t type, const wire::Bytes& payload) = 0;
  virtual void Report(const std::string& line) = 0;

 protected:
  ~TableLink() = default;
};

class RoomTable {
 public:
  RoomTable(TableLink* link, TableOptions options, room_protocol::Player player);
  // Stops the timer thread; no sends after it returns.
  ~RoomTable();
  RoomTable(const RoomTable&) = delete;
  RoomTable& operator=(const RoomTable&) = delete;

  // Seats everyone, tells the player, and starts the first ready round.
  void Start();
  // A room or game message from the player.
  void OnPlayerMessage(std::uint16_t id, const wire::Bytes& body);
  // The player left (leave packet or a lost connection): a running game counts it as given up.
  void OnPlayerGone();

 private:
  using Clock = std::chrono::steady_clock;
  struct Occupant {
    room_protocol::Player player;
    bool computer = false;
    bool ready = false;
  };

  void Run();
  void After(int ms, std::function<void()> task);
  void Send(std::uint16_t id, const wire::Bytes& body) { link_->SendGameData(id, body); }
  void SendLine(const std::string& text);
  void Enter(int seat);
  void SeatComputer(int seat);
  void BeginReadyRound();
  void MarkReady(int seat);
  void StartGame();
  void Flush();
  void ScheduleTurn();
  void ComputerTurn(int serial);
  void Settle();
  void ChangeComputers();
  void OnChat(const wire::Bytes& body);
  void OnEmote(wire::Bytes body);
  void OnAction(const wire::Bytes& body);
  void OnPeek(const wire::Bytes& body);

  TableLink* link_;
  TableOptions options_;
  int own_;
  std::array<std::optional<Occupant>, show_hand::kSeats> seats_;
  show_hand::Game game_;
  std::mt19937_64 random_;
  int games_ = 0;
  int turnSerial_ = 0;
  int nextComputer_ = 0;
  bool gone_ = false;
  Clock::time_point lastChat_{};
  Clock::time_point countdownEnds_{};  // while the player's start countdown runs

  std::mutex lock_;
  std::condition_variable wake_;
  std::multimap<Clock::time_point, std::function<void()>> tasks_;
  bool stop_ = false;
  std::thread thread_;
};

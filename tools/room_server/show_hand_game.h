// One show-hand game at a table of four seats, without time or sockets: antes, the hole card
// and the first up card, four betting rounds (follow, three raise levels, all-in, give up) in
// turn order, one more up card after each round, the showdown and the settlement. Every step
// leaves the game messages the players are to receive in outbox().
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/room_server/show_hand_cards.h"
#include "tools/room_server/wire.h"

namespace show_hand {

inline constexpr int kSeats = 4;

// Game message ids and their constants.
inline constexpr std::uint16_t kMsgTableInfo = 1025;
inline constexpr std::uint16_t kMsgInitGame = 1026;
inline constexpr std::uint16_t kMsgEndGame = 1027;
inline constexpr std::uint16_t kMsgCanStart = 1028;
inline constexpr std::uint16_t kMsgRaiseOptions = 1029;
inline constexpr std::uint16_t kMsgRoundEnd = 1030;
inline constexpr std::uint16_t kMsgDeal = 1031;
inline constexpr std::uint16_t kMsgPeek = 1032;
inline constexpr std::uint16_t kMsgTurn = 1033;
inline constexpr std::uint16_t kMsgCards = 1034;
inline constexpr std::uint16_t kMsgAction = 1035;
inline constexpr std::uint16_t kMsgPlayerQuit = 1036;
inline constexpr std::uint16_t kMsgRelinkRequest = 1041;

enum Action : std::uint8_t { kGiveUp = 0, kFollow = 1, kRaise = 2, kAllIn = 3, kToPot = 4 };
enum TurnFlag : std::uint32_t { kCanGiveUp = 1, kCanFollow = 2, kCanRaise = 4, kCanAllIn = 8 };
enum CardsKind : std::uint8_t { kCardsDeal = 0, kCardsRemove = 1, kCardsUpdate = 2, kCardsRelink = 3 };

struct Outgoing {
  int toSeat = -1;  // -1: every player; else only the player at that seat
  std::uint16_t id = 0;
  wire::Bytes body;
};

struct GameRules {
  std::int64_t base = 100;                     // the ante and the raise unit
  std::array<std::uint8_t, 3> multipliers{1, 2, 4};
  std::uint32_t turnSeconds = 20;
  int raisesPerRound = 3;
};

struct Settlement {
  int winner = -1;
  std::array<std::int64_t, kSeats> scores{};  // chips won (+) or lost (-) per seat
};

class Game {
 public:
  explicit Game(GameRules rules) : rules_(rules) {}

  // Starts a game for the seats with at least one ante of chips (at least two of them);
  // false, and nothing sent, when there are fewer.
  bool Start(const std::array<std::optional<std::int64_t>, kSeats>& chips, std::uint64_t seed);

  bool running() const { return running_; }
  // The seat whose turn it is, -1 when none.
  int turn() const { return running_ ? turn_ : -1; }
  std::uint32_t AllowedActions(int seat) const;
  // The seat's action; level 0..2 for a raise. False (nothing changes) when it is not that
  // seat's turn or the action is not allowed now.
  bool Act(int seat, Action action, int level = 0);
  // What a player who lets the clock run out does: follow when that costs nothing, else give up.
  void ActOnTimeOut();
  // A player who leaves during the game gives up; answers the chips they lost.
  std::int64_t Leave(int seat);
  // A seat of the game is dealt again (after a reconnection), only to that seat.
  void Relink(int seat);

  bool InGame(int seat) const { return seat >= 0 && seat < kSeats && seats_[seat].inGame; }
  bool Folded(int seat) const { return seats_[seat].folded; }
  const std::vector<Card>& CardsOf(int seat) const { return seats_[seat].cards; }
  std::int64_t Committed(int seat) const { return seats_[seat].committed; }
  std::int64_t ToFollow(int seat) const;
  std::int64_t Cap() const { return cap_; }
  const std::optional<Settlement>& settlement() const { return settlement_; }
  const GameRules& rules() const { return rules_; }

  std::vector<Outgoing> TakeOutbox() { return std::move(outbox_); }

 private:
  struct SeatState {
    bool inGame = false;
    bool folded = false;
    bool allIn = false;
    bool acted = false;
    std::int64_t committed = 0;  // in the pot and on the table this game
    std::int64_t roundBet = 0;
    // In the order the table shows them: first up card, hole card, further up cards.
    std::vector<Card> cards;
  };

  bool CanAct(int seat) const;
  int Active() const;
  std::int64_t MaxRoundBet() const;
  std::int64_t Remaining(int seat) const { return cap_ - seats_[seat].committed; }
  bool SomeoneAllIn() const;
  void Put(int seat, std::int64_t amount);
  void Send(int toSeat, std::uint16_t id, wire::Bytes body);
  void SendAction(Action action, int seat, std::int64_t amount);
  void SendDeal();
  void SendTurn();
  void DealUpCards();
  int FirstToAct() const;
  int NextToAct(int after) const;
  void AfterAction(int seat);
  void EndRound();
  void RunOutAndShow();
  void Reveal();
  void Finish(int winner);

  GameRules rules_;
  std::array<SeatState, kSeats> seats_{};
  std::optional<Deck> deck_;
  bool running_ = false;
  int turn_ = -1;
  int raises_ = 0;
  std::int64_t cap_ = 0;
  std::optional<Settlement> settlement_;
  std::vector<Outgoing> outbox_;
};

}  // namespace show_hand

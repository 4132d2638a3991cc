// The local room server's table over a recording link: whole games with computer players, the
// test answering for the player as the table's buttons would, and the records the table
// announces again after each settlement.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "room/frame/room_messages.h"
#include "tools/room_server/room_protocol.h"
#include "tools/room_server/room_table.h"

namespace {

namespace rp = room_protocol;
using namespace std::chrono_literals;
using wire::Bytes;

constexpr std::uint64_t kOwnId = (std::uint64_t{3} << 32) | 0x80000009u;

struct Sent {
  std::uint16_t id;
  Bytes body;
};

// What the table sends, kept for the test's thread.
class RecordingLink : public TableLink {
 public:
  void SendGameData(std::uint16_t id, const Bytes& body) override { Keep(id, body); }
  void SendPacket(std::uint16_t type, const Bytes& payload) override { Keep(type, payload); }
  void Report(const std::string& line) override {
    std::lock_guard<std::mutex> guard(lock_);
    reports_ += line + "\n";
  }
  std::string Reports() {
    std::lock_guard<std::mutex> guard(lock_);
    return reports_;
  }

  // Waits for the message after the first `seen`; false on time-out.
  bool Next(std::size_t seen, Sent* out) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!changed_.wait_for(guard, 5s, [&] { return sent_.size() > seen; })) return false;
    *out = sent_[seen];
    return true;
  }

 private:
  void Keep(std::uint16_t id, const Bytes& body) {
    std::lock_guard<std::mutex> guard(lock_);
    sent_.push_back({id, body});
    changed_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Sent> sent_;
  std::string reports_;
};

struct Record {
  std::int64_t wealth = 0;
  std::uint32_t wins = 0;
  std::uint32_t losses = 0;
  int seat = -1;
};

// The record as the client reads it.
Record ReadRecord(const Bytes& body) {
  std::optional<UserInfo> user = ReadRoomPlayerEnter(body.data(), static_cast<std::uint32_t>(body.size()));
  EXPECT_TRUE(user.has_value());
  if (!user) return {};
  return {user->wealth, user->wins, user->losses, user->seat};
}

struct GameEnd {
  int winner = -1;
  std::int32_t scores[4] = {};
};

// What the table announced: records, leaves and game ends, in order.
struct Event {
  enum Kind { kRecord, kLeave, kEnd } kind;
  std::uint64_t id = 0;
  Record record;
  GameEnd game;
};

// Plays for the player (ready on each countdown; follow when allowed, else give up) until
// `games` games have ended and the next countdown has come.
std::vector<Event> Play(RoomTable& table, RecordingLink& link, int games) {
  std::vector<Event> events;
  int ended = 0;
  Sent sent;
  for (std::size_t seen = 0; link.Next(seen, &sent); ++seen) {
    if (sent.id == rp::kStartCountdown) {
      if (ended == games) break;
      table.OnPlayerMessage(rp::kPlayerReady, rp::PlayerReady(kOwnId));
    } else if (sent.id == show_hand::kMsgTurn && sent.body[0] == 0) {
      const bool follow = (wire::Reader(sent.body.data() + 5, 4).U32() & show_hand::kCanFollow) != 0;
      table.OnPlayerMessage(show_hand::kMsgAction,
                            {std::uint8_t(follow ? show_hand::kFollow : show_hand::kGiveUp), 0, 0, 0, 0, 0});
    } else if (sent.id == rp::kPlayerEnter) {
      events.push_back({Event::kRecord, rp::IdOf(sent.body), ReadRecord(sent.body), {}});
    } else if (sent.id == rp::kPlayerLeave) {
      events.push_back({Event::kLeave, rp::IdOf(sent.body), {}, {}});
    } else if (sent.id == show_hand::kMsgEndGame) {
      Event e{Event::kEnd, 0, {}, {}};
      wire::Reader in(sent.body);
      e.game.winner = in.U8();
      for (std::int32_t& score : e.game.scores) score = static_cast<std::int32_t>(in.U32());
      events.push_back(e);
      ++ended;
    }
  }
  return events;
}

TableOptions FastTable(std::uint64_t seed) {
  TableOptions options;
  options.seed = seed;
  options.actDelayMs = 0;
  options.readyDelayMs = 20;
  options.nextGameDelayMs = 0;
  return options;
}

rp::Player Own() {
  rp::Player player;
  player.id = kOwnId;
  player.name = "Player";
  return player;
}

TEST(RoomServerTable, AfterEachSettlementEverySeatedPlayersRecordComesAgainWithTheScoreAndTheResult) {
  RecordingLink link;
  RoomTable table(&link, FastTable(21), Own());
  table.Start();
  const std::vector<Event> events = Play(table, link, 5);

  std::map<std::uint64_t, Record> seated;
  int ends = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.kind == Event::kRecord) {
      seated[e.id] = e.record;
    } else if (e.kind == Event::kLeave) {
      seated.erase(e.id);
    }
    if (e.kind != Event::kEnd) continue;
    ++ends;
    SCOPED_TRACE("game " + std::to_string(ends));
    // The settlement's records come next, one for each seated player.
    ASSERT_LE(i + seated.size(), events.size() - 1);
    std::map<std::uint64_t, Record> after = seated;
    for (std::size_t k = 1; k <= seated.size(); ++k) {
      const Event& again = events[i + k];
      ASSERT_EQ(again.kind, Event::kRecord);
      ASSERT_EQ(seated.count(again.id), 1u) << "a seated player's record, not a new player";
      const Record& before = seated[again.id];
      ASSERT_EQ(again.record.seat, before.seat);
      EXPECT_EQ(again.record.wealth, before.wealth + e.game.scores[before.seat]) << "player " << again.id;
      const bool won = before.seat == e.game.winner;
      EXPECT_EQ(again.record.wins, before.wins + (won ? 1 : 0));
      EXPECT_EQ(again.record.losses, before.losses + (won ? 0 : 1));
      after.erase(again.id);
    }
    EXPECT_TRUE(after.empty()) << "every seated player's record came again";
  }
  EXPECT_EQ(ends, 5);
}

// A game that the player's own action ends is settled once: the clock of that turn, still
// running, must not end the game a second time before the player starts the next one.
TEST(RoomServerTable, AGameEndedByThePlayersActionIsSettledOnce) {
  const std::string turn = "turn of seat ";
  bool tried = false;
  for (std::uint64_t seed = 1; seed <= 40 && !tried; ++seed) {
    RecordingLink link;
    TableOptions options = FastTable(seed);
    options.rules.turnSeconds = 1;
    RoomTable table(&link, options, Own());
    table.Start();
    Play(table, link, 1);
    // A game whose last turn was the player's.
    const std::size_t last = link.Reports().rfind(turn, link.Reports().find(": winner seat"));
    if (last == std::string::npos || link.Reports()[last + turn.size()] != '0') continue;
    tried = true;
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Past that turn's clock (its seconds and one more), the player not yet ready.
    std::this_thread::sleep_for(2500ms);
    const std::string reports = link.Reports();
    std::size_t settled = 0;
    for (std::size_t at = reports.find(": winner seat"); at != std::string::npos;
         at = reports.find(": winner seat", at + 1)) {
      ++settled;
    }
    EXPECT_EQ(settled, 1u) << reports;
  }
  EXPECT_TRUE(tried) << "no game ended on the player's own action";
}

// The client ends itself when its start countdown runs out; the server says so when the
// player leaves then, and only then.
TEST(RoomServerTable, SaysWhenThePlayerLeavesAsTheStartCountdownRunsOut) {
  struct Case {
    const char* what;
    int countdownSeconds;
    bool ready;
    bool said;
  } cases[] = {
      {"at the end of the countdown", 1, false, true},
      {"long before its end", 60, false, false},
      {"after pressing start", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingLink link;
    TableOptions options = FastTable(3);
    options.countdownSeconds = c.countdownSeconds;
    RoomTable table(&link, options, Own());
    table.Start();
    Sent sent;
    std::size_t seen = 0;
    while (link.Next(seen, &sent) && sent.id != rp::kStartCountdown) ++seen;
    ASSERT_EQ(sent.id, rp::kStartCountdown);
    if (c.ready) table.OnPlayerMessage(rp::kPlayerReady, rp::PlayerReady(kOwnId));
    std::this_thread::sleep_for(std::chrono::milliseconds(c.countdownSeconds == 1 ? 1100 : 0));
    table.OnPlayerGone();
    EXPECT_EQ(link.Reports().find("seat 0: the start countdown of " + std::to_string(c.countdownSeconds) +
                                  " s ran out before the player pressed start") != std::string::npos,
              c.said)
        << link.Reports();
  }
}

}  // namespace

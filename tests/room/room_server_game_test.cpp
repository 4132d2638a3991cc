// The local room server's show-hand game: the messages of a game's start, the betting rules
// and turn order, the showdown and the settlement, and whole games played by computer players.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "tools/room_server/computer_player.h"
#include "tools/room_server/show_hand_game.h"

namespace {

using namespace show_hand;
using Chips = std::array<std::optional<std::int64_t>, kSeats>;

// Keeps the messages in the order they were sent, so a caller may take the last one with back().
std::vector<Outgoing> OfId(const std::vector<Outgoing>& all, std::uint16_t id) {
  std::vector<Outgoing> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out), [id](const Outgoing& o) { return o.id == id; });
  return out;
}

// Reads four bytes, lowest first: 0x90 0x01 0 0 is 400. The top byte is widened to unsigned before
// the shift, as a value from 0x80 up would not fit a signed int. The caller must make sure that
// four bytes are there.
std::uint32_t U32At(const wire::Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Plays follow for whoever's turn it is until the game ends.
std::vector<Outgoing> FollowToTheEnd(Game& game) {
  std::vector<Outgoing> all;
  // The guard ends the loop when a game never finishes; callers check running() afterwards.
  // Messages still waiting from Start come back with the first step.
  for (int guard = 0; game.running() && guard < 100; ++guard) {
    EXPECT_TRUE(game.Act(game.turn(), kFollow));
    auto step = game.TakeOutbox();
    all.insert(all.end(), step.begin(), step.end());
  }
  return all;
}

// An empty table, a single player, and a second player whose 99 chips fall short of the default
// ante of 100. A refused Start must leave no message behind.
TEST(RoomServerGame, NeedsTwoPlayersWithAnAnte) {
  GameRules rules;
  Chips cases[] = {{}, {1000, {}, {}, {}}, {1000, 99, {}, {}}};
  for (const Chips& chips : cases) {
    Game game(rules);
    EXPECT_FALSE(game.Start(chips, 1));
    EXPECT_FALSE(game.running());
    EXPECT_TRUE(game.TakeOutbox().empty());
  }
}

// Seat 1 stays empty, which shows that the fields in the messages are placed by seat number and
// not by the order of the players.
TEST(RoomServerGame, StartAntesDealsHoleCardsToTheirOwnersAndOpensWithTheBestShowing) {
  GameRules rules;
  rules.base = 50;
  rules.multipliers = {1, 2, 5};
  Game game(rules);
  ASSERT_TRUE(game.Start({1000, {}, 2000, 800}, 7));
  std::vector<Outgoing> out = game.TakeOutbox();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0].id, kMsgInitGame);
  EXPECT_EQ(out[1].id, kMsgRaiseOptions);
  // Bytes 1 to 3 are the multipliers and the last four are the base of 50, lowest byte first.
  EXPECT_EQ(out[1].body, (wire::Bytes{0, 1, 2, 5, 50, 0, 0, 0}));
  EXPECT_EQ(game.Cap(), 800) << "the smallest stack";

  std::vector<Outgoing> antes = OfId(out, kMsgAction);
  ASSERT_EQ(antes.size(), 3u);
  // In an action message the action code is byte 0 and the amount starts at byte 2.
  for (const Outgoing& a : antes) {
    EXPECT_EQ(a.body[0], kToPot);
    EXPECT_EQ(U32At(a.body, 2), 50u);
  }

  // The 50 bytes are two leading bytes, four card counts from 2, three card slots per seat from 6,
  // four pot amounts from 18 and four bets from 34. Seat 2, for example, has its cards from byte
  // 12 and its pot amount at 26.
  std::vector<Outgoing> deals = OfId(out, kMsgDeal);
  ASSERT_EQ(deals.size(), 3u) << "one per player: each sees only their own hole card";
  for (const Outgoing& deal : deals) {
    ASSERT_EQ(deal.body.size(), 50u);
    // Seats run from 0 to 3, so 4 stands for none of them.
    EXPECT_EQ(deal.body[1], 4) << "no show-hand seat";
    for (int s = 0; s < kSeats; ++s) {
      bool playing = s != 1;
      EXPECT_EQ(deal.body[2 + s], playing ? 2 : 0);
      if (!playing) continue;
      EXPECT_EQ(deal.body[6 + 3 * s], game.CardsOf(s)[0]) << "the up card";
      // CardsOf holds the up card first and the hole card second. The other players get 0 in the
      // hole card's place, which is no card's number, so the message does not give the card away.
      EXPECT_EQ(deal.body[6 + 3 * s + 1], s == deal.toSeat ? game.CardsOf(s)[1] : 0) << "the hole card";
      EXPECT_EQ(U32At(deal.body, 18 + 4 * s), 50u) << "the ante in the pot";
      EXPECT_EQ(U32At(deal.body, 34 + 4 * s), 0u) << "no bet yet";
    }
  }

  std::vector<Outgoing> turns = OfId(out, kMsgTurn);
  ASSERT_EQ(turns.size(), 1u);
  // Works out the opener again from the up cards alone. No two cards rank equal, because the suit
  // breaks ties, so the result does not depend on the order of the seats.
  int best = -1;
  for (int s : {0, 2, 3}) {
    if (best < 0 || RankHand({game.CardsOf(s)[0]}) > RankHand({game.CardsOf(best)[0]})) best = s;
  }
  EXPECT_EQ(turns[0].body[0], best);
  EXPECT_EQ(U32At(turns[0].body, 1), rules.turnSeconds);
  // Following is offered although there is no bet yet; it then costs nothing.
  EXPECT_EQ(U32At(turns[0].body, 5), kCanGiveUp | kCanFollow | kCanRaise | kCanAllIn);
}

// Each stack equals the ante, so nobody has chips left to bet. Start itself deals the remaining
// cards and settles, and the game is already over when it returns.
TEST(RoomServerGame, AntesThatTakeEveryStackGoStraightToTheShowdown) {
  Game game(GameRules{});
  ASSERT_TRUE(game.Start({100, 100, {}, 100}, 13));
  EXPECT_FALSE(game.running());
  std::vector<Outgoing> out = game.TakeOutbox();
  EXPECT_TRUE(OfId(out, kMsgTurn).empty()) << "no turn for anyone";
  ASSERT_EQ(OfId(out, kMsgEndGame).size(), 1u);
  for (int s : {0, 1, 3}) EXPECT_EQ(game.CardsOf(s).size(), 5u);
  // The scores are net: the pot holds 300, of which 100 was the winner's own ante.
  EXPECT_EQ(game.settlement()->scores[game.settlement()->winner], 200);
}

// A refused action must change nothing: no message goes out and the turn stays where it was.
TEST(RoomServerGame, RefusesActionsOutOfTurnOrNotAllowed) {
  Game game(GameRules{});
  ASSERT_TRUE(game.Start({1000, 1000, {}, {}}, 3));
  game.TakeOutbox();
  int turn = game.turn();
  // Only seats 0 and 1 play, so 1 - turn is the other one.
  int other = 1 - turn;
  EXPECT_FALSE(game.Act(other, kFollow));
  // This code marks the antes in the messages; a player cannot choose it.
  EXPECT_FALSE(game.Act(turn, kToPot));
  // The level is an index into the three multipliers, so 3 and -1 lie just outside 0 to 2.
  EXPECT_FALSE(game.Act(turn, kRaise, 3));
  EXPECT_FALSE(game.Act(turn, kRaise, -1));
  EXPECT_FALSE(game.Act(2, kFollow)) << "a seat outside the game";
  EXPECT_TRUE(game.TakeOutbox().empty());
  EXPECT_EQ(game.turn(), turn);
}

// Follows the chips through a raise and a re-raise. The amount in an action message is what the
// player puts in with that action, not the total for the round.
TEST(RoomServerGame, RaiseSendsTheChipsAndEveryOtherPlayerAnswersIt) {
  GameRules rules;
  rules.base = 100;
  Game game(rules);
  ASSERT_TRUE(game.Start({5000, 5000, 5000, {}}, 11));
  game.TakeOutbox();
  int first = game.turn();
  ASSERT_TRUE(game.Act(first, kRaise, 2));  // 4 x 100
  std::vector<Outgoing> out = game.TakeOutbox();
  ASSERT_EQ(out[0].id, kMsgAction);
  // 0x90 0x01 is 400, lowest byte first.
  EXPECT_EQ(out[0].body, (wire::Bytes{kRaise, std::uint8_t(first), 0x90, 0x01, 0, 0}));
  int second = game.turn();
  EXPECT_NE(second, first);
  EXPECT_EQ(game.ToFollow(second), 400);
  // Level 0 adds 1 x 100 on top of the 400 still to be matched, so 500 chips move.
  ASSERT_TRUE(game.Act(second, kRaise, 0));  // follows 400 and adds 100
  EXPECT_EQ(U32At(game.TakeOutbox()[0].body, 2), 500u);
  int third = game.turn();
  ASSERT_TRUE(game.Act(third, kFollow));
  EXPECT_EQ(U32At(game.TakeOutbox()[0].body, 2), 500u);
  EXPECT_EQ(game.turn(), first) << "the first raiser answers the re-raise";
  ASSERT_TRUE(game.Act(first, kFollow));
  out = game.TakeOutbox();
  // The first raiser has already put in 400 of the 500 and pays only the difference.
  EXPECT_EQ(U32At(out[0].body, 2), 100u);
  ASSERT_FALSE(OfId(out, kMsgRoundEnd).empty()) << "everyone has matched";
  EXPECT_EQ(OfId(out, kMsgCards).size(), 3u) << "one more up card each";
  // The ante of 100 plus 500 in this round.
  for (int s = 0; s < 3; ++s) EXPECT_EQ(game.Committed(s), 600);
}

// The limit counts the raises of all players together: each of the two raises once and that uses
// it up. Following must stay possible, or the round could not end.
TEST(RoomServerGame, RaisesStopAtThePerRoundLimit) {
  GameRules rules;
  rules.raisesPerRound = 2;
  Game game(rules);
  ASSERT_TRUE(game.Start({100000, 100000, {}, {}}, 5));
  ASSERT_TRUE(game.Act(game.turn(), kRaise, 0));
  ASSERT_TRUE(game.Act(game.turn(), kRaise, 0));
  EXPECT_EQ(game.AllowedActions(game.turn()) & kCanRaise, 0u);
  EXPECT_FALSE(game.Act(game.turn(), kRaise, 0));
  ASSERT_TRUE(game.Act(game.turn(), kFollow));
  EXPECT_NE(game.AllowedActions(game.turn()) & kCanRaise, 0u) << "a new round allows raises again";
}

// The game starts with two cards each, and three rounds add one card each, which makes five. The
// fourth round is bet on full hands and leads to the showdown.
TEST(RoomServerGame, FollowingThroughFourRoundsShowsFiveCardsAndPaysTheBestHand) {
  Game game(GameRules{});
  ASSERT_TRUE(game.Start({1000, 1000, 1000, 1000}, 99));
  std::vector<Outgoing> out = FollowToTheEnd(game);
  ASSERT_FALSE(game.running());
  EXPECT_EQ(OfId(out, kMsgRoundEnd).size(), 4u);
  // Seat 0 is the first candidate. The whole hand is ranked here, hole card included, unlike the
  // choice of the opener.
  int best = 0;
  std::set<Card> seen;
  for (int s = 0; s < kSeats; ++s) {
    ASSERT_EQ(game.CardsOf(s).size(), 5u);
    seen.insert(game.CardsOf(s).begin(), game.CardsOf(s).end());
    if (RankHand(game.CardsOf(s)) > RankHand(game.CardsOf(best))) best = s;
  }
  EXPECT_EQ(seen.size(), 20u) << "no card dealt twice";
  std::vector<Outgoing> updates;
  // Card messages share one id and byte 0 tells their kind, so the cards dealt between rounds have
  // to be left out of the count.
  for (const Outgoing& o : OfId(out, kMsgCards)) {
    if (o.body[0] == kCardsUpdate) updates.push_back(o);
  }
  EXPECT_EQ(updates.size(), 4u) << "every hand shown at the end";
  ASSERT_FALSE(OfId(out, kMsgPeek).empty());
  EXPECT_EQ(OfId(out, kMsgPeek).back().body, (wire::Bytes{0, 4, 1})) << "every hole card revealed";

  std::vector<Outgoing> end = OfId(out, kMsgEndGame);
  ASSERT_EQ(end.size(), 1u);
  // Byte 0 is the winner's seat and four scores of four bytes follow from byte 1. The last 16
  // bytes are not checked here.
  ASSERT_EQ(end[0].body.size(), 33u);
  EXPECT_EQ(end[0].body[0], best);
  for (int s = 0; s < kSeats; ++s) {
    // Losses travel as two's complement, so the bytes have to be read as signed: 0xFFFFFF9C is
    // -100.
    std::int32_t score = static_cast<std::int32_t>(U32At(end[0].body, 1 + 4 * s));
    EXPECT_EQ(score, s == best ? 300 : -100) << "antes only: everyone followed for nothing";
    EXPECT_EQ(score, game.settlement()->scores[s]);
  }
}

// Once the others have given up the game ends at once, without dealing to five cards or showing a
// hand.
TEST(RoomServerGame, TheLastPlayerLeftWinsWithoutAShowdown) {
  Game game(GameRules{});
  ASSERT_TRUE(game.Start({1000, 1000, 1000, {}}, 21));
  int opener = game.turn();
  ASSERT_TRUE(game.Act(opener, kRaise, 1));
  ASSERT_TRUE(game.Act(game.turn(), kGiveUp));
  ASSERT_TRUE(game.Act(game.turn(), kGiveUp));
  ASSERT_FALSE(game.running());
  const Settlement& result = *game.settlement();
  EXPECT_EQ(result.winner, opener);
  // The winner gains the two antes of 100. The raise that nobody answered is the winner's own
  // money and does not count as a gain.
  EXPECT_EQ(result.scores[opener], 200);
  EXPECT_EQ(std::accumulate(result.scores.begin(), result.scores.end(), std::int64_t{0}), 0);
  for (const Outgoing& o : OfId(game.TakeOutbox(), kMsgCards)) EXPECT_NE(o.body[0], kCardsUpdate) << "nothing shown";
}

// The smallest stack of 1200 caps what each player can lose, so it does not matter which of the
// three seats opens.
TEST(RoomServerGame, AfterAnAllInOthersGoAllInOrGiveUpAndTheCardsRunOut) {
  Game game(GameRules{});
  ASSERT_TRUE(game.Start({3000, 1200, 5000, {}}, 8));
  game.TakeOutbox();
  int first = game.turn();
  ASSERT_TRUE(game.Act(first, kAllIn));
  std::vector<Outgoing> out = game.TakeOutbox();
  EXPECT_EQ(U32At(out[0].body, 2), 1100u) << "all in up to the smallest stack, less the ante";
  int second = game.turn();
  // After an all-in, neither following nor raising is offered. The test compares the whole mask,
  // so an extra action would show up.
  EXPECT_EQ(game.AllowedActions(second), kCanGiveUp | kCanAllIn);
  EXPECT_FALSE(game.Act(second, kFollow));
  ASSERT_TRUE(game.Act(second, kAllIn));
  ASSERT_TRUE(game.Act(game.turn(), kGiveUp));
  out = game.TakeOutbox();
  ASSERT_FALSE(game.running());
  // The seats 0, 1 and 2 add up to 3, so taking away two of them leaves the third.
  int folded = 3 - first - second;
  EXPECT_LT(game.CardsOf(folded).size(), 5u);
  EXPECT_EQ(game.CardsOf(first).size(), 5u);
  EXPECT_EQ(game.CardsOf(second).size(), 5u);
  const Settlement& result = *game.settlement();
  int winner = RankHand(game.CardsOf(first)) > RankHand(game.CardsOf(second)) ? first : second;
  EXPECT_EQ(result.winner, winner);
  // The winner gains the loser's 1200 and the ante of 100 from the player who gave up.
  EXPECT_EQ(result.scores[winner], 1200 + 100);
  // first + second - winner is the other of the two, the loser of the showdown.
  EXPECT_EQ(result.scores[first + second - winner], -1200);
  EXPECT_EQ(result.scores[folded], -100);
}

// With nothing to match, a timeout must not cost the player the hand. After the raise the turn
// comes back to the first player, who now owes chips, so the second timeout gives up and ends the
// game.
TEST(RoomServerGame, TimeOutFollowsWhenFreeAndGivesUpAgainstABet) {
  Game game(GameRules{});
  ASSERT_TRUE(game.Start({1000, 1000, {}, {}}, 4));
  game.TakeOutbox();
  int first = game.turn();
  game.ActOnTimeOut();
  std::vector<Outgoing> out = game.TakeOutbox();
  EXPECT_EQ(out[0].body[0], kFollow);
  ASSERT_TRUE(game.Act(game.turn(), kRaise, 0));
  game.ActOnTimeOut();
  EXPECT_TRUE(game.Folded(first));
  EXPECT_FALSE(game.running());
}

// Leave returns the chips the player loses. The leaver had paid only the ante, so it is 100; the
// other player's raise plays no part.
TEST(RoomServerGame, APlayerWhoLeavesGivesUpAndLosesWhatTheyPut) {
  Game game(GameRules{});
  ASSERT_TRUE(game.Start({1000, 1000, {}, {}}, 6));
  int first = game.turn();
  ASSERT_TRUE(game.Act(first, kRaise, 0));
  EXPECT_EQ(game.Leave(1 - first), 100);
  EXPECT_FALSE(game.running());
  EXPECT_EQ(game.settlement()->winner, first);
  EXPECT_EQ(game.Leave(first), 0) << "after the game nothing is lost";
}

// A message has room for three cards. The first three go out in the relink message and the fourth
// follows as an ordinary deal of one card, with 0 in the unused slots.
TEST(RoomServerGame, RelinkDealsTheHandAgainToThatPlayerOnly) {
  Game game(GameRules{});
  ASSERT_TRUE(game.Start({1000, 1000, {}, {}}, 2));
  while (game.CardsOf(0).size() < 4) ASSERT_TRUE(game.Act(game.turn(), kFollow));
  // Empties the outbox, so that only the messages Relink sends are counted below.
  game.TakeOutbox();
  game.Relink(0);
  std::vector<Outgoing> out = game.TakeOutbox();
  ASSERT_EQ(out.size(), 2u);
  const std::vector<Card>& cards = game.CardsOf(0);
  EXPECT_EQ(out[0].toSeat, 0);
  EXPECT_EQ(out[0].body, (wire::Bytes{kCardsRelink, 0, 3, cards[0], cards[1], cards[2]}));
  EXPECT_EQ(out[1].toSeat, 0);
  EXPECT_EQ(out[1].body, (wire::Bytes{kCardsDeal, 0, 1, cards[3], 0, 0}));
}

// Many games among computer players: every game ends, the chips are conserved, no player
// loses more than the smallest stack, every showdown hand has five distinct cards.
TEST(RoomServerGame, ComputerPlayersFinishEveryGameAndChipsAddUp) {
  // The fixed seed makes the computer players choose the same on each run, so a failure can be
  // repeated.
  std::mt19937_64 random(1234);
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    // The second stack lies between 500 and 3499: seed 1 gives 537 and seed 100 gives 500 + 3700 %
    // 3000 = 1200. This moves the cap from game to game.
    Chips chips{2000, static_cast<std::int64_t>(500 + seed * 37 % 3000), 4000, {}};
    // A fourth player joins in one game out of three, so tables of three and of four are both
    // played.
    if (seed % 3 == 0) chips[3] = 1500;
    Game game(GameRules{});
    ASSERT_TRUE(game.Start(chips, seed));
    int steps = 0;
    for (; game.running() && steps < 200; ++steps) {
      int seat = game.turn();
      Choice choice = ChooseAction(game, seat, random);
      // The computer player must choose only what the rules allow at that moment; Act refuses
      // anything else and the test stops.
      ASSERT_TRUE(game.Act(seat, choice.action, choice.level)) << "seed " << seed;
    }
    ASSERT_FALSE(game.running()) << "seed " << seed;
    const Settlement& result = *game.settlement();
    EXPECT_EQ(std::accumulate(result.scores.begin(), result.scores.end(), std::int64_t{0}), 0) << seed;
    std::set<Card> seen;
    std::size_t dealt = 0;
    for (int s = 0; s < kSeats; ++s) {
      EXPECT_GE(result.scores[s], -game.Cap()) << seed;
      seen.insert(game.CardsOf(s).begin(), game.CardsOf(s).end());
      dealt += game.CardsOf(s).size();
    }
    // A card dealt twice would be counted twice in dealt but only once in the set.
    EXPECT_EQ(seen.size(), dealt) << seed;
    // The winner is used as a seat number on the next line, so a negative one has to stop the test
    // first.
    ASSERT_GE(result.winner, 0);
    EXPECT_FALSE(game.Folded(result.winner));
  }
}

}  // namespace

// A show-hand table built from the program's own skin, under a window stand-in, with frame
// services that record what the table asks and sends, a fake clock, silent sound that records
// what plays and message boxes recorded instead of shown; builders for the game message bodies; a snapshot of everything the
// table shows, to tell that a message changed nothing.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/handle_pool.h"
#include "engine/resource_manager.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "engine/sound.h"
#include "game/card_hand.h"
#include "game/card_sprite.h"
#include "game/chip_pile.h"
#include "game/chip_pool.h"
#include "game/chip_pot.h"
#include "game/table/game_table.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "tests/engine/file_test_log.h"
#include "tests/engine/resource_test_support.h"
#include "tests/game/program_skin.h"
#include "tests/room/recording_frame_services.h"
#include "tests/support/program_modules.h"
#include "tests/ui/gui_test_support.h"

namespace tabletest {

using Body = std::vector<std::uint8_t>;

// One message the table sent. The body is a copy, so it stays readable after the buffer passed to
// SendGameMsg is gone.
struct Sent {
  std::uint16_t id;
  Body body;
};

// Frame services with a record per seat below the seat count, and the answers the table's
// decisions depend on.
class TableFrame : public roomtest::RecordingFrameServices {
 public:
  // Each record's seat equals its index, so seat 2 is "player2" with user id 102 and a test can
  // tell from any one value which seat was used.
  TableFrame() {
    for (std::uint8_t s = 0; s < 4; ++s) {
      std::snprintf(records[s].name, sizeof records[s].name, "player%u", s);
      records[s].seat = s;
      records[s].userId = 100 + s;
    }
  }

  SeatRecord* GetPlayerBySeat(std::uint8_t seat) override {
    RecordingFrameServices::GetPlayerBySeat(seat);
    return seat < seatCount ? &records[seat] : nullptr;
  }
  // The local seat counted from the view's own seat, as the room frame counts it.
  SeatRecord* GetPlayerByLocalSeat(std::uint8_t local) override {
    RecordingFrameServices::GetPlayerByLocalSeat(local);
    if (local >= seatCount) return nullptr;
    const std::uint8_t own = view != nullptr ? view->GetOwnSeat() : 0;
    return &records[(local + own) % seatCount];
  }
  std::uint32_t IsPlaying() override { return RecordingFrameServices::IsPlaying(), playing; }
  std::uint32_t GetPlayerCount() override { return RecordingFrameServices::GetPlayerCount(), playerCount; }
  void SendGameMsg(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override {
    RecordingFrameServices::SendGameMsg(id, data, length);
    sent.push_back({id, Body(data, data + length)});
  }
  GUI* GetFrameButton(std::int32_t id) override {
    RecordingFrameServices::GetFrameButton(id);
    return id >= 0 && id < 12 ? buttons[id] : nullptr;
  }

  // The calls whose text starts with prefix.
  std::vector<std::string> Calls(const std::string& prefix) const {
    // Only the first prefix.size() characters are compared, so a call shorter than the prefix does
    // not match, and the order of the calls is kept.
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
    }
    return out;
  }

  SeatRecord records[4];
  const GameViewBase* view = nullptr;
  std::uint8_t seatCount = 4;
  std::uint32_t playing = 0;
  std::uint32_t playerCount = 0;
  std::vector<Sent> sent;
  GUI* buttons[12] = {};
};

// Writes v with the lowest byte first: 0x01020304 at 2 puts 04 03 02 01 into bytes 2 to 5. The
// body must already hold at + 4 bytes, because nothing here makes it grow.
inline void PutU32(Body& body, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) body[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The amount starts at byte 2 without padding: Action(1, 3, 500) gives 01 03 F4 01 00 00.
inline Body Action(std::uint8_t action, std::uint8_t seat, std::uint32_t amount) {
  Body b(6);
  b[0] = action;
  b[1] = seat;
  PutU32(b, 2, amount);
  return b;
}

// Nine packed bytes: the seat, then seconds in bytes 1 to 4 and flags in bytes 5 to 8.
inline Body Turn(std::uint8_t seat, std::uint32_t seconds, std::uint32_t flags) {
  Body b(9);
  b[0] = seat;
  PutU32(b, 1, seconds);
  PutU32(b, 5, flags);
  return b;
}

// The body is six bytes long whatever count says, with zeros for cards not given. count is not
// derived from the cards passed, so a test can make the two disagree.
inline Body Cards(std::uint8_t kind, std::uint8_t seat, std::uint8_t count, std::uint8_t c0 = 0, std::uint8_t c1 = 0,
                  std::uint8_t c2 = 0) {
  return Body{kind, seat, count, c0, c1, c2};
}

inline Body Peek(std::uint8_t seat, std::uint8_t kind) { return Body{seat, 4, kind}; }

// Byte 0 is not a parameter and stays zero; the three marks follow it, and base fills bytes 4 to
// 7.
inline Body RaiseOptions(std::uint8_t m1, std::uint8_t m2, std::uint8_t m3, std::uint32_t base) {
  Body b(8);
  b[1] = m1;
  b[2] = m2;
  b[3] = m3;
  PutU32(b, 4, base);
  return b;
}

inline Body PlayerQuit(std::uint8_t seat, std::uint32_t loss) {
  Body b(5);
  b[0] = seat;
  PutU32(b, 1, loss);
  return b;
}

// Scores fill bytes 1 to 16 and bytes 17 to 32 stay zero. A negative score travels as two's
// complement, so -5 becomes FB FF FF FF.
inline Body EndGame(std::uint8_t winner, std::int32_t s0, std::int32_t s1, std::int32_t s2 = 0, std::int32_t s3 = 0) {
  Body b(33);
  b[0] = winner;
  const std::int32_t scores[4] = {s0, s1, s2, s3};
  for (int i = 0; i < 4; ++i) PutU32(b, 1 + 4 * i, static_cast<std::uint32_t>(scores[i]));
  return b;
}

inline Body TableInfo(std::uint8_t size) {
  Body b(17);
  b[0] = size;
  return b;
}

// A deal: per seat its card count, cards, pot share and table bet.
struct DealSeat {
  std::uint8_t count = 0;
  std::uint8_t cards[3] = {};
  std::uint32_t share = 0;
  std::uint32_t bet = 0;
};

// The body groups values by field, not by seat: counts at 2, cards at 6 (three per seat), shares
// at 18 and bets at 34, ending at 50. For seat 2 the second card lands at 6 + 3 * 2 + 1 = 13 and
// the bet at 34 + 4 * 2 = 42. The default showHand of 4 is one past the last seat index.
inline Body Deal(const DealSeat (&seats)[4], std::uint8_t showHand = 4) {
  Body b(50);
  b[1] = showHand;
  for (int s = 0; s < 4; ++s) {
    b[2 + s] = seats[s].count;
    for (int k = 0; k < 3; ++k) b[6 + 3 * s + k] = seats[s].cards[k];
    PutU32(b, 18 + 4 * s, seats[s].share);
    PutU32(b, 34 + 4 * s, seats[s].bet);
  }
  return b;
}

// The fake clock stands still until a test changes this value.
inline std::uint32_t g_now = 1000;
inline std::uint32_t FakeNow() { return g_now; }

// The table of 792 x 740 on a root of 1024 x 768, built from the skin the build made.
class TableTest : public ::testing::Test {
 protected:
  static constexpr int kW = 792;
  static constexpr int kH = 740;

  static void SetUpTestSuite() {
    InitHandlePools();
    resource_test::Sounds() = resource_test::SoundRecord{};
    SetSoundModuleLoader(resource_test::RecordingSoundLoader);
    skinLoaded_ = SoundInit(nullptr, 44100) == 1 && LoadProgramSkin(test_support::ProgramDir().c_str());
  }
  static void TearDownTestSuite() {
    ResourceManager::Destroy();
    DetachAllPacks();
    SoundShutdown();
    SetSoundModuleLoader(nullptr);
    SetWorkPath("");
  }
  void SetUp() override {
    ASSERT_TRUE(skinLoaded_) << "the program folder's skin did not load";
    g_now = 1000;
    platform::SetFakeClock(FakeNow);
    boxes_.clear();
    platform::SetMessageBoxHook(RecordBox);
    root_ = std::make_unique<guitest::TestRoot>(1024, 768);
    root_->painter = &painter_;
    frame_ = std::make_unique<TableFrame>();
    for (int i = 0; i < 12; ++i) {
      auto* button = new GUI;
      button->Create("frame button", 40, 20, nullptr, 0);
      root_->AddChild(button, 0, 0);
      frame_->buttons[i] = button;
    }
    table_ = static_cast<GameTable*>(CreateGameTable());
    ASSERT_NE(table_, nullptr);
    frame_->view = table_;
    ASSERT_TRUE(table_->Create("游戏UI", kW, kH));
    ASSERT_TRUE(root_->AddChild(table_, 0, 28)) << log_.Text();
    table_->SetSize(kW, kH);
    frame_->calls.clear();
    resource_test::Sounds().played.clear();
  }
  void TearDown() override {
    root_.reset();
    frame_.reset();
    FreeCardPool();
    FreeChipPools();
    platform::SetMessageBoxHook(nullptr);
    platform::SetFakeClock(nullptr);
  }

  // Every box opened, as "caption: text".
  static int RecordBox(const char* text, const char* caption, platform::UINT) {
    boxes_.push_back(std::string(caption) + ": " + text);
    return platform::IDOK;
  }

  const GameTable::Controls& C() const { return table_->GetControls(); }
  // Where the clock stands for view seat v, from the seat's hand and the clock's width: above
  // the own hand, right of hand 1, left of hands 2 and 3; a two-player table's other seat is
  // the top one.
  platform::POINT ClockBeside(std::uint8_t v) const {
    if (v != 0 && table_->IsTwoPlayer()) v = 2;
    const CardHand* h = C().hands[v];
    const int cw = C().clock->GetWidth();
    if (v == 0) return {h->GetX() + (h->GetWidth() - cw) / 2 - 15, h->GetY() - 15};
    if (v == 1) return {h->GetX() + h->GetWidth() + 20 - cw, h->GetY() + 10};
    return {h->GetX() - 25 - cw, h->GetY() + 10};
  }
  std::int32_t Msg(std::uint16_t id, const Body& body) {
    return table_->OnGameMessage(id, body.data(), static_cast<std::uint16_t>(body.size()));
  }
  // The effects played since the last call, by name, out of the names asked about.
  std::vector<std::string> Played(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (platform::HSAMPLE sample : resource_test::Sounds().played) {
      for (const std::string& name : names) {
        if (GetResource(RES_EFFECT, name.c_str()) == sample) out.push_back(name);
      }
    }
    resource_test::Sounds().played.clear();
    return out;
  }
  // A click of a control as the button reports it.
  void Click(GUI* button) { table_->OnNotify(button, GUIN_CLICK, 1, 0); }

  // Everything the table shows and keeps, one line per control and value.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> out;
    Describe(table_, "", out);
    for (std::uint8_t v = 0; v < 4; ++v) {
      std::string seat = "seat " + std::to_string(v) + ":";
      seat += " share " + std::to_string(C().pot->GetShare(v));
      seat += " pile " + std::to_string(C().piles[v]->GetAmount());
      seat += " bet " + std::to_string(table_->GetTableBet(v));
      seat += " cards";
      for (std::uint32_t i = 0; i < C().hands[v]->GetCount(); ++i) seat += " " + std::to_string(C().hands[v]->GetCard(i));
      seat += std::string(" hole ") + (C().hands[v]->IsHoleHidden() ? "hidden" : "shown");
      seat += std::string(" seated ") + table_->GetSeatedName(v) + " left " + table_->GetLeftName(v);
      seat += std::string(" log ") + table_->GetCardLog(v);
      out.push_back(seat);
    }
    out.push_back("countdown " + std::to_string(table_->GetCountdownSeat()) + " showhand " +
                  std::to_string(table_->GetShowHandSeat()) + " state " + std::to_string(table_->GetTableState()) +
                  " gaveup " + std::to_string(table_->HasGivenUp()) + " ready " +
                  std::to_string(table_->GetReadyCount()) + " pot " + std::to_string(table_->GetLastPotTotal()));
    // The calls pile up over a test, so a message that merely asks the frame something already
    // makes the snapshot differ. Sounds are not part of it; check them with Played.
    for (const std::string& call : frame_->calls) out.push_back("call " + call);
    return out;
  }
  // Walks the tree parent first, giving each control its full path so that equal names under
  // different parents stay apart. A control's text and colour are not described, so a change of
  // those alone does not show here.
  static void Describe(const GUI* g, const std::string& path, std::vector<std::string>& out) {
    const std::string me = path + "/" + g->GetName();
    out.push_back(me + " " + (g->IsVisible() ? "shown" : "hidden") + " " + std::to_string(g->GetX()) + "," +
                  std::to_string(g->GetY()) + " " + std::to_string(g->GetWidth()) + "x" +
                  std::to_string(g->GetHeight()) + " frame " + std::to_string(g->GetFrame()) + " children " +
                  std::to_string(g->GetChildCount()));
    for (std::uint32_t i = 0; i < g->GetChildCount(); ++i) Describe(g->GetChild(i), me, out);
  }

  file_test::LogCapture log_;
  guitest::RecordingPainter painter_;
  std::unique_ptr<guitest::TestRoot> root_;
  std::unique_ptr<TableFrame> frame_;
  GameTable* table_ = nullptr;
  static inline bool skinLoaded_ = false;
  static inline std::vector<std::string> boxes_;
};

}  // namespace tabletest

// The frame's services to the game: the seat mapping, the seat count, the system-line
// colours, the frame's controls by id, and the values the game sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "room/frame/title_bar.h"
#include "tests/room/game_frame_fixture.h"
#include "ui/button.h"
#include "ui/edit_ctrl.h"

namespace {

// Builds a fresh frame for each test, so a changed seat count or own seat does not carry over to
// the next one. Where a test sets no seat count, the registered four seats apply.
class GameFrameServicesTest : public frametest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function. Without this check Build
    // would run on a half-prepared fixture.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Build());
  }
};

// Registration follows the frame's lifetime: both the service pointer and the global are cleared
// by the destructor. The test deletes the frame itself, so it must null frame_ as well, or the
// fixture would keep a dangling pointer.
TEST_F(GameFrameServicesTest, TheFrameIsTheRegisteredServices) {
  EXPECT_EQ(GetFrameServices(), static_cast<FrameServices*>(frame_));
  EXPECT_EQ(g_pGameFrame, frame_);
  delete frame_;
  frame_ = nullptr;
  EXPECT_EQ(GetFrameServices(), nullptr);
  EXPECT_EQ(g_pGameFrame, nullptr);
}

struct SeatCase {
  std::uint8_t seats;
  std::uint8_t own;
  // The list may run past the seat count. Those extra entries state the answer for seats outside
  // the table.
  std::vector<std::uint8_t> absoluteToLocal;  // for absolute seats 0, 1, ...
};

class GameFrameSeatMapTest : public GameFrameServicesTest, public ::testing::WithParamInterface<SeatCase> {};

// The table follows local = (seat + seats - own) % seats. With four seats and own seat 2, absolute
// seat 0 gives (0 + 4 - 2) % 4 = 2 and seat 2 gives 0, so the player's own seat is local 0.
TEST_P(GameFrameSeatMapTest, MapsSeatsFromTheOwnSeatAndBack) {
  const SeatCase& c = GetParam();
  frame_->SetSeatCount(c.seats);
  View()->SetOwnSeat(c.own);
  for (std::size_t seat = 0; seat < c.absoluteToLocal.size(); ++seat) {
    std::uint8_t local = frame_->SeatToLocal(static_cast<std::uint8_t>(seat));
    EXPECT_EQ(local, c.absoluteToLocal[seat]) << "seat " << seat;
    // Only seats inside the table can be mapped back. Seat 4 of four answers local 0, which leads
    // back to the own seat and not to 4.
    if (seat < c.seats) {
      EXPECT_EQ(frame_->LocalToSeat(local), seat) << "back from local " << int(local);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, GameFrameSeatMapTest,
                         ::testing::Values(
                             // Four seats, own seat 2; seat 4 lies outside and maps to 0.
                             SeatCase{4, 2, {2, 3, 0, 1, 0}},
                             SeatCase{4, 0, {0, 1, 2, 3, 0}},
                             SeatCase{4, 3, {1, 2, 3, 0, 0}},
                             SeatCase{2, 1, {1, 0, 0}},
                             SeatCase{1, 0, {0, 0}},
                             // An own seat outside the seats counts modulo the seats.
                             SeatCase{4, 4, {0, 1, 2, 3, 0}},
                             SeatCase{4, 6, {2, 3, 0, 1, 0}},
                             SeatCase{4, 7, {1, 2, 3, 0, 0}},
                             SeatCase{2, 5, {1, 0, 0}},
                             SeatCase{4, 201, {3, 0, 1, 2, 0}}));

// An outside local seat is not wrapped. With own seat 2, wrapping local 4 would give (4 + 2) % 4 =
// 2, while the expected answer is 0; local 1 gives the regular (1 + 2) % 4 = 3.
TEST_F(GameFrameServicesTest, LocalSeatsOutsideTheTableGiveSeatZero) {
  View()->SetOwnSeat(2);
  EXPECT_EQ(frame_->LocalToSeat(1), 3);
  EXPECT_EQ(frame_->LocalToSeat(4), 0);
  EXPECT_EQ(frame_->LocalToSeat(255), 0);
}

// Own seat 2 puts local 1 at absolute seat 3. The second check compares with the record array
// directly, so the test does not rest on GetPlayerBySeat alone.
TEST_F(GameFrameServicesTest, ThePlayerOfALocalSeatIsTheRecordOfItsAbsoluteSeat) {
  View()->SetOwnSeat(2);
  EXPECT_EQ(frame_->GetPlayerByLocalSeat(1), frame_->GetPlayerBySeat(3));
  EXPECT_EQ(frame_->GetPlayerByLocalSeat(0), &frame_->m_pSeatRecords[2]);
}

struct CountCase {
  std::uint8_t asked;
  std::uint8_t seats;
};

class GameFrameSeatCountTest : public GameFrameServicesTest, public ::testing::WithParamInterface<CountCase> {};

// Zero and counts above the four registered seats fall back to four; smaller counts are taken as
// asked. The player lookup follows the current count: after asking for 2, seat 1 has a record and
// seat 2 answers null, although four seats are registered.
TEST_P(GameFrameSeatCountTest, TheSeatCountStaysWithinTheRegisteredSeats) {
  frame_->SetSeatCount(GetParam().asked);
  EXPECT_EQ(frame_->GetSeatCount(), GetParam().seats);
  EXPECT_NE(frame_->GetPlayerBySeat(GetParam().seats - 1), nullptr);
  EXPECT_EQ(frame_->GetPlayerBySeat(GetParam().seats), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tables, GameFrameSeatCountTest,
                         ::testing::Values(CountCase{0, 4}, CountCase{9, 4}, CountCase{255, 4}, CountCase{4, 4},
                                           CountCase{2, 2}, CountCase{1, 1}));

// Kind 7 is the first without an entry of its own, and 0xFFFFFFFF is the largest possible value,
// so both ends of the fallback to black are covered.
TEST(SystemLineColourTest, EachKindHasItsColourAndOthersAreBlack) {
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> table = {
      {0, 0xFF433D32}, {1, 0xFF966400}, {2, 0xFFFF0000}, {3, 0xFF0000FF},          {4, 0xFF0000FF},
      {5, 0xFF433D32}, {6, 0xFFFF0000}, {7, 0xFF000000}, {0xFFFFFFFF, 0xFF000000}, {100, 0xFF000000},
  };
  for (const auto& [kind, colour] : table) EXPECT_EQ(SystemLineColour(kind), colour) << "kind " << kind;
}

// Only a null text is refused. An empty text counts as a line, and so does kind 7, which merely
// gets the fallback colour.
TEST_F(GameFrameServicesTest, ASystemLineNeedsAText) {
  EXPECT_FALSE(frame_->AddSystemMessage(nullptr, 1));
  EXPECT_TRUE(frame_->AddSystemMessage("", 1));
  EXPECT_TRUE(frame_->AddSystemMessage("a line", 7));
}

TEST_F(GameFrameServicesTest, FrameControlsAnswerTheirIdsOnly) {
  for (std::int32_t id : {-1, 0, 12, 100}) EXPECT_EQ(frame_->GetFrameButton(id), nullptr) << id;
  EXPECT_EQ(frame_->GetFrameButton(11), frame_->m_lpSayButton);
  // These ids index m_pFrameButton directly. The null check comes first because two null pointers
  // would compare equal and hide a button that was not created.
  for (std::int32_t id = SetUpButton; id <= MinButton; ++id) {
    ASSERT_NE(frame_->GetFrameButton(id), nullptr) << id;
    EXPECT_EQ(frame_->GetFrameButton(id), frame_->m_pFrameButton[id]);
  }
  // Buttons, controls and skins are looked up by separate methods with their own ids: 11 is the
  // say button, 2 the chat input and 14 its frame. A neighbouring id such as 1 or 13 answers null.
  EXPECT_EQ(frame_->GetFrameControl(2), frame_->m_lpEditCtrl);
  EXPECT_EQ(frame_->GetFrameControl(1), nullptr);
  EXPECT_EQ(frame_->GetFrameSkin(14), frame_->m_lpFrameChatInput);
  EXPECT_EQ(frame_->GetFrameSkin(13), nullptr);
  EXPECT_EQ(frame_->GetChatEdit(), frame_->m_lpEditCtrl);
}

// An adjustment is subtracted from the base size and replaces the one before it. The base width is
// 144: 144 + 10 = 154, then 144 - 20 = 124. Adding up the two calls would give 134 instead. No
// resize is needed in between.
TEST_F(GameFrameServicesTest, TheChatInputTakesItsSizeAdjustmentAtOnce) {
  frame_->SetChatEditSizeAdjust(10, 4);
  EXPECT_EQ(frame_->m_lpEditCtrl->GetWidth(), 154);
  EXPECT_EQ(frame_->m_lpEditCtrl->GetHeight(), 16);
  frame_->SetChatEditSizeAdjust(-20, 0);
  EXPECT_EQ(frame_->m_lpEditCtrl->GetWidth(), 124);
}

TEST_F(GameFrameServicesTest, ALogoIsCutFromATextureAndPlacedInTheTitleBand) {
  frame_->CreateLogo("game_frame", 0, 0, 40, 20);
  ASSERT_NE(frame_->m_pLogo, nullptr);
  EXPECT_EQ(frame_->m_pLogo->GetParent(), frame_);
  EXPECT_EQ(frame_->m_pLogo->GetWidth(), 40);
  // The position is read after a layout at the registered size, where the logo is centred
  // vertically in the title band.
  frame_->OnSize(1024, 768);
  EXPECT_EQ(frame_->m_pLogo->GetPos().x, 0);
  EXPECT_EQ(frame_->m_pLogo->GetPos().y, 4) << "(28 - 20) / 2";
}

TEST_F(GameFrameServicesTest, AMissingLogoTextureIsLogged) {
  file_test::LogCapture log;
  frame_->CreateLogo("no such texture", 0, 0, 40, 20);
  EXPECT_EQ(frame_->m_pLogo, nullptr);
  EXPECT_TRUE(log.Has("创建logo失败")) << log.Text();
}

TEST_F(GameFrameServicesTest, TheMaximisedStateIsTheTitleBarsOther) {
  EXPECT_EQ(frame_->IsMaximized(), 0u) << "a large screen starts at the registered size";
  frame_->ToggleMaximize();
  EXPECT_EQ(frame_->IsMaximized(), 1u);
}

TEST_F(GameFrameServicesTest, BothQuitsEndTheLoop) {
  EXPECT_TRUE(frametest::QuitsOnItsOwnThread([&] { frame_->Quit(); }));
  EXPECT_TRUE(frametest::QuitsOnItsOwnThread([&] { frame_->QuitNow(); }));
}

// The body holds 3072 bytes, so this message is one byte too long. Its length still fits the
// 16-bit parameter, which means the refusal comes from the limit and not from a wrapped length.
TEST_F(GameFrameServicesTest, AGameMessageTooLongForItsBodyIsNotSent) {
  file_test::LogCapture log;
  std::vector<std::uint8_t> data(GameDataBody::kMaxData + 1);
  frame_->SendGameMsg(30, data.data(), static_cast<std::uint16_t>(data.size()));
  EXPECT_TRUE(log.Has("Game message 30 of 3073 bytes not sent")) << log.Text();
}

// With a child of 100 by 50, x is held between 10 and 792 - 100 = 692, and y between 28 and 768 -
// 10 - 50 = 708. The left and bottom edges thus keep a margin of 10, while the top and right edges
// have none.
TEST_F(GameFrameServicesTest, ClampKeepsAChildInsideTheGameArea) {
  GUI child;
  ASSERT_TRUE(child.Create("child", 100, 50, nullptr, 0));
  struct Case {
    std::int32_t x, y, clampedX, clampedY;
  };
  // The game area is (0, 28) to (792, 768) at the registered size.
  for (const Case& c : {Case{-5, 0, 10, 28}, Case{300, 300, 300, 300}, Case{790, 760, 692, 708},
                        Case{10, 28, 10, 28}}) {
    // ClampToGameArea changes the coordinates in place, so it gets copies and the case keeps its
    // input for the failure text.
    std::int32_t x = c.x, y = c.y;
    frame_->ClampToGameArea(&child, &x, &y);
    EXPECT_EQ(x, c.clampedX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.clampedY) << c.x << "," << c.y;
  }
}

}  // namespace

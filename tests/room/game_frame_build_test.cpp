// The frame's build: what ends it, the window state it leaves, the voice buttons that
// "Emote.xml" shows, the command line it logs, and the level, title and phrase tables read
// from "GameLevel.xml" and "Emote.xml".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua5.1/lua.hpp>

#include "room/frame/emote_ui.h"
#include "room/frame/title_bar.h"
#include "room/frame/user_list.h"
#include "tests/room/game_frame_fixture.h"
#include "ui/button.h"
#include "ui/flash_ctrl.h"

using frametest::kOwnIdHigh;
using frametest::kOwnIdLow;

namespace {

// Drives the room frame's build through the fixture's Build() and inspects the frame, the probe
// view and the root window it leaves. The inputs are put in place before Build() runs: the
// registered game, the command line, the shared launch block, the screen size and the XML files in
// the work folder. A failing build is told by its return value and, where it logs a reason, by a
// LogCapture that has to exist before the call. The table readers are also tested without a frame:
// they are static functions that take a file path and fill an array of rows and a count.
class GameFrameBuildTest : public frametest::FrameTest {};

TEST_F(GameFrameBuildTest, BuildsWithTheGamesViewAndTheLaunchValues) {
  // An assertion, not an expectation: the lines below go through frame_ and View(), which are of
  // use only after a build that succeeded.
  ASSERT_TRUE(Build());
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(View()->GetParent(), frame_);
  EXPECT_EQ(View()->GetOwnUserId(), MakeUserId(kOwnIdHigh, kOwnIdLow));
  EXPECT_EQ(frame_->GetSeatCount(), 4);
  for (std::uint8_t seat = 0; seat < 4; ++seat) EXPECT_EQ(frame_->GetPlayerBySeat(seat)->seat, seat);
  EXPECT_EQ(frame_->m_pSayFlash->GetParent(), View()) << "the emote movie plays over the game";
  EXPECT_FALSE(frame_->m_pSayFlash->IsVisible());
  EXPECT_EQ(root_.roles[ROLE_MAIN], frame_);
  // The buttons exist as soon as the build is done, but they start disabled, so a press on one has
  // no effect until something enables it.
  for (FrameButtonId id : {PayButton, ShopButton, HelpButton}) {
    EXPECT_FALSE(frame_->m_pFrameButton[id]->IsEnabled()) << id << " waits for its address";
  }
}

// Needs no frame: a LuaHost opens its own state, and each library is looked up as the global table
// of its name.
TEST(LuaHostTest, TheStateHasTheStandardLibraries) {
  LuaHost host;
  lua_State* L = host.GetState();
  ASSERT_NE(L, nullptr);
  for (const char* library : {"string", "table", "math", "io", "os", "debug", "coroutine", "package"}) {
    // Pushes one value even when the name is unknown (nil then), so the pop below is right in both
    // cases and keeps the stack level through the loop.
    lua_getglobal(L, library);
    EXPECT_TRUE(lua_istable(L, -1)) << library;
    lua_pop(L, 1);
  }
}

// With no factory registered there is nothing to make the view, and the failed build must not
// leave a half-made frame behind.
TEST_F(GameFrameBuildTest, WithoutAGameViewTheBuildFailsAndTheFrameGoes) {
  RegisterGame(&registration_, nullptr);
  file_test::LogCapture log;
  EXPECT_FALSE(Build());
  EXPECT_TRUE(log.Has("创建游戏UI失败!")) << log.Text();
  // The child list, the main role and the service pointer are checked one by one, because each is
  // a separate way to reach a frame that is gone.
  EXPECT_EQ(root_.GetChildCount(), 0u);
  EXPECT_EQ(root_.roles[ROLE_MAIN], nullptr);
  EXPECT_EQ(GetFrameServices(), nullptr);
}

GameViewBase* MakeNoView() { return nullptr; }

// Here a factory is registered but hands back null. The build has to check the result of the call
// as well as the factory itself, and it logs the same line in both cases.
TEST_F(GameFrameBuildTest, AFactoryWithoutAViewFailsTheBuild) {
  GameViewFactory none{&MakeNoView};
  RegisterGame(&registration_, &none);
  file_test::LogCapture log;
  EXPECT_FALSE(Build());
  EXPECT_TRUE(log.Has("创建游戏UI失败!")) << log.Text();
}

TEST_F(GameFrameBuildTest, ACommandLineWithoutATokenFailsTheBuild) {
  // The program name alone, so the argument count is 1 and no token follows it.
  const char* argv[] = {"ShowHand"};
  platform::SetCommandLine(1, argv);
  file_test::LogCapture log;
  EXPECT_FALSE(Build());
  EXPECT_TRUE(log.Has("错误 : 命令行数据不完整!")) << log.Text();
}

TEST_F(GameFrameBuildTest, AMissingLaunchBlockFailsTheBuild) {
  // Takes away only the block stored under the token; the command line stays as the fixture set
  // it. So this failure comes from the lookup, not from the incomplete command line of the test
  // above.
  test_support::SharedDataStore()->Remove(token_.c_str());
  EXPECT_FALSE(Build());
}

// Fills a seat, the playing flag and a table value with leftovers, then applies the launch values
// a second time to a frame that is already built. Seat data must go, while the frame's own seat,
// table state and name must reach the view.
TEST_F(GameFrameBuildTest, ApplyingTheLaunchValuesAgainEmptiesTheSeatsAndPushesTheOwnValues) {
  ASSERT_TRUE(Build());
  // Stays bound to record 2 across ApplyLaunchData(), so the checks below see whether that same
  // record was cleared in place.
  SeatRecord& r = frame_->m_pSeatRecords[2];
  std::snprintf(r.name, sizeof r.name, "someone");
  r.userId = 99;
  // Wrong on purpose: record 2 claims seat 3. Finding 2 afterwards shows that the seat is written
  // again from the record's index and not just left alone.
  r.seat = 3;
  r.member = 1;
  r.wealth = 500;
  r.state = PLAYER_STATE_READY;
  frame_->m_bPlaying = 1;
  frame_->m_TableInfo[5] = 7;
  frame_->m_nOwnSeat = 1;
  // 0x105 is 261, more than a byte holds. The view gets 0x105 & 0xFF = 5; the 0x100 part is
  // dropped.
  frame_->m_nTableState = 0x105;
  std::snprintf(frame_->m_szOwnName, sizeof frame_->m_szOwnName, "me");
  EXPECT_EQ(frame_->ApplyLaunchData(), 1);
  EXPECT_STREQ(r.name, "");
  EXPECT_EQ(r.userId, 0u);
  EXPECT_EQ(r.seat, 2) << "each record keeps its own seat";
  EXPECT_EQ(r.member, 1) << "the member flag stays";
  EXPECT_EQ(r.wealth, 0u);
  EXPECT_EQ(r.state, 0u);
  EXPECT_EQ(frame_->m_bPlaying, 0u);
  EXPECT_EQ(frame_->m_TableInfo[5], 0);
  EXPECT_EQ(View()->GetOwnSeat(), 1);
  EXPECT_EQ(View()->GetTableState(), 5) << "the low byte of the table state";
  EXPECT_STREQ(View()->GetOwnName(), "me");
}

// MakeUserId takes the high half first, while the lookups and RemoveUser take the low half first.
// Swapped halves give no error, just no match, so both orders are tried.
TEST_F(GameFrameBuildTest, SeatsAndWatchersAreFoundByTheirIdHalves) {
  ASSERT_TRUE(Build());
  // High half 5 and low half 6, so the call that finds this seat is FindSeatByUserId(6, 5).
  frame_->m_pSeatRecords[3].userId = MakeUserId(5, 6);
  EXPECT_EQ(frame_->FindSeatByUserId(6, 5), 3) << "low half first";
  EXPECT_EQ(frame_->FindSeatByUserId(5, 6), -1);
  // Free seats hold a user id of 0, so a plain comparison would return the first free seat. The
  // lookup has to turn 0 down and answer -1.
  EXPECT_EQ(frame_->FindSeatByUserId(0, 0), -1) << "an id of 0 is no one's, not a free seat's";
  SeatRecord watcher;
  watcher.userId = MakeUserId(1, 2);
  frame_->AddUser(&watcher);
  // The same watcher is added a second time on purpose: the list keeps duplicates, and two records
  // are there before the first removal.
  frame_->AddUser(&watcher);
  frame_->RemoveUser(2, 1);
  EXPECT_EQ(frame_->m_dqUsers.size(), 1u) << "one record goes";
  // The halves are swapped here, which names a different user, so the remaining record stays.
  frame_->RemoveUser(1, 2);
  EXPECT_EQ(frame_->m_dqUsers.size(), 1u);
}

TEST_F(GameFrameBuildTest, AViewThatRefusesTheLaunchValuesFailsTheBuild) {
  // Set through the class because the view does not exist yet: the build creates it and asks it
  // within the same call. An answer of 0 means the view refuses.
  frametest::ProbeView::FrameInitAnswer() = 0;
  file_test::LogCapture log;
  EXPECT_FALSE(Build());
  EXPECT_TRUE(log.Has("错误 : 初始化游戏框架失败!")) << log.Text();
}

TEST_F(GameFrameBuildTest, TheLaunchTokenStaysOutOfTheLog) {
  // Has to be in place before the build, since the command line is logged while the build runs.
  file_test::LogCapture log;
  ASSERT_TRUE(Build());
  EXPECT_TRUE(log.Has("CommandLine:ShowHand ***")) << log.Text();
  // Searches the whole captured log, so the token may not slip out through some other line than
  // the masked one either.
  EXPECT_FALSE(log.Has(token_)) << log.Text();
}

// One screen size and the game's wish, with the window expected from them. The rectangle holds
// edges, not a width and height.
struct ScreenCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, and no
  // two cases may share it.
  const char* what;
  int width, height;
  bool gameForcesMaximized;
  platform::RECT window;  // what the window was set to
  bool maximized;
  // Kept apart from maximized because the two can differ: a screen that is too small locks the
  // size buttons, while a game that asks for a maximised window leaves them usable.
  bool sizeButtonsEnabled;
};

// Adds the parameter through WithParamInterface because FrameTest already brings the gtest base
// class; TestWithParam would bring it in a second time.
class GameFrameWindowStateTest : public frametest::FrameTest, public ::testing::WithParamInterface<ScreenCase> {};

// A window of 1024 by 768 is centred on the full screen, not on the work area: for 1280 by 1024,
// (1280 - 1024) / 2 = 128 and (1024 - 768) / 2 = 128. A screen below either size gives a maximised
// window filling the work area, so 1000 by 800 ends at 1000 by 770. At exactly 1024 by 768 the
// window still counts as fitting.
TEST_P(GameFrameWindowStateTest, StartsInTheStateTheScreenAndTheGameAskFor) {
  const ScreenCase& c = GetParam();
  // The screen and the game's wish must both be set before Build(), which is when the starting
  // state is chosen.
  SetScreen(c.width, c.height);
  frametest::ProbeView::ForceMaximizedWhileBuilding() = c.gameForcesMaximized;
  ASSERT_TRUE(Build());
  EXPECT_EQ(root_.moved.left, c.window.left);
  EXPECT_EQ(root_.moved.top, c.window.top);
  EXPECT_EQ(root_.moved.right, c.window.right);
  EXPECT_EQ(root_.moved.bottom, c.window.bottom);
  EXPECT_EQ(frame_->IsMaximized(), c.maximized ? 1u : 0u);
  EXPECT_EQ(frame_->m_pFrameButton[MaxButton]->IsVisible(), !c.maximized);
  EXPECT_EQ(frame_->m_pFrameButton[RestoreButton]->IsVisible(), c.maximized);
  for (FrameButtonId id : {MinButton, MaxButton, RestoreButton}) {
    EXPECT_EQ(frame_->m_pFrameButton[id]->IsEnabled(), c.sizeButtonsEnabled) << id;
  }
  // A double click on the title bar is another way to toggle the size, so it must be locked
  // together with the buttons.
  EXPECT_EQ(frame_->m_pTitleBar->IsDoubleClickEnabled(), c.sizeButtonsEnabled ? 1u : 0u);
}

// The work area is the screen less 30 rows.
INSTANTIATE_TEST_SUITE_P(
    Screens, GameFrameWindowStateTest,
    ::testing::Values(ScreenCase{"Large", 1280, 1024, false, {128, 128, 1152, 896}, false, true},
                      ScreenCase{"Exact", 1024, 768, false, {0, 0, 1024, 768}, false, true},
                      ScreenCase{"Narrow", 1000, 800, false, {0, 0, 1000, 770}, true, false},
                      ScreenCase{"Low", 1280, 720, false, {0, 0, 1280, 690}, true, false},
                      ScreenCase{"GameAsks", 1280, 1024, true, {0, 0, 1280, 994}, true, true}),
    [](const auto& info) { return std::string(info.param.what); });

// The same press on the restore button is sent under the lock and again after its release, so the
// lock alone explains the different results.
TEST_F(GameFrameBuildTest, TheSizeButtonsToggleTheWindowUnlessLocked) {
  ASSERT_TRUE(Build());
  frame_->OnNotify(frame_->m_pFrameButton[MaxButton], GUIN_LBUTTON, MSTATE_DOWN, 0);
  EXPECT_EQ(frame_->IsMaximized(), 1u);
  frame_->SetMaximizeLock(1);
  frame_->OnNotify(frame_->m_pFrameButton[RestoreButton], GUIN_LBUTTON, MSTATE_DOWN, 0);
  EXPECT_EQ(frame_->IsMaximized(), 1u);
  frame_->SetMaximizeLock(0);
  frame_->OnNotify(frame_->m_pFrameButton[RestoreButton], GUIN_LBUTTON, MSTATE_DOWN, 0);
  EXPECT_EQ(frame_->IsMaximized(), 0u);
}

TEST_F(GameFrameBuildTest, ADisabledSizeButtonDoesNothing) {
  // 1000 columns are fewer than the 1024 the window needs, so the frame starts maximised with its
  // restore button disabled.
  SetScreen(1000, 800);
  ASSERT_TRUE(Build());
  // The notice goes straight to the frame, past the button's own input handling, so the frame
  // itself must look at the enabled state.
  frame_->OnNotify(frame_->m_pFrameButton[RestoreButton], GUIN_LBUTTON, MSTATE_DOWN, 0);
  EXPECT_EQ(frame_->IsMaximized(), 1u);
}

TEST_F(GameFrameBuildTest, TheCloseButtonAsksTheWindowToClose) {
  ASSERT_TRUE(Build());
  // Takes out a close message that may already be waiting, so the one found below can only come
  // from the press.
  frametest::TakePosted(root_.hwnd, platform::WM_CLOSE);
  frame_->OnNotify(frame_->m_pFrameButton[CloseButton], GUIN_LBUTTON, MSTATE_DOWN, 0);
  EXPECT_TRUE(frametest::TakePosted(root_.hwnd, platform::WM_CLOSE));
}

TEST_F(GameFrameBuildTest, FrameButtonsRunTheirActionsOnAPressOfAnEnabledButton) {
  ASSERT_TRUE(Build());
  frame_->m_strHelpUrl = "http://help.example/";
  // The defaults describe the one press that counts, the left button going down; a call overrides
  // only the part it wants to get wrong.
  auto press = [&](FrameButtonId id, std::uint32_t code = GUIN_LBUTTON, MouseState state = MSTATE_DOWN) {
    frame_->OnNotify(frame_->m_pFrameButton[id], code, state, 0);
  };
  press(SetUpButton);
  EXPECT_EQ(View()->setups, 1);
  press(SetUpButton, GUIN_LBUTTON, MSTATE_CLICK);
  press(SetUpButton, GUIN_RBUTTON);
  EXPECT_EQ(View()->setups, 1) << "only a left press counts";
  // The address is already set at this point, and still nothing opens: what holds the press back
  // is the disabled button, not a missing address.
  press(HelpButton);
  EXPECT_TRUE(View()->opened.empty()) << "the help button waits for its address";
  frame_->m_pFrameButton[HelpButton]->Enable(true);
  press(HelpButton);
  EXPECT_EQ(View()->opened, (std::vector<std::string>{"http://help.example/"}));
  frame_->m_pFrameButton[ShopButton]->Enable(true);
  press(ShopButton);  // no address: nothing is opened
  press(EmoteButton);
  frame_->SetMaximizeLock(1);
  press(MinButton);
  EXPECT_FALSE(platform::IsIconic(root_.hwnd)) << "locked: the window is not minimised";
}

// Three messages are queued before the first update, yet each update passes on one at most. After
// one update the game has {30}, after three {30, 31, 32}, and the fourth finds the queue empty and
// adds nothing.
TEST_F(GameFrameBuildTest, EachUpdateHandsOnOneMessageInArrivalOrder) {
  ASSERT_TRUE(Build());
  const std::uint8_t body[2] = {1, 2};
  for (std::uint16_t id : {30, 31, 32}) frame_->Enqueue(id, body, sizeof body);
  frame_->OnUpdate(1.0f / 30);
  EXPECT_EQ(View()->messages, (std::vector<std::uint16_t>{30})) << "taken from the connection and given to the game";
  frame_->OnUpdate(1.0f / 30);
  frame_->OnUpdate(1.0f / 30);
  frame_->OnUpdate(1.0f / 30);
  EXPECT_EQ(View()->messages, (std::vector<std::uint16_t>{30, 31, 32}));
}

struct VoiceCase {
  const char* what;
  const char* emoteXml;  // null: no file
  bool dialectShown;
  bool normalShown;
  // Checked even when the button is hidden, so a hidden button needs its expected position too.
  int normalX;
};

class GameFrameVoiceButtonTest : public frametest::FrameTest, public ::testing::WithParamInterface<VoiceCase> {};

// A button shows when the set of either sex has at least one phrase; an element without phrases
// counts as no set. The normal button's x depends on the dialect button alone: 90 when that one
// shows, 0 when it does not.
TEST_P(GameFrameVoiceButtonTest, ShowsTheButtonsOfTheSetsThatHavePhrases) {
  const VoiceCase& c = GetParam();
  // Null skips the write, which tests a file that is absent rather than one that is empty.
  if (c.emoteXml != nullptr) work_.Write("Emote.xml", c.emoteXml);
  ASSERT_TRUE(Build());
  EXPECT_EQ(frame_->m_pDialectButton->IsVisible(), c.dialectShown);
  EXPECT_EQ(frame_->m_pDialectButton->IsEnabled(), c.dialectShown);
  EXPECT_EQ(frame_->m_pNormalButton->IsVisible(), c.normalShown);
  EXPECT_EQ(frame_->m_pNormalButton->IsEnabled(), c.normalShown);
  EXPECT_EQ(frame_->m_pNormalButton->GetPos().x, c.normalX);
  EXPECT_EQ(frame_->m_lpEmoteUI->GetParent(), frame_->m_pEmoteBack);
}

// The dialect phrases are a woman's and the normal ones a man's, so neither button can lean on a
// set of the same sex.
constexpr char kBothSets[] =
    "<fangyan_woman><words say=\"a\"/></fangyan_woman><normal_man><words say=\"b\"/></normal_man>";

INSTANTIATE_TEST_SUITE_P(
    Files, GameFrameVoiceButtonTest,
    ::testing::Values(VoiceCase{"NoFile", nullptr, false, false, 0},
                      VoiceCase{"OnlyNormalWoman", "<normal_woman><words say=\"x\"/></normal_woman>", false, true, 0},
                      VoiceCase{"OnlyDialect", "<fangyan_man><words say=\"x\"/></fangyan_man>", true, false, 90},
                      // The normal button stays beside the dialect one (the skin's buttons are 90 wide).
                      VoiceCase{"Both", kBothSets, true, true, 90},
                      VoiceCase{"EmptySets", "<normal_man></normal_man><fangyan_man/>", false, false, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// Checks the way from the file through the frame to the player list. A value of 150 has passed
// both bounds, 0 and 100, and takes the name of the higher one.
TEST_F(GameFrameBuildTest, ThePlayerListGetsTheLevelTablesOfTheBuild) {
  work_.Write("GameLevel.xml",
              "<level><lv jf=\"0\" dw=\"新手\"/><lv jf=\"100\" dw=\"老手\"/></level>"
              "<zhiwei><lv yz=\"0\" dw=\"平民\"/></zhiwei>");
  ASSERT_TRUE(Build());
  EXPECT_EQ(frame_->m_nLevelCount, 2);
  EXPECT_EQ(frame_->m_nTitleCount, 1);
  EXPECT_STREQ(frame_->m_pPlayerList->LevelName(150), "老手");
}

// ---- the data files ----

struct LevelFile {
  const char* what;
  std::string xml;
  // Bound and name of the rows in file order; the reader does not sort, as the Extremes case with
  // its larger bound first shows.
  std::vector<std::pair<std::int64_t, std::string>> levels;
  std::vector<std::pair<std::int64_t, std::string>> titles;
};

class LevelTableTest : public ::testing::TestWithParam<LevelFile> {
 protected:
  test_support::TempDir dir_;
};

// Reading starts at the first lv of a table and then takes the elements after it whatever their
// names: of x, lv and other, x is skipped and the other two give rows. A file that does not parse
// gives no rows, even when an lv had begun.
TEST_P(LevelTableTest, ReadsTheRowsOfBothTables) {
  const LevelFile& f = GetParam();
  dir_.Write("GameLevel.xml", f.xml);
  std::vector<LevelRow> levels(kLevelRows), titles(kLevelRows);
  // No case expects -1, so a reader that forgets to set a count is caught.
  std::int32_t levelCount = -1, titleCount = -1;
  GameFrame::LoadLevelTables(dir_.File("GameLevel.xml").c_str(), levels.data(), &levelCount, titles.data(),
                             &titleCount);
  // The counts must match before the loops run, or they would compare rows that were never filled.
  ASSERT_EQ(levelCount, static_cast<std::int32_t>(f.levels.size()));
  ASSERT_EQ(titleCount, static_cast<std::int32_t>(f.titles.size()));
  for (std::size_t i = 0; i < f.levels.size(); ++i) {
    EXPECT_EQ(levels[i].bound, f.levels[i].first) << i;
    EXPECT_EQ(levels[i].name, f.levels[i].second) << i;
  }
  for (std::size_t i = 0; i < f.titles.size(); ++i) {
    EXPECT_EQ(titles[i].bound, f.titles[i].first) << i;
    EXPECT_EQ(titles[i].name, f.titles[i].second) << i;
  }
}

// The bounds count up from 0, so a cut list shows which rows were kept: of 130, the first hundred,
// 0 to 99.
std::string ManyLevels(int n) {
  std::string xml = "<level>";
  for (int i = 0; i < n; ++i) xml += "<lv jf=\"" + std::to_string(i) + "\" dw=\"n\"/>";
  return xml + "</level>";
}

// The rows that ManyLevels(n) describes, in the form the test compares with.
std::vector<std::pair<std::int64_t, std::string>> LevelsUpTo(int n) {
  std::vector<std::pair<std::int64_t, std::string>> rows;
  for (int i = 0; i < n; ++i) rows.emplace_back(i, "n");
  return rows;
}

// 60 two-byte characters: 120 bytes, cut to the 51 characters that fit 103 bytes.
const std::string kLongName = [] {
  // The expected name is the first 102 bytes, 51 characters of 2 bytes; a 103rd byte would be half
  // of the next character.
  std::string s;
  for (int i = 0; i < 60; ++i) s += "级";
  return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Files, LevelTableTest,
    ::testing::Values(
        LevelFile{"Both",
                  "<level><lv jf=\"-5\" dw=\"负\"/><lv jf=\"10\" dw=\"十\"/></level>"
                  "<zhiwei><lv yz=\"3\" dw=\"三\"/></zhiwei>",
                  {{-5, "负"}, {10, "十"}},
                  {{3, "三"}}},
        LevelFile{"AnyNameAfterTheFirst",
                  "<level><x jf=\"1\"/><lv jf=\"2\" dw=\"b\"/><other jf=\"3\" dw=\"c\"/></level>",
                  {{2, "b"}, {3, "c"}},
                  {}},
        LevelFile{"Extremes", "<level><lv jf=\"2147483647\"/><lv jf=\"-2147483648\"/></level>",
                  {{2147483647, ""}, {-2147483648LL, ""}}, {}},
        // Read as the C library's atoi reads: leading blanks and a sign, the digits up to the
        // first other character, none giving 0, values beyond 32 bits at the nearest limit.
        LevelFile{"LeadingDigitsCount",
                  "<level><lv jf=\"12x\"/><lv jf=\"5 \"/><lv jf=\" +7\"/><lv jf=\"abc\"/><lv jf=\"\"/><lv/>"
                  "<lv jf=\"2147483648\"/><lv jf=\"-2147483649\"/></level>"
                  "<zhiwei><lv yz=\"300万\"/><lv yz=\"-4.5\"/></zhiwei>",
                  {{12, ""}, {5, ""}, {7, ""}, {0, ""}, {0, ""}, {0, ""}, {2147483647, ""}, {-2147483648LL, ""}},
                  {{300, ""}, {-4, ""}}},
        LevelFile{"LongNameCutOnACharacter", "<level><lv jf=\"1\" dw=\"" + kLongName + "\"/></level>",
                  {{1, kLongName.substr(0, 102)}}, {}},
        LevelFile{"AtMostAHundredRows", ManyLevels(130), LevelsUpTo(100), {}},
        LevelFile{"NoTables", "<other/>", {}, {}},
        LevelFile{"NotXml", "<level><lv jf=\"1\"", {}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LevelTableFileTest, AMissingFileLeavesBothTablesEmpty) {
  LevelRow levels[kLevelRows], titles[kLevelRows];
  // Both start at 5 to show that the reader resets them even when it cannot open the file.
  std::int32_t levelCount = 5, titleCount = 5;
  GameFrame::LoadLevelTables("/nonexistent/GameLevel.xml", levels, &levelCount, titles, &titleCount);
  EXPECT_EQ(levelCount, 0);
  EXPECT_EQ(titleCount, 0);
}

struct PhraseCase {
  // Picks the element to read: 0 fangyan_man, 1 fangyan_woman, 2 normal_man, 3 normal_woman.
  std::int32_t set;
  std::vector<std::string> says;
};

class VoiceSetTest : public ::testing::TestWithParam<PhraseCase> {
 protected:
  test_support::TempDir dir_;
};

// The letter of each phrase tells its set: m, w, n or v. An element before the first words is
// skipped, as "no" is, while one after it counts whatever its name, as "m1" does.
constexpr char kEmoteXml[] =
    "<fangyan_man><words say=\"m0\" ogg_res=\"o0\" ani_res=\"a0\"/><x say=\"m1\"/></fangyan_man>"
    "<fangyan_woman><words say=\"w0\"/></fangyan_woman>"
    "<normal_man><skip say=\"no\"/><words say=\"n0\"/></normal_man>"
    "<normal_woman><words say=\"v0\"/><words say=\"v1\"/><words say=\"v2\"/></normal_woman>";

TEST_P(VoiceSetTest, ReadsTheSetsElement) {
  dir_.Write("Emote.xml", kEmoteXml);
  std::vector<VoicePhrase> rows(kVoicePhrases);
  std::int32_t count = -1;
  GameFrame::LoadVoiceSet(dir_.File("Emote.xml").c_str(), rows.data(), &count, GetParam().set);
  ASSERT_EQ(count, static_cast<std::int32_t>(GetParam().says.size()));
  for (std::size_t i = 0; i < GetParam().says.size(); ++i) EXPECT_EQ(rows[i].say, GetParam().says[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Sets, VoiceSetTest,
                         ::testing::Values(PhraseCase{0, {"m0", "m1"}}, PhraseCase{1, {"w0"}}, PhraseCase{2, {"n0"}},
                                           PhraseCase{3, {"v0", "v1", "v2"}},
                                           // Any other set reads the normal man's.
                                           PhraseCase{4, {"n0"}}, PhraseCase{-1, {"n0"}}));

// Goes past both limits at once: a first phrase of 280 bytes, and 1 + 120 = 121 phrases where 100
// are kept.
TEST(VoiceSetFileTest, PhrasesKeepTheirResourcesWithinTheirFields) {
  test_support::TempDir dir;
  std::string longSay;
  for (int i = 0; i < 140; ++i) longSay += "话";
  std::string xml = "<fangyan_man><words say=\"" + longSay + "\" ogg_res=\"voice1\" ani_res=\"Emote\\a.swf\"/>";
  for (int i = 0; i < 120; ++i) xml += "<words say=\"s\"/>";
  dir.Write("Emote.xml", xml + "</fangyan_man>");
  std::vector<VoicePhrase> rows(kVoicePhrases);
  std::int32_t count = 0;
  GameFrame::LoadVoiceSet(dir.File("Emote.xml").c_str(), rows.data(), &count, VOICE_DIALECT_MAN);
  EXPECT_EQ(count, 100);
  // 127 characters of 2 bytes make 254; the 255th byte would be the first half of the 128th.
  EXPECT_EQ(std::string(rows[0].say), longSay.substr(0, 254)) << "255 bytes would split a character";
  EXPECT_STREQ(rows[0].oggRes, "voice1");
  EXPECT_STREQ(rows[0].aniRes, "Emote\\a.swf");
}

TEST(VoiceSetFileTest, AMissingFileGivesNoPhrases) {
  // Two rows are enough because nothing is written to them; only the count has to change, from 3
  // to 0.
  VoicePhrase rows[2];
  std::int32_t count = 3;
  GameFrame::LoadVoiceSet("/nonexistent/Emote.xml", rows, &count, 0);
  EXPECT_EQ(count, 0);
}

}  // namespace

/*
 * Drives the game view's base class through a small subclass that records what reaches it.
 * Messages enter by PostMessage and leave one per DispatchOne through OnGameMessage, where the
 * subclass copies the entire data field so that bytes beyond the length can be checked too. Calls
 * to the frame are observed by a recording services object, which acts as the registered services
 * while it is in scope; tests without one check the behaviour when no frame exists. Message boxes
 * are diverted by a hook into a global list, which the notice fixture clears before each test.
 */
#include "room/game_view_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "room/frame_services.h"
#include "tests/room/recording_frame_services.h"

namespace {

struct Delivered {
  std::uint16_t id;
  std::uint16_t length;
  std::vector<std::uint8_t> node;  // the whole data field, past length too
};

// Records deliveries, answers with a result the test can choose, and can run a callback in the
// middle of a delivery, which allows posting while a dispatch is under way.
class TestView : public GameViewBase {
 public:
  std::int32_t OnGameMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override {
    // Copies kMaxData bytes whatever the length says. This relies on data pointing at a queue
    // node's full field; a buffer of only length bytes would be read past its end.
    delivered.push_back({id, length, std::vector<std::uint8_t>(data, data + GameMessage::kMaxData)});
    if (onMessage) onMessage();
    return result;
  }
  // Sets the protected flag that pauses dispatching. ResumeDispatch ends the pause.
  void Hold() { hold_ = 1; }

  std::vector<Delivered> delivered;
  std::int32_t result = 1;
  std::function<void()> onMessage;
};

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t fill) { return std::vector<std::uint8_t>(n, fill); }

// The length is narrowed to 16 bits, so test data must stay below 65536 bytes to arrive with its
// true size.
std::int32_t Post(GameViewBase& view, std::uint16_t id, const std::vector<std::uint8_t>& data) {
  return view.PostMessage(id, data.data(), static_cast<std::uint16_t>(data.size()));
}

// A zero length and a null pointer are both refused with 0 and leave nothing in the queue.
// DispatchOne answers 1 even when there is nothing to deliver, so its result does not tell whether
// a message was handled.
TEST(GameViewQueue, EmptyMessagesAreRefused) {
  TestView view;
  std::uint8_t byte = 1;
  EXPECT_EQ(view.PostMessage(30, &byte, 0), 0);
  EXPECT_EQ(view.PostMessage(30, nullptr, 4), 0);
  EXPECT_EQ(view.DispatchOne(), 1);
  EXPECT_TRUE(view.delivered.empty());
}

// Three messages with different ids, lengths and fill bytes make a swapped or merged delivery
// visible. Id 0xFFFF checks that the full 16-bit range passes unchanged.
TEST(GameViewQueue, OneMessagePerDispatchOldestFirst) {
  TestView view;
  ASSERT_EQ(Post(view, 25, Bytes(3, 0x11)), 1);
  ASSERT_EQ(Post(view, 1025, Bytes(1, 0x22)), 1);
  ASSERT_EQ(Post(view, 0xFFFF, Bytes(7, 0x33)), 1);
  const std::uint16_t ids[] = {25, 1025, 0xFFFF};
  const std::uint16_t lengths[] = {3, 1, 7};
  const std::uint8_t fills[] = {0x11, 0x22, 0x33};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(view.DispatchOne(), 1);
    ASSERT_EQ(view.delivered.size(), i + 1);
    const Delivered& d = view.delivered[i];
    EXPECT_EQ(d.id, ids[i]);
    EXPECT_EQ(d.length, lengths[i]);
    EXPECT_EQ(std::vector<std::uint8_t>(d.node.begin(), d.node.begin() + d.length), Bytes(lengths[i], fills[i]));
  }
  // A fourth dispatch finds the queue empty and must not deliver the last message again.
  EXPECT_EQ(view.DispatchOne(), 1);
  EXPECT_EQ(view.delivered.size(), 3u);
}

// A result of 0 from the game does not put the message back; the second dispatch has nothing left
// to deliver.
TEST(GameViewQueue, AMessageTheGameDoesNotHandleIsConsumed) {
  TestView view;
  view.result = 0;
  Post(view, 1030, Bytes(4, 1));
  view.DispatchOne();
  view.DispatchOne();
  EXPECT_EQ(view.delivered.size(), 1u);
}

// The limit is GameMessage::kMaxData inclusive, and it lies below 3072. Refused messages leave no
// trace: after three posts, two dispatches deliver only the one that fitted.
TEST(GameViewQueue, MessagesLargerThanANodeAreRefused) {
  TestView view;
  std::vector<std::uint8_t> largest = Bytes(GameMessage::kMaxData, 0x5A);
  // The last byte differs from the fill, so a copy that is one byte short would be noticed.
  largest.back() = 0xA5;
  EXPECT_EQ(Post(view, 1026, Bytes(GameMessage::kMaxData + 1, 1)), 0);
  EXPECT_EQ(Post(view, 1026, Bytes(3072, 1)), 0);
  EXPECT_EQ(Post(view, 1027, largest), 1);
  view.DispatchOne();
  view.DispatchOne();
  ASSERT_EQ(view.delivered.size(), 1u);
  EXPECT_EQ(view.delivered[0].id, 1027);
  EXPECT_EQ(view.delivered[0].node, largest);
}

// A message of 100 bytes is followed by one of 2. From index 2 on the field must be zero; a node
// that was not cleared would still show 0xAA up to index 99.
TEST(GameViewQueue, AReusedNodeKeepsNothingOfItsLastMessage) {
  TestView view;
  Post(view, 1025, Bytes(100, 0xAA));
  view.DispatchOne();
  Post(view, 1026, Bytes(2, 0xBB));
  view.DispatchOne();
  ASSERT_EQ(view.delivered.size(), 2u);
  std::vector<std::uint8_t> expected = Bytes(GameMessage::kMaxData, 0);
  expected[0] = expected[1] = 0xBB;
  EXPECT_EQ(view.delivered[1].node, expected);
}

// Message 1027 is posted while 1025 is being delivered and joins the end of the queue, behind
// 1026. The fourth dispatch finds nothing.
TEST(GameViewQueue, AMessagePostedDuringDispatchWaitsItsTurn) {
  TestView view;
  Post(view, 1025, Bytes(1, 1));
  Post(view, 1026, Bytes(1, 2));
  view.onMessage = [&] {
    view.onMessage = nullptr;
    Post(view, 1027, Bytes(1, 3));
  };
  for (int i = 0; i < 4; ++i) view.DispatchOne();
  ASSERT_EQ(view.delivered.size(), 3u);
  EXPECT_EQ(view.delivered[0].id, 1025);
  EXPECT_EQ(view.delivered[1].id, 1026);
  EXPECT_EQ(view.delivered[2].id, 1027);
}

// Holding delays messages without losing them: DispatchOne still answers 1 and the message stays
// queued until dispatching is resumed.
TEST(GameViewQueue, HeldDispatchDeliversNothingUntilResumed) {
  TestView view;
  Post(view, 1025, Bytes(1, 1));
  view.Hold();
  EXPECT_EQ(view.DispatchOne(), 1);
  EXPECT_TRUE(view.delivered.empty());
  view.ResumeDispatch();
  view.DispatchOne();
  EXPECT_EQ(view.delivered.size(), 1u);
}

// A null name is refused and leaves the view uncreated, so the next Create succeeds. A width of 0
// is raised to 1. Once created, the view refuses to be created again.
TEST(GameViewBase, AnswersWithTheControlBaseRecordAndCreatesWithoutOwner) {
  TestView view;
  EXPECT_EQ(view.GetClassInfo(), &GUI::kClassInfo);
  GameViewBase& base = view;
  EXPECT_FALSE(base.Create(nullptr, 1, 1));
  EXPECT_TRUE(base.Create("游戏UI", 0, 1));
  EXPECT_STREQ(view.GetName(), "游戏UI");
  EXPECT_EQ(view.GetWidth(), 1);
  EXPECT_EQ(view.GetHeight(), 1);
  EXPECT_FALSE(base.Create("again", 5, 5));
}

// The services are registered here so that a default slot calling the frame would show up in the
// list. The defaults for OnFrameInit and CanQuit are 1, so a game that overrides neither is
// initialised normally and does not hold up closing.
TEST(GameViewBase, DefaultSlotsAnswerTheirValuesAndCallNoService) {
  roomtest::RecordingFrameServices services;
  TestView view;
  GameViewBase& base = view;
  EXPECT_EQ(base.OnFrameInit(), 1);
  EXPECT_EQ(base.CanQuit(), 1);
  // Filled with non-zero numbers first, so the zeros afterwards prove that the default writes the
  // rectangle.
  std::int32_t rect[4] = {5, 6, 7, 8};
  SeatRecord record;
  record.userId = 9;
  base.GetSeatEmoteRect(record, rect);
  EXPECT_EQ(std::vector<std::int32_t>(rect, rect + 4), std::vector<std::int32_t>(4, 0));
  base.SetStartCountdownSeat(1, 10);
  base.OnGameTimer(3, 4);
  base.OnSetup();
  base.OpenUrl("http://example.org/help");
  base.OnGameStarted();
  base.OnClearDeskUI();
  base.OnPlayerEnter(record, 1);
  base.OnPlayerLeave(record, 0);
  base.OnPlayerUpdate(record);
  base.OnPlayerState(record);
  base.OnWebUrl("http://example.org/", 1);
  base.ShowStartButton(1);
  base.ResetSeats();
  EXPECT_TRUE(services.calls.empty());
  EXPECT_TRUE(view.delivered.empty());
}

struct Box {
  std::string text;
  std::string caption;
  platform::UINT type;
};
std::vector<Box> g_boxes;

// Answers IDOK at once, so a notice returns to the test without waiting for a user.
int RecordBox(const char* text, const char* caption, platform::UINT type) {
  g_boxes.push_back({text, caption, type});
  return platform::IDOK;
}

// The hook stays set until it is removed, so TearDown takes it away again to keep later tests from
// recording into this list.
class GameViewNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    platform::SetMessageBoxHook(RecordBox);
  }
  void TearDown() override { platform::SetMessageBoxHook(nullptr); }
};

// OnNotice takes the caption first and the text second, the reverse of the message box call.
// Distinct strings make a mix-up visible.
TEST_F(GameViewNotice, ShowsTheTextUnderTheCaptionThenQuits) {
  roomtest::RecordingFrameServices services;
  TestView view;
  static_cast<GameViewBase&>(view).OnNotice("系统提示", "服务器维护");
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, "服务器维护");
  EXPECT_EQ(g_boxes[0].caption, "系统提示");
  EXPECT_EQ(g_boxes[0].type, platform::MB_OK);
  EXPECT_EQ(services.calls, std::vector<std::string>{"Quit()"});
}

// Null arguments reach the box as empty strings. The request to quit is dropped because no
// services are registered to receive it.
TEST_F(GameViewNotice, WithoutServicesOnlyTheBoxShows) {
  TestView view;
  static_cast<GameViewBase&>(view).OnNotice(nullptr, nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, "");
  EXPECT_EQ(g_boxes[0].caption, "");
}

// At most 255 bytes are kept and a double-byte character is never split. With 253 letters the
// character ends exactly at 255 and stays; with 254 it would need 256, so it is dropped whole and
// 254 bytes remain.
TEST(GameViewValues, OwnNameIsBoundedAtACharacterBoundary) {
  struct Case {
    const char* label;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"short", "张三", "张三"},
      {"at the limit", std::string(255, 'a'), std::string(255, 'a')},
      {"too long", std::string(300, 'a'), std::string(255, 'a')},
      {"wide char fits", std::string(253, 'a') + "中", std::string(253, 'a') + "中"},
      {"wide char straddles", std::string(254, 'a') + "中", std::string(254, 'a')},
  };
  TestView view;
  for (const Case& c : cases) {
    view.SetOwnName(c.input.c_str());
    EXPECT_EQ(view.GetOwnName(), c.expected) << c.label;
  }
  // A null name clears the one set by the last case.
  view.SetOwnName(nullptr);
  EXPECT_STREQ(view.GetOwnName(), "");
}

// The starting values are checked before the setters run. The user id has the top bit of its low
// half set: (1 << 32) + 0x80000000 is 0x180000000, and a sign extension of that half would spoil
// it.
TEST(GameViewValues, KeepsWhatTheFramePushes) {
  TestView view;
  EXPECT_EQ(view.GetTableState(), TABLE_STATE_IDLE);
  EXPECT_EQ(view.GetOwnSeat(), 0);
  EXPECT_EQ(view.IsOwnMale(), 0);
  EXPECT_STREQ(view.GetOwnName(), "");
  view.SetTableState(TABLE_STATE_WATCH);
  view.SetOwnSeat(3);
  view.SetOwnUserId(MakeUserId(1, 0x80000000u));
  view.SetOwnMale(1);
  GameViewBase::TableInfo info;
  // Numbered bytes reveal a shifted or reordered copy, and the different last byte of the block
  // below reveals a short one.
  for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(i + 1);
  GameViewBase::TableBlock block;
  block.fill(0x66);
  block.back() = 0x77;
  view.SetTableInfo(info);
  view.SetTableBlock(block);
  EXPECT_EQ(view.GetTableState(), TABLE_STATE_WATCH);
  EXPECT_EQ(view.GetOwnSeat(), 3);
  EXPECT_EQ(view.GetOwnUserId(), 0x180000000ULL);
  EXPECT_EQ(view.IsOwnMale(), 1);
  EXPECT_EQ(view.GetTableInfo(), info);
  EXPECT_EQ(view.GetTableBlock(), block);
}

struct Forward {
  std::function<void(GameViewBase&)> call;
  std::string expected;
};

// Pairs each forwarder with the text the recording services write for it. The number pairs differ
// in sign and value, so swapped arguments or a call to the wrong setter change the text. Colours
// are printed as unsigned decimals: 0xFF00FF00 becomes 4278255360.
const std::vector<Forward>& Forwards() {
  static const std::vector<Forward> table = {
      {[](GameViewBase& v) { v.AddSystemMessage("开始", 3); }, "AddSystemMessage(开始,3)"},
      {[](GameViewBase& v) { v.SetForceMaximized(1); }, "SetForceMaximized(1)"},
      {[](GameViewBase& v) { v.SetGameId(120081117); }, "SetGameId(120081117)"},
      {[](GameViewBase& v) { v.SetMaximizeLock(1); }, "SetMaximizeLock(1)"},
      {[](GameViewBase& v) { v.SetReservedValue(1); }, "SetReservedValue(1)"},
      {[](GameViewBase& v) { v.SetRoomNameColor(0xFF00FF00u); }, "SetRoomNameColor(4278255360)"},
      {[](GameViewBase& v) { v.Spare22(22); }, "Spare22(22)"},
      {[](GameViewBase& v) { v.GetFrameButton(11); }, "GetFrameButton(11)"},
      {[](GameViewBase& v) { v.GetFrameControl(2); }, "GetFrameControl(2)"},
      {[](GameViewBase& v) { v.GetFrameSkin(14); }, "GetFrameSkin(14)"},
      {[](GameViewBase& v) { v.GetChatEdit(); }, "GetChatEdit()"},
      {[](GameViewBase& v) { v.CreateLogo("logo", 1, 2, 3, 4); }, "CreateLogo(logo,1,2,3,4)"},
      {[](GameViewBase& v) { v.SetRoomNameText("房间"); }, "SetRoomNameText(房间)"},
      {[](GameViewBase& v) { v.SetRoomNamePos(115, 7); }, "SetRoomNamePos(115,7)"},
      {[](GameViewBase& v) { v.SetUserListListOffset(1, -2); }, "SetUserListListOffset(1,-2)"},
      {[](GameViewBase& v) { v.SetUserListListInset(3, -4); }, "SetUserListListInset(3,-4)"},
      {[](GameViewBase& v) { v.SetUserListHScrollOffset(5, -6); }, "SetUserListHScrollOffset(5,-6)"},
      {[](GameViewBase& v) { v.SetUserListHScrollInset(7, -8); }, "SetUserListHScrollInset(7,-8)"},
      {[](GameViewBase& v) { v.SetUserListVScrollOffset(9, -10); }, "SetUserListVScrollOffset(9,-10)"},
      {[](GameViewBase& v) { v.SetUserListVScrollInset(11, -12); }, "SetUserListVScrollInset(11,-12)"},
      {[](GameViewBase& v) { v.SetAdViewOffset(13, -14); }, "SetAdViewOffset(13,-14)"},
      {[](GameViewBase& v) { v.SetAdViewSizeAdjust(15, -16); }, "SetAdViewSizeAdjust(15,-16)"},
      {[](GameViewBase& v) { v.SetChatEditOffset(17, -18); }, "SetChatEditOffset(17,-18)"},
      {[](GameViewBase& v) { v.SetChatEditSizeAdjust(19, -20); }, "SetChatEditSizeAdjust(19,-20)"},
  };
  return table;
}

TEST(GameViewForwarding, EachForwarderCallsItsServiceWithTheSameArguments) {
  roomtest::RecordingFrameServices services;
  TestView view;
  for (const Forward& f : Forwards()) {
    // Cleared for each entry, so the comparison also fails when a forwarder makes a second call.
    services.calls.clear();
    f.call(view);
    EXPECT_EQ(services.calls, std::vector<std::string>{f.expected});
  }
}

// The view passes results through unchanged. A second view serves as the control to return, since
// a view is itself a control.
TEST(GameViewForwarding, ResultsComeBackFromTheServices) {
  roomtest::RecordingFrameServices services;
  TestView view;
  TestView button;
  services.control = &button;
  EXPECT_TRUE(view.AddSystemMessage("x", 1));
  services.addResult = false;
  EXPECT_FALSE(view.AddSystemMessage(nullptr, 1));
  EXPECT_EQ(view.GetFrameButton(11), &button);
  EXPECT_EQ(view.GetFrameControl(2), &button);
  EXPECT_EQ(view.GetFrameSkin(14), &button);
  EXPECT_EQ(view.GetChatEdit(), &button);
}

// Runs the same table with no services registered, where a forwarder must return quietly: false
// for the message, null for the lookups. The assertion first makes sure that no recording object
// is still registered.
TEST(GameViewForwarding, WithoutServicesNothingHappens) {
  ASSERT_EQ(GetFrameServices(), nullptr);
  TestView view;
  for (const Forward& f : Forwards()) f.call(view);
  EXPECT_FALSE(view.AddSystemMessage("x", 1));
  EXPECT_EQ(view.GetFrameButton(11), nullptr);
  EXPECT_EQ(view.GetChatEdit(), nullptr);
}

}  // namespace

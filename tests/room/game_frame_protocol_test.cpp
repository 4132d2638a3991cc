// The room frame on the room connection: the start of a connection with the exact bytes the
// frame sends, server lines and notices, malformed packets dropped with the connection kept,
// every room message's effect and length check, markup and floods a server may send.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/resource_manager.h"
#include "engine/web_view.h"
#include "platform/clock.h"
#include "platform/window/window.h"
#include "room/frame/emote_ui.h"
#include "room/frame/title_bar.h"
#include "room/frame/user_list.h"
#include "tests/room/game_frame_net_fixture.h"
#include "tests/support/display_child.h"
#include "tools/loopback_http/loopback_http_server.h"
#include "tests/support/program_modules.h"
#include "tests/support/pump_messages.h"
#include "tests/support/sanitizer_env.h"
#include "ui/button.h"
#include "ui/flash_ctrl.h"
#include "ui/list_ctrl.h"
#include "ui/text_ctrl.h"

namespace frametest {
namespace {

using Lines = std::vector<Line>;
using Calls = std::vector<std::string>;

// PutLe writes into the buffer it is given and also returns it, so builders can end on it. The
// number goes out lowest byte first: Le32(1) is 1, 0, 0, 0.
Bytes Le32(std::uint32_t value) {
  Bytes b(4, 0);
  return PutLe(b, 0, value, 4);
}

// The bytes count up from 0xA0, so a key copied from the wrong offset or cut short differs from
// this one. A key of 16 runs from 0xA0 to 0xAF.
Bytes Key(std::size_t length) {
  Bytes key(length);
  for (std::size_t i = 0; i < length; ++i) key[i] = static_cast<std::uint8_t>(0xA0 + i);
  return key;
}

// One length byte goes ahead of the key, so a key of 16 makes a payload of 17 bytes. The length is
// not checked here, which lets tests build packets with keys of 20 or 33 bytes.
Bytes KeyPacket(const Bytes& key) {
  Bytes payload = {static_cast<std::uint8_t>(key.size())};
  payload.insert(payload.end(), key.begin(), key.end());
  return payload;
}

// result, server version, then for results 1 to 3 a notice: kind, caption, text, u32, u8,
// u32, extra, u8.
Bytes VersionPayload(std::uint8_t result, std::uint32_t version, const std::string& caption = "",
                     const std::string& text = "") {
  Bytes b = {result};
  Bytes v = Le32(version);
  b.insert(b.end(), v.begin(), v.end());
  // Results outside 1 to 3 carry no notice, so a caption and text passed with them are left out.
  // VersionResultTest relies on this when it passes the same strings for every result.
  if (result < 1 || result > 3) return b;
  b.push_back(0);
  b.push_back(static_cast<std::uint8_t>(caption.size()));
  b.insert(b.end(), caption.begin(), caption.end());
  b.push_back(static_cast<std::uint8_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  // The eleven zero bytes are the fields behind the text in the order listed above, with one byte
  // for an empty extra.
  Bytes tail(4 + 1 + 4 + 1 + 1, 0);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// The 44 bytes are the credential at 0, the high and low halves of the own id at 32 and 36, and
// the login value at 40. The credential fills its 32 bytes exactly, so no terminating zero stands
// between it and the id.
Bytes LoginPayload() {
  Bytes b(44, 0);
  PutText(b, 0, "credential-of-32-bytes-exactly!!");
  PutLe(b, 32, kOwnIdHigh, 4);
  PutLe(b, 36, kOwnIdLow, 4);
  return PutLe(b, 40, 0xC0FFEE, 4);
}

// Gives the frame the launch data that LoginPayload expects, so both places must hold the same
// credential and login value. A change to one alone fails every test that compares a login packet.
class ProtocolTest : public NetFrameTest {
 protected:
  void SetUp() override {
    NetFrameTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function. Without this check the
    // lines below would go on to use a frame that may not have been made.
    if (HasFatalFailure()) return;
    // Exactly 32 bytes are copied, without the literal's terminating zero.
    std::memcpy(frame_->m_LaunchData.credential, "credential-of-32-bytes-exactly!!", 32);
    frame_->m_LaunchData.loginValue = 0xC0FFEE;
  }

  // Every packet sent since the last call, opened with the key given.
  std::vector<Sent> SentPackets(const Bytes& key = {}) {
    std::vector<Sent> out;
    for (const Bytes& wire : socket_.sent) out.push_back(Open(wire, key));
    // Emptying the list makes each call return only what was sent since the one before, so a test
    // can check the packets step by step. It also means that packets opened with the wrong key
    // cannot be asked for again.
    socket_.sent.clear();
    return out;
  }
};

void ExpectPackets(const std::vector<Sent>& sent, const std::vector<Sent>& expected) {
  // The sizes must match before the loop indexes both lists. ASSERT_EQ leaves only this helper on
  // a mismatch, and the test that called it goes on.
  ASSERT_EQ(sent.size(), expected.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].type, expected[i].type) << "packet " << i;
    EXPECT_EQ(sent[i].payload, expected[i].payload) << "packet " << i;
  }
}

class HandshakeTest : public ProtocolTest, public ::testing::WithParamInterface<std::size_t> {};

// Each server packet must bring exactly one answer, and the next is not delivered until that
// answer is checked. The hello and its acknowledgement are opened without the session key, the
// game id and the login with it, so the key must be in force before the game id goes out.
TEST_P(HandshakeTest, HelloAcknowledgementKeyGameIdAndLoginInOrder) {
  const Bytes key = Key(GetParam());
  frame_->OnNetConnect(1, 0);
  ExpectPackets(SentPackets(), {{PKT_HELLO, Le32(1)}});
  // The three bytes mean nothing to the frame: HeadersOfTheFirstPacketsAreExact sends an empty
  // hello and gets the same acknowledgement.
  Deliver(PKT_HELLO, {9, 9, 9});
  std::vector<Sent> ack = SentPackets();
  ExpectPackets(ack, {{PKT_HELLO_ACK, {}}});
  Deliver(PKT_SESSION_KEY, KeyPacket(key));
  ExpectPackets(SentPackets(key), {{PKT_GAME_ID, Le32(120081117)}});
  Deliver(PKT_VERSION_RESULT, VersionPayload(0, 120081117));
  ExpectPackets(SentPackets(key), {{PKT_LOGIN, LoginPayload()}});
}

// These are the lengths the frame takes as a session key. A key of 20 is refused while the
// handshake goes on, and one of 33 makes the packet malformed.
INSTANTIATE_TEST_SUITE_P(KeyLengths, HandshakeTest, ::testing::Values(16, 24, 32));

TEST_F(ProtocolTest, HeadersOfTheFirstPacketsAreExact) {
  frame_->OnNetConnect(1, 0);
  Deliver(PKT_HELLO, {});
  ASSERT_EQ(socket_.sent.size(), 2u);
  // A header is the payload's length and then the type, two bytes each with the low byte first: 4,
  // 0 for the four bytes of payload and 1, 0 for the hello. Only the header is compared here, as
  // the payload follows it.
  EXPECT_EQ(Bytes(socket_.sent[0].begin(), socket_.sent[0].begin() + 4), (Bytes{4, 0, 1, 0}));
  // An acknowledgement has no payload, so its four header bytes, length 0 and type 11, are the
  // whole packet.
  EXPECT_EQ(socket_.sent[1], (Bytes{0, 0, 11, 0}));
}

TEST_F(ProtocolTest, AKeyOfAnotherLengthLeavesTheDefaultKeyAndTheGameIdStillGoes) {
  // Twenty bytes arrive complete, so the packet is well formed and only the key is unusable. The
  // answer is therefore opened without a key, while the key of 33 in MalformedPacketTest brings no
  // answer at all.
  Deliver(PKT_SESSION_KEY, KeyPacket(Key(20)));
  ExpectPackets(SentPackets(), {{PKT_GAME_ID, Le32(120081117)}});
}

// One version result with what it must cause: whether a login is sent, and which lines are
// written. The two are independent, since result 1 writes its warning and still logs in.
struct VersionCase {
  const char* name;
  std::uint8_t result;
  bool login;
  Lines lines;
};

class VersionResultTest : public ProtocolTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionResultTest, LinesAndLoginByResult) {
  const VersionCase& c = GetParam();
  Deliver(PKT_VERSION_RESULT, VersionPayload(c.result, 2012060599, "版本", "请更新"));
  std::vector<Sent> expected;
  if (c.login) expected.push_back({PKT_LOGIN, LoginPayload()});
  ExpectPackets(SentPackets(), expected);
  EXPECT_EQ(frame_->lines, c.lines);
}

// The first line joins the notice's caption and text with a colon. The second names the server's
// version from the packet and then the client's own, the same 120081117 that the game id packet
// carries.
const Lines kVersionLines = {{"版本:请更新", 1}, {"服务器当前版本:2012060599，你的游戏当前版本:120081117", 1}};

INSTANTIATE_TEST_SUITE_P(Results, VersionResultTest,
                         ::testing::Values(VersionCase{"accepted", 0, true, {}},
                                           VersionCase{"warned", 1, true, kVersionLines},
                                           VersionCase{"refused", 2, false, kVersionLines},
                                           VersionCase{"too_old", 3, false, kVersionLines},
                                           VersionCase{"unknown", 7, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

class OwnRowTest : public ProtocolTest, public ::testing::WithParamInterface<std::pair<std::uint8_t, bool>> {};

// A login (results 0 and 1) tells the player list the own id: the own row's name is coloured
// apart from the others'.
TEST_P(OwnRowTest, LoginTellsThePlayerListTheOwnId) {
  // Only this packet differs between the cases. With result 2 there is no login, so the own row
  // arrives with the right name but in the same colour as the other row.
  Deliver(PKT_VERSION_RESULT, VersionPayload(GetParam().first, 1));
  EnterOwn();
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 10, "other", 0, 2));
  // GetUser takes the low half of the id first, while UserBody, IdBody and MakeUserId take the
  // high half first. Swapping them finds no row, because the other player has the low half 10 and
  // the high half 0.
  UserRecord* own = frame_->m_pPlayerList->GetUser(kOwnIdLow, kOwnIdHigh, false);
  UserRecord* other = frame_->m_pPlayerList->GetUser(10, 0, false);
  ASSERT_TRUE(own != nullptr && other != nullptr && own->row != nullptr && other->row != nullptr);
  EXPECT_STREQ(own->user.nickname, "me");
  EXPECT_EQ(own->row->cells.at(1).colour != other->row->cells.at(1).colour, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Results, OwnRowTest,
                         ::testing::Values(std::pair<std::uint8_t, bool>{0, true}, std::pair<std::uint8_t, bool>{1, true},
                                           std::pair<std::uint8_t, bool>{2, false}));

struct LineCase {
  const char* name;
  std::uint16_t type;
  Bytes payload;
  Lines lines;
};

class ServerLineTest : public ProtocolTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ServerLineTest, WritesItsLines) {
  Deliver(GetParam().type, GetParam().payload);
  EXPECT_EQ(frame_->lines, GetParam().lines);
}

// Thirteen zero bytes come first, then a one-byte length and the text. The length byte could hold
// up to 255, yet MalformedPacketTest expects a text of 245 to be refused, so the frame has a lower
// limit of its own.
Bytes SystemPayload(const std::string& text) {
  Bytes b(13, 0);
  b.push_back(static_cast<std::uint8_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

// A login error of 0 writes nothing, although its packet is as well formed as the one with code 5.
// An unknown type passes without a line as well.
INSTANTIATE_TEST_SUITE_P(Packets, ServerLineTest,
                         ::testing::Values(LineCase{"login_error", PKT_LOGIN_ERROR, {5}, {{"登陆错误,代码:5", 1}}},
                                           LineCase{"login_error_zero", PKT_LOGIN_ERROR, {0}, {}},
                                           LineCase{"system_message", PKT_SYSTEM_MESSAGE, SystemPayload("维护"),
                                                    {{"维护", 1}}},
                                           LineCase{"unknown_type", 999, {1, 2, 3}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The layout is the one of the notice in VersionPayload, without the result and version ahead of
// it: kind, caption, text and eleven zero bytes.
Bytes NoticePayload(const std::string& caption, const std::string& text) {
  Bytes b = {0, static_cast<std::uint8_t>(caption.size())};
  b.insert(b.end(), caption.begin(), caption.end());
  b.push_back(static_cast<std::uint8_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  Bytes tail(11, 0);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

TEST_F(ProtocolTest, NoticeCaptionIsTheServersOrTheDefaultWhenEmpty) {
  // Both notices go through one connection, so the second also shows that the first caption is not
  // carried over to a notice without one.
  Deliver(PKT_NOTICE, NoticePayload("ab", "text one"));
  Deliver(PKT_NOTICE, NoticePayload("", "text two"));
  EXPECT_EQ(Log(), (Calls{"OnNotice(ab,text one)", "OnNotice(系统提示,text two)"}));
}

struct MalformedCase {
  const char* name;
  std::uint16_t type;
  Bytes payload;
};

class MalformedPacketTest : public ProtocolTest, public ::testing::WithParamInterface<MalformedCase> {};

// Dropped means without a trace outside the log file: no answer, no line, no call to the view and
// nothing left in the queue. The key packet afterwards must be answered as in the normal
// handshake, which shows that the bad one left no state behind.
TEST_P(MalformedPacketTest, IsDroppedAndTheConnectionGoesOn) {
  Deliver(GetParam().type, GetParam().payload);
  EXPECT_TRUE(SentPackets().empty());
  EXPECT_TRUE(frame_->lines.empty());
  EXPECT_TRUE(Log().empty());
  std::uint16_t id = 0;
  std::uint16_t length = 0;
  EXPECT_EQ(frame_->Peek(&id, &length), nullptr);
  // The next packet is handled as usual.
  Deliver(PKT_SESSION_KEY, KeyPacket(Key(16)));
  ExpectPackets(SentPackets(Key(16)), {{PKT_GAME_ID, Le32(120081117)}});
  EXPECT_NE(frame_->GetSocket(), nullptr);
}

// Each payload breaks one check. The cut key announces 16 bytes and brings 2. The cut notice has
// result 1, a whole version and a kind, then a caption of 5 with one byte present. The lists
// packet counts 11 entries and brings none. The game data {30, 0, 9, 0, 1, 2} is message 30 with 9
// bytes announced and 2 sent, and 0xFF, 0xFF is a length of -1 when read as signed.
INSTANTIATE_TEST_SUITE_P(
    Payloads, MalformedPacketTest,
    ::testing::Values(MalformedCase{"key_of_33", PKT_SESSION_KEY, KeyPacket(Key(33))},
                      MalformedCase{"key_cut_short", PKT_SESSION_KEY, {16, 1, 2}},
                      MalformedCase{"version_without_version", PKT_VERSION_RESULT, {0, 1}},
                      MalformedCase{"version_notice_cut_short", PKT_VERSION_RESULT, {1, 0, 0, 0, 0, 0, 5, 'a'}},
                      MalformedCase{"login_error_empty", PKT_LOGIN_ERROR, {}},
                      MalformedCase{"notice_caption_of_101", PKT_NOTICE, NoticePayload(std::string(101, 'c'), "")},
                      MalformedCase{"system_text_of_245", PKT_SYSTEM_MESSAGE, SystemPayload(std::string(245, 's'))},
                      MalformedCase{"lists_count_of_11", PKT_LISTS, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11}},
                      MalformedCase{"game_data_longer_than_sent", PKT_GAME_DATA, {30, 0, 9, 0, 1, 2}},
                      MalformedCase{"game_data_negative_length", PKT_GAME_DATA, {30, 0, 0xFF, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProtocolTest, LeavingTheWindowsTreeStopsTheSocketWhileTheFrameIsWhole) {
  frame_->RemoveFromParent(false);
  // The socket is released once, and the frame no longer holds it while its own members still
  // exist.
  EXPECT_EQ(socket_.releases, 1);
  EXPECT_EQ(frame_->GetSocket(), nullptr);
}

TEST_F(ProtocolTest, TheHandshakesTimeOutSparesAConnectionThatBroughtAPlayerIn) {
  // KillTimer succeeds only for a timer that exists, which proves that the connection started it.
  // It also stops the timer, so the message sent by hand below is the only time-out the frame
  // sees.
  EXPECT_TRUE(platform::KillTimer(frame_->GetWindowHandle(), TIMER_HANDSHAKE)) << "started with the connection";
  // The entry has to come before the time-out, because a player brought in is what spares the
  // connection.
  EnterOwn();
  frame_->WindowProc(platform::WM_TIMER, TIMER_HANDSHAKE, 0);
  EXPECT_EQ(socket_.closes, 0);
  EXPECT_FALSE(frame_->IsAutoClosing());
}

TEST_F(ProtocolTest, NothingIsHandledWithoutASocket) {
  frame_->Connect(nullptr, "127.0.0.1", "1");  // the factory has no second socket
  NextSocket() = nullptr;
  frame_->Connect(nullptr, "127.0.0.1", "1");
  // Without this the test could pass for the wrong reason: the packet below is a good one and
  // would write its line on a connection with a socket, as ServerLineTest shows.
  ASSERT_EQ(frame_->GetSocket(), nullptr);
  Deliver(PKT_SYSTEM_MESSAGE, SystemPayload("x"));
  EXPECT_TRUE(frame_->lines.empty());
}

// ---- the queue: room messages to the frame, game messages to the view ----

TEST_F(ProtocolTest, PumpTakesOneMessageAFrameAndRoutesItById) {
  // The ids lie on both sides of the borders between the frame's messages and the view's. Of the
  // five only 25 and 1000 may reach the view as game messages; 0, 24 and the flood limits stay
  // with the frame.
  const std::uint16_t ids[] = {0, 24, 25, RMSG_FLOOD_LIMITS, 1000};
  // The temporary bytes die at the end of this statement and the messages are read later, so the
  // test depends on Enqueue having taken its own copy.
  for (std::uint16_t id : ids) frame_->Enqueue(id, Bytes(8, 1).data(), 8);
  // There are as many pumps as messages, and the queue must be empty afterwards. A pump that took
  // nothing for one of the ids would leave a message for Peek to find.
  for (std::size_t i = 0; i < std::size(ids); ++i) frame_->PumpRoomMessage();
  std::uint16_t id = 0;
  std::uint16_t length = 0;
  EXPECT_EQ(frame_->Peek(&id, &length), nullptr);
  // The eight bytes are all 1, so the first four read as 0x01010101. This shows that the limits
  // message was handled by the frame and not passed on.
  EXPECT_EQ(frame_->m_nChatInterval, 0x01010101);
  // Three dispatches for two expected messages: a third one sent to the view by mistake would show
  // up in the log.
  Viewer().DispatchOne();
  Viewer().DispatchOne();
  Viewer().DispatchOne();
  EXPECT_EQ(Log(), (Calls{"OnGameMessage(25,8)", "OnGameMessage(1000,8)"}));
}

// ---- room messages: each one's length check and its effect ----

struct RoomCase {
  const char* name;
  std::uint16_t id;
  Bytes body;
  // What Handle returns: 1 for a message taken, even one without effect, and 0 for a wrong length,
  // a refused value or an id the frame does not handle.
  int result;
  Calls calls;
  Lines lines;
};

class RoomMessageTest : public ProtocolTest, public ::testing::WithParamInterface<RoomCase> {};

// The result, the calls to the view and the written lines are all compared in full, so a case with
// empty lists also proves that nothing else happened.
TEST_P(RoomMessageTest, HasItsEffect) {
  const RoomCase& c = GetParam();
  EXPECT_EQ(Handle(c.id, c.body), c.result);
  EXPECT_EQ(Log(), c.calls);
  EXPECT_EQ(frame_->lines, c.lines);
}

// Builds a zeroed body of the given size and writes 32-bit numbers at byte offsets. Sized(16, {{8,
// 1}, {12, 3}}) has 1 in bytes 8 to 11 and 3 in bytes 12 to 15. An offset must leave four bytes
// before the end.
Bytes Sized(std::size_t size, std::vector<std::pair<std::size_t, std::uint32_t>> words = {}) {
  Bytes b(size, 0);
  for (auto [at, value] : words) PutLe(b, at, value, 4);
  return b;
}

Bytes CountdownBody(std::uint8_t seat, std::uint32_t seconds) {
  // The seconds start at byte 1, directly behind the seat, with no padding between them. This
  // makes the body 9 bytes, and one of 8 is refused.
  Bytes b = Sized(9, {{1, seconds}});
  b[0] = seat;
  return b;
}

Bytes ChatLineBody(std::uint8_t type, const std::string& name1, const std::string& text, std::uint8_t flag) {
  Bytes b = {type, static_cast<std::uint8_t>(name1.size())};
  b.insert(b.end(), name1.begin(), name1.end());
  b.push_back(0);
  // The text's length takes two bytes, low byte first, unlike the name's single byte. A text of
  // 1000 gives 0xE8 and 0x03, which the test of an overlong server line needs.
  b.push_back(static_cast<std::uint8_t>(text.size()));
  b.push_back(static_cast<std::uint8_t>(text.size() >> 8));
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(flag);
  return b;
}

// Cases named after a size are one byte off or otherwise not the length the message needs, and
// must return 0 without effect. The version warnings name numbers one apart although the versions
// sent are two apart, so the line does not just repeat the server's number. The start button needs
// the word at 12 as well as the one at 8. A ready message for an id in no seat returns 0 despite
// its right length. Messages 15 and 17 count as taken, while 3, 9 and 24 do not.
INSTANTIATE_TEST_SUITE_P(
    Messages, RoomMessageTest,
    ::testing::Values(
        RoomCase{"version_equal", RMSG_SERVER_VERSION, Le32(CLIENT_VERSION), 1, {}, {}},
        RoomCase{"version_below", RMSG_SERVER_VERSION, Le32(CLIENT_VERSION - 1), 1, {},
                 {{"警告:客户端于服务端版本不同，最新版本为2012060501", 2}}},
        RoomCase{"version_above", RMSG_SERVER_VERSION, Le32(CLIENT_VERSION + 1), 1, {},
                 {{"警告:客户端于服务端版本不同，最新版本为2012060502", 2}}},
        RoomCase{"version_of_5_bytes", RMSG_SERVER_VERSION, Sized(5), 0, {}, {}},
        RoomCase{"show_start", RMSG_SHOW_START, Sized(16, {{8, 1}, {12, 3}}), 1, {"ShowStartButton(1)"}, {}},
        RoomCase{"show_start_one_bit", RMSG_SHOW_START, Sized(16, {{8, 1}}), 1, {}, {}},
        RoomCase{"show_start_of_15", RMSG_SHOW_START, Sized(15, {{8, 1}}), 0, {}, {}},
        RoomCase{"game_started", RMSG_GAME_STARTED, Le32(1), 1, {"OnGameStarted"}, {}},
        RoomCase{"game_started_of_3", RMSG_GAME_STARTED, Sized(3), 0, {}, {}},
        RoomCase{"playing_flag_of_5", RMSG_PLAYING_FLAG, Sized(5), 0, {}, {}},
        RoomCase{"countdown", RMSG_START_COUNTDOWN, CountdownBody(3, 15), 1, {"SetStartCountdownSeat(3,15)"}, {}},
        RoomCase{"countdown_seat_out_of_range", RMSG_START_COUNTDOWN, CountdownBody(4, 15), 0, {}, {}},
        RoomCase{"countdown_of_8", RMSG_START_COUNTDOWN, Sized(8), 0, {}, {}},
        RoomCase{"chat_line_server", RMSG_CHAT_LINE, ChatLineBody(1, "", "停服", 0), 1, {}, {{"停服\n", 1}}},
        RoomCase{"chat_line_spoken", RMSG_CHAT_LINE, ChatLineBody(2, "甲", "你好", 0), 1, {}, {{"甲说道:你好", 5}}},
        RoomCase{"chat_line_loud", RMSG_CHAT_LINE, ChatLineBody(2, "甲", "喂", 1), 1, {}, {{"甲说道:喂", 6}}},
        RoomCase{"chat_line_other", RMSG_CHAT_LINE, ChatLineBody(9, "x", "plain", 0), 1, {}, {{"plain\n", 0}}},
        RoomCase{"chat_line_overrun", RMSG_CHAT_LINE, ChatLineBody(1, std::string(51, 'n'), "t", 0), 0, {}, {}},
        RoomCase{"table_block_of_165", RMSG_TABLE_BLOCK, Sized(165), 0, {}, {}},
        RoomCase{"table_info_of_17", RMSG_TABLE_INFO, Sized(17), 0, {}, {}},
        RoomCase{"flood_limits_of_7", RMSG_FLOOD_LIMITS, Sized(7), 0, {}, {}},
        RoomCase{"web_url_of_259", RMSG_WEB_URL, Sized(259), 0, {}, {}},
        RoomCase{"emote_of_4", RMSG_EMOTE, Sized(4), 0, {}, {}},
        RoomCase{"emote_seat_byte_0", RMSG_EMOTE, Bytes{3, 0, 0, 0, 0}, 1, {}, {}},
        RoomCase{"reinit_of_3", RMSG_REINIT, Sized(3), 0, {}, {}},
        RoomCase{"enter_of_321", RMSG_PLAYER_ENTER, Sized(321), 0, {}, {}},
        RoomCase{"leave_of_73", RMSG_PLAYER_LEAVE, Sized(73), 0, {}, {}},
        RoomCase{"ready_of_11", RMSG_PLAYER_READY, Sized(11), 0, {}, {}},
        RoomCase{"ready_without_a_seat", RMSG_PLAYER_READY, IdBody(12, 1, 2), 0, {}, {}},
        RoomCase{"chat_of_330", RMSG_CHAT, Sized(330), 0, {}, {}},
        RoomCase{"ignored_15", 15, Sized(1), 1, {}, {}},
        RoomCase{"ignored_17", 17, Bytes{}, 1, {}, {}},
        RoomCase{"unhandled_3", 3, Sized(4), 0, {}, {}},
        RoomCase{"unhandled_9", 9, Sized(4), 0, {}, {}},
        RoomCase{"game_id_24", 24, Sized(4), 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });


// ---- players entering, getting ready and leaving ----

TEST_F(ProtocolTest, OwnEntrySetsTheTableAndTheViewsOwnValues) {
  // The entry message does not bring the table number, so it is set beforehand. The room name is
  // then rebuilt from it as room-第12桌.
  frame_->m_nTableNo = 12;
  EnterOwn(2);
  EXPECT_EQ(frame_->m_bEntered, 1u);
  EXPECT_EQ(frame_->m_nTableState, TABLE_STATE_SEATED);
  EXPECT_EQ(frame_->m_nOwnSeat, 2);
  EXPECT_STREQ(frame_->m_szOwnName, "me");
  EXPECT_EQ(Viewer().GetTableState(), TABLE_STATE_SEATED);
  EXPECT_EQ(Viewer().GetOwnSeat(), 2);
  EXPECT_STREQ(Viewer().GetOwnName(), "me");
  EXPECT_EQ(Viewer().GetOwnUserId(), MakeUserId(kOwnIdHigh, kOwnIdLow));
  EXPECT_EQ(Viewer().IsOwnMale(), 1);
  EXPECT_EQ(frame_->m_pRoomName->GetPos().x, 115);
  EXPECT_EQ(frame_->m_pRoomName->GetPos().y, 7);
  EXPECT_STREQ(frame_->m_pRoomName->GetText(), "room-第12桌");
  // The logged player reads name/id/seat/state, and the number after the comma is 1 for the own
  // player and 0 for others.
  EXPECT_EQ(Log(), (Calls{"OnPlayerEnter(me/" + std::to_string(MakeUserId(kOwnIdHigh, kOwnIdLow)) +
                          "/seat2/state0,1)"}));
  EXPECT_EQ(frame_->m_nPlayerCount, 1u);
}

TEST_F(ProtocolTest, OwnWatcherEntryDisablesTheEmoteButtonAndKeepsTheSeats) {
  // The second argument is the player's state, and 5 is watching. The seat 1 is then the one being
  // watched, not one that is taken.
  EnterOwn(1, 5);
  EXPECT_EQ(frame_->m_nTableState, TABLE_STATE_WATCH);
  EXPECT_FALSE(frame_->m_pFrameButton[EmoteButton]->IsEnabled());
  EXPECT_FALSE(frame_->m_lpSayButton->IsVisible());
  // A watcher is kept in m_dqUsers and not in the seat records, so the watched seat stays free and
  // the player count stays 0.
  EXPECT_EQ(frame_->m_pSeatRecords[1].userId, 0u);
  ASSERT_EQ(frame_->m_dqUsers.size(), 1u);
  EXPECT_EQ(frame_->m_dqUsers[0].state, PLAYER_STATE_WATCH);
  EXPECT_EQ(frame_->m_nPlayerCount, 0u);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_NE(Log()[0].find("/state5,1)"), std::string::npos) << Log()[0];
}

// Lies outside the four voice sets 0 to 3, so it cannot be taken for one of them.
constexpr std::int32_t kKeepsTheSet = -1;

// One combination of enabled voice buttons and sex, with the set the own entry must pick. When
// both buttons are enabled the dialect set wins.
struct VoiceChoiceCase {
  const char* name;
  bool dialect;  // the voice buttons enabled
  bool normal;
  std::uint8_t male;
  std::int32_t set;
};

class OwnEntryVoiceTest : public ProtocolTest, public ::testing::WithParamInterface<VoiceChoiceCase> {};

TEST_P(OwnEntryVoiceTest, PicksTheSetOfTheOwnSexAndTheEnabledButtonAndShowsTheQuickPhrases) {
  const VoiceChoiceCase& c = GetParam();
  frame_->m_pDialectButton->Enable(c.dialect);
  frame_->m_pNormalButton->Enable(c.normal);
  // A set the entry would not choose, so that the choice shows.
  const std::int32_t before = c.set == kKeepsTheSet ? VOICE_NORMAL_WOMAN : (c.set + 1) % 4;
  // The starting set is the expected one plus 1, wrapped at 4, so an expected 3 starts from 0 and
  // can never match by chance. Where no set is to be chosen, the start value must survive.
  frame_->m_lpEmoteUI->SetVoiceSet(before);
  // The button starts in the opposite of the expected state, so the check below passes only if the
  // entry itself changed it.
  frame_->m_lpSayButton->Show(!(c.dialect || c.normal));
  Receive(RMSG_PLAYER_ENTER, UserBody(kOwnIdHigh, kOwnIdLow, "me", 0, 1, c.male));
  EXPECT_EQ(frame_->m_lpEmoteUI->GetVoiceSet(), c.set == kKeepsTheSet ? before : c.set);
  EXPECT_EQ(frame_->m_lpSayButton->IsVisible(), c.dialect || c.normal) << "no voice set, no quick phrases";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, OwnEntryVoiceTest,
    ::testing::Values(VoiceChoiceCase{"dialect_first_for_a_man", true, true, 1, VOICE_DIALECT_MAN},
                      VoiceChoiceCase{"dialect_for_a_woman", true, false, 0, VOICE_DIALECT_WOMAN},
                      VoiceChoiceCase{"normal_for_a_man", false, true, 1, VOICE_NORMAL_MAN},
                      VoiceChoiceCase{"normal_for_a_woman", false, true, 0, VOICE_NORMAL_WOMAN},
                      VoiceChoiceCase{"no_voice_set", false, false, 1, kKeepsTheSet}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProtocolTest, RepeatedEntryUpdatesTheSeatAndCountsOnce) {
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 77, "他", 0, 3));
  // The same id in the same seat under a new name is an update: the view gets OnPlayerUpdate
  // instead of a second OnPlayerEnter, and the count stays at 1.
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 77, "他改", 0, 3));
  EXPECT_EQ(Log(), (Calls{"OnPlayerEnter(他/77/seat3/state0,0)", "OnPlayerUpdate(他改/77/seat3/state0)"}));
  EXPECT_EQ(frame_->m_nPlayerCount, 1u);
  EXPECT_STREQ(frame_->m_pSeatRecords[3].name, "他改");
  EXPECT_NE(frame_->m_pPlayerList->GetUser(77, 0, false), nullptr);
  // Player 77 is not the own player, so any player's entry is enough to set this flag.
  EXPECT_EQ(frame_->m_bEntered, 1u);
}

TEST_F(ProtocolTest, EntryOutOfRangeFillsNoSeatAndDoesNotCount) {
  // Seats run from 0 to 3, so 4 is the first one past the end and -1 checks the lower border. The
  // list row is made all the same, because the player list does not depend on a seat.
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 5, "far", 0, 4));
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 6, "neg", 0, -1));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(frame_->m_nPlayerCount, 0u);
  EXPECT_NE(frame_->m_pPlayerList->GetUser(5, 0, false), nullptr);
}

TEST_F(ProtocolTest, UserIdZeroNeverFindsAFreeSeat) {
  // A free seat holds the user id 0, so a plain search for id 0 would hit the first free one. The
  // ready message would then mark an empty seat, and the leave message would report a player who
  // was never there.
  Receive(RMSG_PLAYER_READY, IdBody(12, 0, 0));
  Receive(RMSG_PLAYER_LEAVE, IdBody(72, 0, 0));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(frame_->m_nPlayerCount, 0u);
}

TEST_F(ProtocolTest, ReadyMarksTheSeatAndTheListRow) {
  // The top bit of the low half is set, so an id widened as a signed number would turn out wrong.
  // The log must show 2147483649, not a negative value.
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 0x80000001u, "高", 0, 0));
  Log().clear();
  EXPECT_EQ(Handle(RMSG_PLAYER_READY, IdBody(12, 0, 0x80000001u)), 1);
  EXPECT_EQ(frame_->m_pSeatRecords[0].state, PLAYER_STATE_READY);
  EXPECT_EQ(Log(), (Calls{"OnPlayerState(高/2147483649/seat0/state2)"}));
  // In the player list, status 2 is ready, 3 is playing and 5 is watching.
  EXPECT_EQ(frame_->m_pPlayerList->GetUser(0x80000001u, 0, false)->status, 2);
}

TEST_F(ProtocolTest, ToAWatcherAReadyPlayerShowsAsWatching) {
  EnterOwn(1, PLAYER_STATE_WATCH);
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 10, "a", 0, 0));
  EXPECT_EQ(Handle(RMSG_PLAYER_READY, IdBody(12, 0, 10)), 1);
  // Only the list row is shown differently to a watcher. The seat record keeps the real state, so
  // code that needs it must read the record and not the row.
  EXPECT_EQ(frame_->m_pSeatRecords[0].state, PLAYER_STATE_READY);
  EXPECT_EQ(frame_->m_pPlayerList->GetUser(10, 0, false)->status, 5);
}

TEST_F(ProtocolTest, GameStartMarksEverySeatedPlayerPlaying) {
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 10, "a", 0, 0));
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 11, "b", 0, 2));
  Receive(RMSG_GAME_STARTED, Le32(1));
  EXPECT_EQ(frame_->m_bPlaying, 1u);
  EXPECT_EQ(Viewer().GetTableState(), TABLE_STATE_PLAYING);
  EXPECT_EQ(frame_->m_pPlayerList->GetUser(10, 0, false)->status, 3);
  EXPECT_EQ(frame_->m_pPlayerList->GetUser(11, 0, false)->status, 3);
  // The flag message alone ends the playing state in the frame, without another start or leave
  // message.
  Receive(RMSG_PLAYING_FLAG, Le32(0));
  EXPECT_EQ(frame_->m_bPlaying, 0u);
}

TEST_F(ProtocolTest, OthersLeaveEmptiesTheirSeatAndRow) {
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 10, "a", 0, 0));
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 11, "b", 0, 2));
  // The entries were logged too, so the log is emptied to leave only the calls made by the leave
  // message.
  Log().clear();
  Receive(RMSG_PLAYER_LEAVE, IdBody(72, 0, 10));
  EXPECT_EQ(Log(), (Calls{"OnPlayerLeave(a/10/seat0/state0,0)"}));
  EXPECT_EQ(frame_->m_pSeatRecords[0].userId, 0u);
  EXPECT_EQ(frame_->m_nPlayerCount, 1u);
  EXPECT_EQ(frame_->m_pPlayerList->GetUser(10, 0, false), nullptr);
  EXPECT_NE(frame_->m_pPlayerList->GetUser(11, 0, false), nullptr);
  // Again: no seat holds the id any more, nothing counts down.
  Receive(RMSG_PLAYER_LEAVE, IdBody(72, 0, 10));
  EXPECT_EQ(frame_->m_nPlayerCount, 1u);
}

TEST_F(ProtocolTest, OwnLeaveEmptiesEverySeatAndTheListButKeepsWatchers) {
  // The watcher and player 10 both name seat 0 without a clash, since a watcher takes no seat.
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 20, "watcher", 5, 0));
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 10, "a", 0, 0));
  EnterOwn(1);
  Log().clear();
  Receive(RMSG_PLAYER_LEAVE, IdBody(72, kOwnIdHigh, kOwnIdLow));
  ASSERT_EQ(Log().size(), 2u);
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  // The leave must be reported before the seats are reset, while the player's name is still there.
  EXPECT_EQ(Log()[0].rfind("OnPlayerLeave(me/", 0), 0u) << Log()[0];
  EXPECT_EQ(Log()[1], "ResetSeats");
  for (int i = 0; i < frame_->m_nSeatCount; ++i) EXPECT_EQ(frame_->m_pSeatRecords[i].userId, 0u) << i;
  EXPECT_EQ(frame_->m_pPlayerList->GetUserCount(), 0u);
  // The player list loses all its rows, but the watcher's record stays in m_dqUsers.
  EXPECT_EQ(frame_->m_dqUsers.size(), 1u);
}

TEST_F(ProtocolTest, ThePlayerCountIsTheOccupiedSeatsWhateverEmptiesThem) {
  // Puts the own player in seat 1 and the ids 10, 12 and 13 in seats 0, 2 and 3. The steps below
  // depend on all four seats being taken.
  auto fillTable = [&] {
    for (std::uint32_t seat = 0; seat < 4; ++seat) {
      if (seat == 1) {
        EnterOwn(1);
      } else {
        Receive(RMSG_PLAYER_ENTER, UserBody(0, 10 + seat, "p", 0, static_cast<std::int16_t>(seat)));
      }
    }
    EXPECT_EQ(frame_->m_nPlayerCount, 4u);
  };
  fillTable();
  // The body is the own seat as two bytes, low byte first, here seat 1.
  Receive(RMSG_REINIT, Bytes{1, 0});
  EXPECT_EQ(frame_->m_nPlayerCount, 0u) << "a new start empties every seat";
  fillTable();
  frame_->SetSeatCount(2);
  EXPECT_EQ(frame_->m_nPlayerCount, 2u) << "seats 2 and 3 are no longer the table's";
  // Going back to four seats brings the count back to 4 without any new entry, so the records of
  // seats 2 and 3 must outlive the smaller table.
  frame_->SetSeatCount(4);
  EXPECT_EQ(frame_->m_nPlayerCount, 4u);
  // An entry without a user id over an occupied seat leaves it free; entering it again counts once.
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 0, "", 0, 0));
  EXPECT_EQ(frame_->m_nPlayerCount, 3u) << "an entry of no one empties the seat";
  // Id 13 already sits in seat 3 and now fills seat 0 as well. The count still rises from 3 to 4,
  // because it counts occupied seats and not different players.
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 13, "p", 0, 0));
  EXPECT_EQ(frame_->m_nPlayerCount, 4u);
  Receive(RMSG_PLAYER_LEAVE, IdBody(72, kOwnIdHigh, kOwnIdLow));
  EXPECT_EQ(frame_->m_nPlayerCount, 0u) << "the own leave empties every seat";
}

TEST_F(ProtocolTest, WatcherLeaveRemovesTheWatcherRecord) {
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 20, "w1", 5, 0));
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 21, "w2", 5, 0));
  // Only the record with id 20 may go, so the watcher behind it in the queue must still be found.
  Receive(RMSG_PLAYER_LEAVE, IdBody(72, 0, 20));
  ASSERT_EQ(frame_->m_dqUsers.size(), 1u);
  EXPECT_STREQ(frame_->m_dqUsers[0].name, "w2");
}

// The fake clock is given as a plain function, which can carry no state, so the time it returns
// lives in a global that the test moves forward.
std::uint32_t g_clock = 0;
std::uint32_t Clock() { return g_clock; }

// The own player is always at seat 1 and another player leaves from leavingSeat. The countdown is
// due only if the own player is watching and the seats match.
struct WatchedLeaveCase {
  const char* name;
  std::int16_t ownState;  // 5 watching
  std::int16_t leavingSeat;
  bool countdown;
};

class WatchedLeaveTest : public ProtocolTest, public ::testing::WithParamInterface<WatchedLeaveCase> {};

// A watcher whose watched seat empties gets the short countdown (timer 12) a second later.
TEST_P(WatchedLeaveTest, StartsTheShortCountdownOnlyForTheWatchedSeat) {
  const WatchedLeaveCase& c = GetParam();
  g_clock = 1000000;
  // The clock must be replaced before any message is received, so that the timer starts on the
  // fake time and comes due when the test moves it on.
  platform::SetFakeClock(&Clock);
  EnterOwn(1, c.ownState);
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 10, "seated", 0, c.leavingSeat));
  Receive(RMSG_PLAYER_LEAVE, IdBody(72, 0, 10));
  g_clock += 1000;
  bool countdown = false;
  platform::MSG msg;
  // Every waiting timer message is taken out, whichever window it belongs to, since other timers
  // may have come due in the same second.
  while (platform::PeekMessage(&msg, nullptr, platform::WM_TIMER, platform::WM_TIMER, platform::PM_REMOVE)) {
    // Once the short countdown has been seen the result stays true, whatever timers follow it.
    countdown = countdown || msg.wParam == TIMER_AUTOCLOSE_SHORT;
  }
  EXPECT_EQ(countdown, c.countdown);
}

INSTANTIATE_TEST_SUITE_P(Leaves, WatchedLeaveTest,
                         ::testing::Values(WatchedLeaveCase{"watched_seat", 5, 1, true},
                                           WatchedLeaveCase{"other_seat", 5, 2, false},
                                           WatchedLeaveCase{"own_seat_while_seated", 0, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- table state, limits, addresses, emotes ----

TEST_F(ProtocolTest, TableInfoAndBlockReachTheView) {
  // The table number is the 32-bit word at byte 8, so 0x2A gives table 42.
  Bytes info = Sized(16, {{8, 0x0000002A}});
  // A mark in the last of the 16 bytes shows that the whole block is copied and passed on, not
  // only the fields the frame reads. Byte 165 does the same for the block of 166 below.
  info[15] = 0x77;
  Receive(RMSG_TABLE_INFO, info);
  EXPECT_EQ(frame_->m_nTableNo, 42u);
  EXPECT_EQ(frame_->m_TableInfo[15], 0x77);
  EXPECT_EQ(Viewer().GetTableInfo()[15], 0x77);
  Bytes block(166, 0x5A);
  Receive(RMSG_TABLE_BLOCK, block);
  EXPECT_EQ(Viewer().GetTableBlock()[165], 0x5A);
}

TEST_F(ProtocolTest, FloodLimitsSetBothIntervals) {
  // The first word is the chat interval and the second the emote interval. Both are kept as signed
  // numbers, so 0xFFFFFFFF becomes -1.
  Receive(RMSG_FLOOD_LIMITS, Sized(8, {{0, 3}, {4, 0xFFFFFFFF}}));
  EXPECT_EQ(frame_->m_nChatInterval, 3);
  EXPECT_EQ(frame_->m_nEmoteInterval, -1);
}

TEST_F(ProtocolTest, ReinitEmptiesTheSeatsAndSetsTheOwnSeat) {
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 10, "a", 0, 0));
  // The two bytes 3, 0 are the own seat, low byte first. Player 10 was in seat 0, so the reset
  // must clear seats other than the one named.
  Receive(RMSG_REINIT, Bytes{3, 0});
  EXPECT_EQ(frame_->m_pSeatRecords[0].userId, 0u);
  EXPECT_EQ(Viewer().GetOwnSeat(), 3);
}

// Four bytes of kind and 256 for the address make the 260 bytes the message must have. The unused
// end stays zero.
Bytes UrlBody(std::uint32_t kind, const std::string& url) {
  Bytes b = Sized(260, {{0, kind}});
  return PutText(b, 4, url);
}

// The buttons and the advertisement address expected after a step. They carry over from one step
// to the next, so the order of the steps matters.
struct UrlStep {
  std::uint32_t kind;
  std::string url;
  bool shop;
  bool pay;
  bool help;
  std::string ad;
};

TEST_F(ProtocolTest, WebAddressesAreKeptOnlyWhenAcceptedAndEnableTheirButtons) {
  // Kind 0 is the advertisement, 1 the shop, 2 the payment page and 3 the help page. An empty or
  // refused address switches off a button that was on, as the last step of kind 1 and the address
  // with a space show. Kind 9 belongs to no button and changes nothing here.
  const UrlStep steps[] = {
      {1, "https://shop.example/", true, false, false, ""},
      {2, "http://pay.example/p?a=1", true, true, false, ""},
      {3, "javascript:alert(1)", true, true, false, ""},
      {3, "https://help.example/", true, true, true, ""},
      {0, "file:///etc/passwd", true, true, true, ""},
      {0, "https://ad.example/", true, true, true, "https://ad.example/"},
      {1, "", false, true, true, "https://ad.example/"},
      {2, "https://bad example/", false, false, true, "https://ad.example/"},
      {9, "https://other.example/", false, false, true, "https://ad.example/"},
  };
  for (const UrlStep& step : steps) {
    Receive(RMSG_WEB_URL, UrlBody(step.kind, step.url));
    SCOPED_TRACE(step.url);
    EXPECT_EQ(frame_->m_pFrameButton[ShopButton]->IsEnabled(), step.shop);
    EXPECT_EQ(frame_->m_pFrameButton[PayButton]->IsEnabled(), step.pay);
    EXPECT_EQ(frame_->m_pFrameButton[HelpButton]->IsEnabled(), step.help);
    EXPECT_EQ(frame_->m_strAdUrl, step.ad);
  }
  // A refused address still reaches the view, but as an empty string with its kind. The address of
  // the unknown kind 9 is passed on unchanged.
  EXPECT_EQ(Log(), (Calls{"OnWebUrl(https://shop.example/,1)", "OnWebUrl(http://pay.example/p?a=1,2)", "OnWebUrl(,3)",
                          "OnWebUrl(https://help.example/,3)", "OnWebUrl(,0)", "OnWebUrl(https://ad.example/,0)",
                          "OnWebUrl(,1)", "OnWebUrl(,2)", "OnWebUrl(https://other.example/,9)"}));
}

// Run on a virtual display by the test below: the advertisement page is the web engine's.
TEST_F(ProtocolTest, DISABLED_EveryWebAddressMessageNavigatesTheAdPageAgain) {
  // The web engine's module lies beside the test program, and the link makes it available in the
  // test's own working folder.
  std::filesystem::create_symlink(test_support::ProgramDir() + "/WebEngine.so", work_.File("WebEngine.so"));
  loopback_http::LoopbackHttpServer server;
  ASSERT_TRUE(server.ok());
  loopback_http::HttpAnswer answer;
  answer.body = "<p>ad</p>";
  server.Set("/ad", answer);
  const std::string ad = server.Url("/ad");
  Receive(RMSG_WEB_URL, UrlBody(0, ad));
  WebView* view = FindWebView(frame_->m_AdView.GetHWND());
  ASSERT_NE(view, nullptr);
  // The page may not exist yet when the wait begins, so it is tested for null each time. The wait
  // gives up after 15 seconds, and messages are pumped meanwhile so that the page can load.
  auto shows = [view](const std::string& url) {
    return test_support::PumpMessagesUntil(
        [&] { return view->GetWebPage() != nullptr && view->GetWebPage()->GetUrl() == url; }, 15000);
  };
  EXPECT_TRUE(shows(ad));
  // None of these kinds carries an advertisement address, and 7 belongs to no button. Each must
  // still bring the page back to the address kept from kind 0.
  for (std::uint32_t kind : {1u, 2u, 3u, 7u}) {
    // The page went elsewhere meanwhile (a link in it, say).
    ASSERT_TRUE(frame_->m_AdView.Navigate("about:blank"));
    // Waiting for the blank page is necessary: otherwise the check below could pass on the old
    // advertisement page before the frame had navigated at all.
    ASSERT_TRUE(shows("about:blank")) << "kind " << kind;
    Receive(RMSG_WEB_URL, UrlBody(kind, "https://other.example/"));
    EXPECT_TRUE(shows(ad)) << "kind " << kind;
  }
}

// The DISABLED_ prefix keeps the test above out of ordinary runs. This one runs it by its full
// name on a virtual display, so the name here must change together with it.
TEST(ProtocolOnDisplay, EveryWebAddressMessageNavigatesTheAdPageAgain) {
  test_support::ExpectPassOnVirtualDisplay("ProtocolTest.DISABLED_EveryWebAddressMessageNavigatesTheAdPageAgain",
                                           1280, 1024, {test_support::kWebEngineSanitizers});
}

TEST_F(ProtocolTest, ASpokenEmotePlaysThePhrasesVoiceAndNoOtherKindDoes) {
  VoicePhrase* table = frame_->m_lpEmoteUI->PhraseTable(VOICE_NORMAL_MAN);
  std::snprintf(table[4].say, sizeof table[4].say, "快点吧");
  std::snprintf(table[4].oggRes, sizeof table[4].oggRes, "vdm01");
  *frame_->m_lpEmoteUI->PhraseCount(VOICE_NORMAL_MAN) = 5;
  const auto voice = static_cast<platform::HSAMPLE>(GetResource(RES_EFFECT, "vdm01"));
  ASSERT_NE(voice, 0u) << "the skin's voice";
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 10, "甲", 0, 1));
  resource_test::Sounds().played.clear();
  // The second byte is the seat plus one, so 2 means seat 1, where the player was put. A 0 there
  // names no seat and has no effect. The last two bytes are the voice set and the row of the
  // phrase.
  Receive(RMSG_EMOTE, Bytes{3, 2, 0, VOICE_NORMAL_MAN, 4});
  EXPECT_EQ(resource_test::Sounds().played, std::vector<platform::HSAMPLE>{voice});
  resource_test::Sounds().played.clear();
  // Only the kind changes from 3 to 2, so the silence must come from the kind and not from the
  // phrase or the seat.
  Receive(RMSG_EMOTE, Bytes{2, 2, 0, VOICE_NORMAL_MAN, 4});
  EXPECT_TRUE(resource_test::Sounds().played.empty());
}

TEST_F(ProtocolTest, EmoteOfASeatPlaysItsMovieAndSaysItsPhrase) {
  VoicePhrase* table = frame_->m_lpEmoteUI->PhraseTable(VOICE_NORMAL_MAN);
  std::snprintf(table[4].say, sizeof table[4].say, "快点吧");
  std::snprintf(table[4].aniRes, sizeof table[4].aniRes, "emote.swf");
  *frame_->m_lpEmoteUI->PhraseCount(VOICE_NORMAL_MAN) = 5;
  Receive(RMSG_PLAYER_ENTER, UserBody(0, 10, "甲", 0, 1));
  Log().clear();
  Receive(RMSG_EMOTE, Bytes{3, 2, 0, VOICE_NORMAL_MAN, 4});
  EXPECT_EQ(Log(), (Calls{"GetSeatEmoteRect(甲/10/seat1/state0)"}));
  EXPECT_TRUE(frame_->m_pSayFlash->IsVisible());
  // The movie takes exactly the rectangle that the view returns for the seat, which is why
  // GetSeatEmoteRect is the one call logged above.
  EXPECT_EQ(frame_->m_pSayFlash->GetPos().x, 10);
  EXPECT_EQ(frame_->m_pSayFlash->GetPos().y, 20);
  EXPECT_EQ(frame_->m_pSayFlash->GetWidth(), 100);
  EXPECT_EQ(frame_->m_pSayFlash->GetHeight(), 50);
  EXPECT_EQ(frame_->lines, (Lines{{"甲说道:快点吧", 5}}));
  // Another kind plays the movie but says nothing.
  frame_->lines.clear();
  Receive(RMSG_EMOTE, Bytes{2, 2, 0, VOICE_NORMAL_MAN, 4});
  EXPECT_TRUE(frame_->lines.empty());
  // A phrase past the set's rows shows nothing.
  Log().clear();
  // The movie is still visible from the emotes before, so it has to be hidden first for the next
  // check to mean anything.
  frame_->m_pSayFlash->Show(false);
  Receive(RMSG_EMOTE, Bytes{3, 2, 0, VOICE_NORMAL_MAN, 99});
  EXPECT_FALSE(frame_->m_pSayFlash->IsVisible());
  EXPECT_TRUE(frame_->lines.empty());
}

// ---- received chat in the chat view ----

Bytes GameDataPayload(std::uint16_t id, const Bytes& body) {
  Bytes payload(4, 0);
  PutLe(payload, 0, id, 2);
  PutLe(payload, 2, body.size(), 2);
  payload.insert(payload.end(), body.begin(), body.end());
  return payload;
}

Bytes ChatBody(std::uint32_t argb, const std::string& name, const std::string& text) {
  // The colour is at byte 7, the name has the 64 bytes from 11 to 74 and the text the 256 bytes
  // from 75 to the end at 331.
  Bytes b = Sized(331, {{7, argb}});
  PutText(b, 11, name);
  return PutText(b, 75, text);
}

TEST_F(ProtocolTest, MarkupInAReceivedChatLineShowsAsText) {
  Receive(RMSG_CHAT, ChatBody(0xFF00FF00u, "<b>x</b>:", "<img src=a onerror=alert(1)> & \"q\""));
  // The top byte of the colour is dropped, so 0xFF00FF00 gives #00ff00. The FONT and BR tags are
  // the view's own and stay as they are, while every special character received is written as an
  // entity.
  EXPECT_EQ(ChatPage(),
            "<FONT COLOR=\"#00ff00\">&lt;b&gt;x&lt;/b&gt;:&lt;img src=a onerror=alert(1)&gt; &amp; "
            "&quot;q&quot;</FONT><BR>");
}

TEST_F(ProtocolTest, AServerLineLongerThanTheViewHoldsIsCutOnAWholeEntity) {
  // Each of the 1000 characters grows to the four of an entity, so the text is far too long only
  // after it has been escaped.
  Receive(RMSG_CHAT_LINE, ChatLineBody(1, "", std::string(1000, '<'), 0));
  std::string page = ChatPage();
  const std::string tail = "</FONT><BR>";
  // The subtraction in the next line is unsigned and would wrap around on a shorter page.
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
  // The opening tag is 22 characters long: 14 up to the #, six digits, the quote and the closing
  // bracket.
  std::string text = page.substr(22, page.size() - 22 - tail.size());
  // A length divisible by 4 rules out an entity cut at the end, and the loop then checks each
  // group of four.
  ASSERT_EQ(text.size() % 4, 0u) << text;
  for (std::size_t i = 0; i < text.size(); i += 4) ASSERT_EQ(text.substr(i, 4), "&lt;") << i;
  // The four characters of the line break are not counted in the limit. Of 1023, the tags take 22
  // and 7, which leaves 994 and so at most 248 whole entities, or 992 characters.
  EXPECT_LE(page.size() - 4, 1023u);
}

// Each special character behind a lead byte, which cannot pair with it.
const std::string kLeadBeforeMarkup = "\x81<div style=height:3000px\x81>\x81&\x81\"\x81'";
// The lead bytes vanish and each special character is escaped on its own. If a lead byte were
// paired with the character behind it, that character would slip through unescaped.
const std::string kLeadBeforeMarkupShown = "&lt;div style=height:3000px&gt;&amp;&quot;&#39;";

struct MarkupSourceCase {
  const char* name;
  std::uint16_t type;
  Bytes payload;
};

class MarkupSourceTest : public ProtocolTest, public ::testing::WithParamInterface<MarkupSourceCase> {};

TEST_P(MarkupSourceTest, ALeadByteBeforeASpecialCharacterLetsNoMarkupIn) {
  Deliver(GetParam().type, GetParam().payload);
  // Messages inside game data only reach the chat view once they are pumped from the queue. The
  // notices and the system message are written by Deliver itself, and for them this call has
  // nothing to do.
  frame_->PumpRoomMessage();
  std::string page = ChatPage();
  EXPECT_NE(page.find(kLeadBeforeMarkupShown), std::string::npos) << page;
  // Without the view's own markup, no '<', '>' or lone lead byte is left.
  const std::pair<std::string, std::size_t> tags[] = {{"<FONT COLOR=\"#", 22}, {"</FONT>", 7}, {"<BR>", 4}};
  std::string text = page;
  for (const auto& [tag, length] : tags) {
    // The opening tag is searched by its first 14 characters, as the colour varies, but erased
    // over its full 22. What remains is text that came from the server, where a bracket would mean
    // that markup got through.
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag)) text.erase(at, length);
  }
  EXPECT_EQ(text.find_first_of("<>\x81"), std::string::npos) << text;
}

// Every way for server text into the chat view is tried with the same bytes: both fields of a chat
// message, a spoken name, a server line, a system message and both parts of a version notice.
INSTANTIATE_TEST_SUITE_P(
    Sources, MarkupSourceTest,
    ::testing::Values(
        MarkupSourceCase{"chat_name", PKT_GAME_DATA, GameDataPayload(RMSG_CHAT, ChatBody(0, kLeadBeforeMarkup, ":hi"))},
        MarkupSourceCase{"chat_text", PKT_GAME_DATA, GameDataPayload(RMSG_CHAT, ChatBody(0, "a:", kLeadBeforeMarkup))},
        MarkupSourceCase{"spoken_name", PKT_GAME_DATA,
                         GameDataPayload(RMSG_CHAT_LINE, ChatLineBody(2, kLeadBeforeMarkup, "hi", 0))},
        MarkupSourceCase{"server_line", PKT_GAME_DATA,
                         GameDataPayload(RMSG_CHAT_LINE, ChatLineBody(1, "", kLeadBeforeMarkup, 0))},
        MarkupSourceCase{"system_message", PKT_SYSTEM_MESSAGE, SystemPayload(kLeadBeforeMarkup)},
        MarkupSourceCase{"notice_caption", PKT_VERSION_RESULT, VersionPayload(2, 1, kLeadBeforeMarkup, "text")},
        MarkupSourceCase{"notice_text", PKT_VERSION_RESULT, VersionPayload(2, 1, "caption", kLeadBeforeMarkup)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- lines a hostile server can cause without end ----

std::uint32_t g_hourAhead = 0;
// Moves only when the test changes g_hourAhead, so all packets of one flood arrive at the same
// instant.
std::uint32_t HourAhead() { return g_hourAhead; }

struct PeerFloodCase {
  const char* name;
  std::uint16_t type;
  Bytes payload;
  const char* line;   // what each written line holds
  const char* topic;  // the report of the dropped ones
};

class PeerFloodTest : public ProtocolTest, public ::testing::WithParamInterface<PeerFloodCase> {
 protected:
  // Pumping after each packet keeps the queue from filling up, so each message is handled and no
  // line comes from a full queue.
  void Flood(int times) {
    for (int i = 0; i < times; ++i) {
      Deliver(GetParam().type, GetParam().payload);
      frame_->PumpRoomMessage();
    }
  }
  // Counts how often the case's line occurs in the log text. Inside this class the name hides the
  // Lines alias from the top of the namespace.
  std::size_t Lines(const std::string& text) const {
    std::size_t n = 0;
    for (std::size_t at = text.find(GetParam().line); at != std::string::npos; at = text.find(GetParam().line, at + 1)) {
      ++n;
    }
    return n;
  }
};

TEST_P(PeerFloodTest, WritesOnlyItsFirstLinesThenAReportAMinute) {
  // An hour past the real clock: whatever other tests logged counts as long ago.
  g_hourAhead = platform::GetTickCount() + 3600 * 1000;
  platform::SetFakeClock(&HourAhead);
  file_test::LogCapture log;
  Flood(5000);
  // The exact number allowed is left open between 1 and 10, and the count found here is used to
  // work out the report below.
  const std::size_t written = Lines(log.Text());
  EXPECT_GE(written, 1u);
  EXPECT_LE(written, 10u);
  g_hourAhead += 60 * 1000;
  // The report is not written by the passing of time alone. It takes one more line of the same
  // kind after the minute is over.
  Flood(1);
  // If 10 lines were written, the report must say 4990. The packet that triggers it is not counted
  // among the dropped ones.
  EXPECT_TRUE(log.Has(std::string(GetParam().topic) + ": " + std::to_string(5000 - written) + " similar lines dropped"));
  // The connection goes on.
  Deliver(PKT_SESSION_KEY, KeyPacket(Key(16)));
  // Only the last packet is looked at, because in the case with the key of 20 each of the packets
  // before it was also answered with a game id, sent under another key.
  EXPECT_EQ(SentPackets(Key(16)).back().type, PKT_GAME_ID);
}

// Each case repeats one refused packet and has a report of its own. The oversized message is 2049
// bytes, and unlike the malformed one its announced length matches what was sent.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PeerFloodTest,
    ::testing::Values(
        PeerFloodCase{"malformed_packet", PKT_GAME_DATA, {30, 0, 9, 0, 1, 2}, "malformed packet", "malformed packets"},
        PeerFloodCase{"key_of_20", PKT_SESSION_KEY, KeyPacket(Key(20)), "Session key of 20", "session keys refused"},
        PeerFloodCase{"message_too_large", PKT_GAME_DATA, GameDataPayload(30, Bytes(2049, 1)), "bytes dropped",
                      "game messages dropped"},
        PeerFloodCase{"countdown_seat_9", PKT_GAME_DATA, GameDataPayload(RMSG_START_COUNTDOWN, CountdownBody(9, 5)),
                      "start countdown for seat 9", "start countdowns dropped"},
        PeerFloodCase{"web_address_refused", PKT_GAME_DATA,
                      GameDataPayload(RMSG_WEB_URL, UrlBody(1, "javascript:alert(1)")), "web address of kind 1",
                      "web addresses refused"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace frametest

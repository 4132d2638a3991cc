// The room frame's chat input and emotes: flood gates under a fake clock, the 254-byte cut,
// the sensitive-word list, the sender's colour, the emote choice and the chat and emote
// notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/web_view.h"
#include "platform/clock.h"
#include "platform/html/html_view.h"
#include "room/frame/emote_ui.h"
#include "room/frame/title_bar.h"
#include "tests/room/game_frame_net_fixture.h"
#include "ui/button.h"
#include "ui/edit_ctrl.h"
#include "ui/gui/gui_input.h"
#include "ui/rich_view.h"
#include "ui/text_ctrl.h"

namespace frametest {
namespace {

using Lines = std::vector<Line>;

// Feeds text, button presses and emote choices to a built frame and checks the packets it sends,
// the system lines it shows and the state of its controls. Time comes from g_now, in milliseconds,
// which the fake clock returns and the tests move by hand. At() goes to a chosen second and runs
// the update that can reopen a gate; Type() fills the input line; SentChat() or SentGameData()
// then takes what went out, so the next call sees only newer packets.
std::uint32_t g_now = 0;
// Time stands still between the tests' own changes of g_now, so lines sent in a row fall into the
// same second.
std::uint32_t FakeNow() { return g_now; }

// These texts must match the frame's own byte for byte; the tests compare them together with the
// line's kind, 2.
constexpr char kTooFast[] = "你聊天的速度太快了。";
constexpr char kBadWord[] = "非法敏感词语，无法发送，请检查后再发！";
constexpr char kEmoteTooFast[] = "太快了,表情不是这么发滴..^_^，请歇下再发吧。";

class ChatTest : public NetFrameTest {
 protected:
  void SetUp() override {
    // Mixes the separators: a full-width comma, an ASCII comma with a line end, and a last word
    // with nothing after it. Three words must come out.
    work_.Write("Data/minganci.txt", "坏话，spam,\r\nlast");
    // The clock and the word list have to be in place before the base SetUp(), because the frame
    // is built there and reads the list while building.
    platform::SetFakeClock(&FakeNow);
    g_now = 5000000;
    NetFrameTest::SetUp();
    // A fatal failure in the base SetUp() only returns from that function. Without this check the
    // code below would go on without a usable frame.
    if (HasFatalFailure()) return;
    AlignToSecond();
  }

  // Moves the clock to the start of the frame's next second, which becomes second 0.
  void AlignToSecond() {
    // The clock moves one millisecond at a time until the count changes, so origin_ is the exact
    // first millisecond of a second.
    std::uint64_t start = FrameSecondCount();
    while (FrameSecondCount() == start) ++g_now;
    origin_ = g_now;
  }

  // The middle of second s after the origin, with the frame's update run there.
  void At(std::uint32_t s) {
    // Half a second from either edge, so a small shift cannot land in a neighbouring second. At(3)
    // is origin_ + 3500.
    g_now = origin_ + s * 1000 + 500;
    // A closed gate opens only in an update; moving the clock alone would leave it shut.
    frame_->OnUpdate(0.0f);
  }

  void Type(const std::string& text) {
    // A refused line stays in the input, and without this the new text would be joined to it.
    frame_->m_lpEditCtrl->Clear();
    frame_->m_lpEditCtrl->Insert(text.c_str());
  }

  // The chat texts sent since the last call.
  std::vector<std::string> SentChat() {
    std::vector<std::string> texts;
    for (auto& [id, body] : SentGameData()) {
      EXPECT_EQ(id, RMSG_CHAT);
      EXPECT_EQ(body.size(), RMSG_CHAT_SIZE);
      // The expectation above does not stop the loop, and reading the text of a short body would
      // run past its end.
      if (body.size() != RMSG_CHAT_SIZE) continue;
      // The text field starts at byte 75; strnlen stops at its terminator, or after 256 bytes if
      // there is none.
      texts.emplace_back(reinterpret_cast<const char*>(body.data() + 75), strnlen(reinterpret_cast<const char*>(body.data() + 75), 256));
    }
    return texts;
  }

  std::uint32_t origin_ = 0;
};

// More than the interval has to pass: with 3 seconds, a line sent at 100 still blocks 103, and 104
// goes through. The refused tries at 102 and 103 do not lengthen the wait.
TEST_F(ChatTest, ChatGateRefusesLinesWithinTheIntervalAndReopensAfterIt) {
  frame_->m_nChatInterval = 3;
  struct Step {
    std::uint32_t second;
    bool sent;
  };
  const Step steps[] = {{100, true}, {102, false}, {103, false}, {104, true}};
  for (const Step& step : steps) {
    At(step.second);
    // Drops the lines of the step before, so each step is compared with its own output only.
    frame_->lines.clear();
    Type("hello");
    frame_->SendChat();
    SCOPED_TRACE(step.second);
    const std::vector<std::string> sent = step.sent ? std::vector<std::string>{"hello"} : std::vector<std::string>{};
    const Lines lines = step.sent ? Lines{} : Lines{{kTooFast, 2}};
    EXPECT_EQ(SentChat(), sent);
    EXPECT_EQ(frame_->lines, lines);
    // A refused line stays in the input.
    EXPECT_STREQ(frame_->GetChatText(), step.sent ? "" : "hello");
  }
}

// The gate comes before the look at the text. An empty line therefore uses up the turn without a
// word to the user, and the real line in the same second is refused.
TEST_F(ChatTest, EmptyInputClosesTheGateButSendsNothing) {
  frame_->m_nChatInterval = 2;
  At(10);
  Type("");
  frame_->SendChat();
  EXPECT_TRUE(SentChat().empty());
  EXPECT_TRUE(frame_->lines.empty());
  Type("now");
  frame_->SendChat();
  EXPECT_EQ(frame_->lines, (Lines{{kTooFast, 2}}));
}

// The interval is left as the build set it, and three lines in one second go out with no update
// between them.
TEST_F(ChatTest, NoLimitLetsEveryLineGo) {
  At(1);
  for (const char* text : {"a", "b", "c"}) {
    Type(text);
    frame_->SendChat();
  }
  EXPECT_EQ(SentChat(), (std::vector<std::string>{"a", "b", "c"}));
}

// 300 letters are cut to 254. In the second line byte 254 would be the first half of a two-byte
// character, so the cut falls back to 253.
TEST_F(ChatTest, LongLinesAreCutTo254BytesOnACharacterBoundary) {
  Type(std::string(300, 'x'));
  frame_->SendChat();
  Type(std::string(253, 'y') + "汉字");
  frame_->SendChat();
  EXPECT_EQ(SentChat(), (std::vector<std::string>{std::string(254, 'x'), std::string(253, 'y')}));
}

struct FilterCase {
  const char* name;
  std::string text;
  bool refused;
};

class WordFilterTest : public ChatTest, public ::testing::WithParamInterface<FilterCase> {};

// Unlike a line the gate refuses, one with a listed word is removed from the input, so both
// outcomes end with an empty line.
TEST_P(WordFilterTest, ListedWordsRefuseTheLineAndEmptyTheInput) {
  Type(GetParam().text);
  frame_->SendChat();
  EXPECT_EQ(SentChat().size(), GetParam().refused ? 0u : 1u);
  const Lines lines = GetParam().refused ? Lines{{kBadWord, 2}} : Lines{};
  EXPECT_EQ(frame_->lines, lines);
  EXPECT_STREQ(frame_->GetChatText(), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, WordFilterTest,
                         ::testing::Values(FilterCase{"first_word", "说坏话了", true},
                                           FilterCase{"ascii_word", "no spam here", true},
                                           FilterCase{"last_word_without_comma", "the last one", true},
                                           FilterCase{"clean", "你好", false},
                                           // The bytes of "坏话" from the trail byte of the first
                                           // character on.
                                           FilterCase{"bytes_across_characters", "\x81\xBB\xB5\xBB\xB0\x41", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatTest, TheWordListIsReadAtTheBuild) {
  EXPECT_EQ(frame_->m_vecBadWords, (std::vector<std::string>{"坏话", "spam", "last"}));
  // Loading replaces the list instead of adding to it, so a missing file leaves no words and
  // nothing is filtered.
  frame_->LoadWordFilter("Data\\missing.txt", &frame_->m_vecBadWords);
  EXPECT_TRUE(frame_->m_vecBadWords.empty());
}

// The colour comes from the record of the own seat: red for a member, black for others. In the
// last case the own seat is 9, where no player was entered, and the colour is 0.
TEST_F(ChatTest, TheColourSaysWhetherTheOwnSeatIsAMember) {
  struct Case {
    std::uint32_t member;
    std::uint8_t ownSeat;
    std::uint32_t colour;
  } cases[] = {{1, 1, 0xFFFF0000u}, {0, 1, 0xFF000000u}, {1, 9, 0}};
  for (const Case& c : cases) {
    Receive(RMSG_PLAYER_ENTER, UserBody(kOwnIdHigh, kOwnIdLow, "me", 0, 1, 1, c.member));
    Viewer().SetOwnSeat(c.ownSeat);
    Type("hi");
    frame_->SendChat();
    auto sent = SentGameData();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& body = sent[0].second;
    EXPECT_EQ(body[0], 4);
    // The colour is stored low byte first, so 0xFFFF0000 arrives as 00 00 FF FF. The top byte is
    // widened before the shift because 0xFF << 24 does not fit an int.
    EXPECT_EQ(body[7] | (body[8] << 8) | (body[9] << 16) | (std::uint32_t(body[10]) << 24), c.colour);
    EXPECT_EQ(body[11], 0) << "the name is the server's to fill";
  }
}

// Goes through OnNotify instead of calling SendChat(), so the link from the control's notice to
// the sending is covered too.
TEST_F(ChatTest, EnterInTheInputLineSendsIt) {
  Type("via enter");
  frame_->OnNotify(frame_->m_lpEditCtrl, GUIN_EDITENTER, 9, 0);
  EXPECT_EQ(SentChat(), (std::vector<std::string>{"via enter"}));
}

TEST_F(ChatTest, TheChatButtonSendsTheLine) {
  Type("via the button");
  frame_->OnNotify(frame_->m_pFrameButton[ChatButton], GUIN_LBUTTON, MSTATE_DOWN, 0);
  EXPECT_EQ(SentChat(), (std::vector<std::string>{"via the button"}));
  EXPECT_STREQ(frame_->GetChatText(), "");
}

// The same rule as for chat, with 5 seconds: sent at 50, refused at 55, sent again at 56. The
// panel closes whether or not the emote went out.
TEST_F(ChatTest, EmoteChoiceSendsTheOwnSeatAndHonoursItsGate) {
  frame_->m_nEmoteInterval = 5;
  Viewer().SetOwnSeat(2);
  At(50);
  frame_->m_pEmoteBack->Show(true);
  frame_->OnNotify(frame_->m_lpEmoteUI, GUIN_DIALOGRESULT, VOICE_NORMAL_WOMAN, 7);
  auto sent = SentGameData();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, RMSG_EMOTE);
  // The last two bytes are the voice set and the phrase number, just as the panel reported them.
  EXPECT_EQ(sent[0].second, (Bytes{3, 3, 0, VOICE_NORMAL_WOMAN, 7}));
  EXPECT_FALSE(frame_->m_pEmoteBack->IsVisible());

  At(55);
  frame_->m_pEmoteBack->Show(true);
  frame_->OnNotify(frame_->m_lpEmoteUI, GUIN_DIALOGRESULT, VOICE_NORMAL_WOMAN, 7);
  EXPECT_TRUE(SentGameData().empty());
  EXPECT_EQ(frame_->lines, (Lines{{kEmoteTooFast, 2}}));
  EXPECT_FALSE(frame_->m_pEmoteBack->IsVisible());

  At(56);
  frame_->OnNotify(frame_->m_lpEmoteUI, GUIN_DIALOGRESULT, VOICE_NORMAL_WOMAN, 8);
  EXPECT_EQ(SentGameData().size(), 1u);
}

TEST_F(ChatTest, VoiceButtonsPickTheSetBySexAndOpenThePanel) {
  struct Case {
    uiButton* button;
    std::uint8_t male;
    std::int32_t set;
  } cases[] = {{frame_->m_pDialectButton, 1, VOICE_DIALECT_MAN},
               {frame_->m_pDialectButton, 0, VOICE_DIALECT_WOMAN},
               {frame_->m_pNormalButton, 1, VOICE_NORMAL_MAN},
               {frame_->m_pNormalButton, 0, VOICE_NORMAL_WOMAN}};
  for (const Case& c : cases) {
    // A disabled button's press is ignored, so the test does not rely on the state the build left.
    c.button->Enable(true);
    Viewer().SetOwnMale(c.male);
    // Hidden again for each case, so a visible panel is the work of this press and not of the one
    // before.
    frame_->m_pEmoteBack->Show(false);
    frame_->OnNotify(c.button, GUIN_LBUTTON, MSTATE_DOWN, 0);
    EXPECT_EQ(frame_->m_lpEmoteUI->GetVoiceSet(), c.set);
    EXPECT_TRUE(frame_->m_pEmoteBack->IsVisible());
  }
}

TEST_F(ChatTest, PressesCountOnlyOnEnabledButtonsAndOnlyGoingDown) {
  // A press that counted would pick the dialect woman's set here, so finding the normal man's set
  // unchanged proves that it was ignored.
  frame_->m_lpEmoteUI->SetVoiceSet(VOICE_NORMAL_MAN);
  frame_->m_pDialectButton->Enable(false);
  Viewer().SetOwnMale(0);
  frame_->OnNotify(frame_->m_pDialectButton, GUIN_LBUTTON, MSTATE_DOWN, 0);
  EXPECT_EQ(frame_->m_lpEmoteUI->GetVoiceSet(), VOICE_NORMAL_MAN);
  EXPECT_FALSE(frame_->m_pEmoteBack->IsVisible());
  frame_->m_lpSayButton->Enable(true);
  frame_->OnNotify(frame_->m_lpSayButton, GUIN_LBUTTON, MSTATE_CLICK, 0);
  EXPECT_FALSE(frame_->m_pEmoteBack->IsVisible());
  frame_->OnNotify(frame_->m_lpSayButton, GUIN_LBUTTON, MSTATE_DOWN, 0);
  EXPECT_TRUE(frame_->m_pEmoteBack->IsVisible());
}

TEST_F(ChatTest, RightClickOnTheChatTargetEmptiesIt) {
  frame_->m_lpChatName->SetText("someone");
  frame_->OnNotify(frame_->m_lpChatName, GUIN_RBUTTON, MSTATE_DOWN, 0);
  EXPECT_STREQ(frame_->m_lpChatName->GetText(), "");
}

TEST_F(ChatTest, QuickPhraseCaptionTurnsRedUnderTheMouse) {
  ASSERT_NE(frame_->m_lpSayButton->GetCaption(), nullptr);
  frame_->OnNotify(frame_->m_lpSayButton, GUIN_MOUSEENTER, 0, 0);
  EXPECT_EQ(frame_->m_lpSayButton->GetCaption()->GetColor(), 0xFFFF0000u);
  // The leave notice comes from the input line, not from the phrase button, and the caption still
  // turns black again.
  frame_->OnNotify(frame_->m_lpEditCtrl, GUIN_MOUSELEAVE, 0, 0);
  EXPECT_EQ(frame_->m_lpSayButton->GetCaption()->GetColor(), 0xFF000000u);
}

TEST_F(ChatTest, SystemLinesReachThePageInTheColourOfTheirKind) {
  const std::pair<std::uint32_t, const char*> kinds[] = {{0, "433d32"}, {1, "966400"}, {2, "ff0000"}, {3, "0000ff"},
                                                         {4, "0000ff"}, {5, "433d32"}, {6, "ff0000"}, {7, "000000"}};
  // Grows with each kind, because the page keeps the earlier lines and is compared as a whole.
  std::string expected;
  for (const auto& [kind, colour] : kinds) {
    frame_->AddSystemMessage(("kind " + std::to_string(kind)).c_str(), kind);
    expected += std::string("<FONT COLOR=\"#") + colour + "\">kind " + std::to_string(kind) + "</FONT><BR>";
  }
  EXPECT_EQ(ChatPage(), expected);
}

TEST_F(ChatTest, EachLineScrollsTheChatToItsEnd) {
  platform::HtmlView* page = frame_->m_lpTextView->GetView()->GetBrowser();
  platform::RECT view{};
  ASSERT_TRUE(platform::GetClientRect(page->GetWindow(), &view));
  for (int i = 0; i < 40; ++i) frame_->AppendChatLine(0xFF000000u, ("line " + std::to_string(i)).c_str());
  int width = 0;
  int height = 0;
  page->GetDocSize(&width, &height);
  // Without an overflow the expected scroll position below would be zero or negative and would
  // prove nothing.
  ASSERT_GT(height, view.bottom) << "the lines overflow the view";
  EXPECT_EQ(page->GetScroll().y, height - view.bottom);
}

// Null is refused with false, while an empty text is accepted but adds nothing. Of the colour
// 0xFF123456 the top byte is left out, giving #123456, and "<" is escaped so that the text cannot
// become markup.
TEST_F(ChatTest, AppendChatLineAddsNonEmptyTextsOnly) {
  EXPECT_FALSE(frame_->AppendChatLine(0xFF123456u, nullptr));
  EXPECT_TRUE(frame_->AppendChatLine(0xFF123456u, ""));
  EXPECT_EQ(ChatPage(), "");
  EXPECT_TRUE(frame_->AppendChatLine(0xFF123456u, "a<b"));
  EXPECT_EQ(ChatPage(), "<FONT COLOR=\"#123456\">a&lt;b</FONT><BR>");
}

}  // namespace
}  // namespace frametest

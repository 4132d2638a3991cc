// The chat input line, emotes, their flood gates, the sensitive-word filter, and the chat
// view's coloured lines.
#include <string>
#include <string_view>

#include "engine/file_data.h"
#include "platform/gbk.h"
#include "room/frame/emote_ui.h"
#include "room/frame/flood_gate.h"
#include "room/frame/game_frame.h"
#include "room/frame/room_messages.h"
#include "room/frame/title_bar.h"
#include "room/frame/word_filter.h"
#include "room/game_view_base.h"
#include "ui/button.h"
#include "ui/edit_ctrl.h"
#include "ui/gui/gui_input.h"
#include "ui/html_text.h"
#include "ui/rich_view.h"
#include "ui/text_ctrl.h"

namespace {

// Same number as SYSMSG_CONNECTION, so a refused chat line or emote reaches AddSystemMessage as a
// line of that kind.
constexpr std::uint32_t kRefusalLine = 2;
// The chat record's text field holds 254 bytes and its terminator.
constexpr std::size_t kMaxChatBytes = 254;
// A chat-view fragment holds 1023 bytes, and the view wraps the text in a FONT element of
// 29 bytes: an escaped text of at most this many bytes reaches the view whole.
constexpr std::size_t kMaxChatLineBytes = 1023 - 29;

// Opaque ARGB values. The sender picks between this and kPlayerColour from the member field of its
// own seat record, and the choice travels in the chat record.
constexpr std::uint32_t kMemberColour = 0xFFFF0000;
constexpr std::uint32_t kPlayerColour = 0xFF000000;
constexpr std::uint32_t kSayHoverColour = 0xFFFF0000;
constexpr std::uint32_t kSayColour = 0xFF000000;

// A null sender is refused first, so a button that was not built can never match. A disabled
// uiButton does not count as pressed; a sender that is not a uiButton has no enabled state to ask
// and does count.
bool IsPress(const GUI* sender, const GUI* button, std::uint32_t code, platform::WPARAM wParam) {
  if (sender == nullptr || sender != button || code != GUIN_LBUTTON || wParam != MSTATE_DOWN) return false;
  const auto* pressed = dynamic_cast<const uiButton*>(sender);
  return pressed == nullptr || pressed->IsEnabled();
}

}  // namespace

// Without an edit control the answer is an empty string, not null, because SendChat builds a
// string_view from it.
const char* GameFrame::GetChatText() const { return m_lpEditCtrl != nullptr ? m_lpEditCtrl->GetText() : ""; }

// The flood gate is asked before the text is looked at, so an empty or listed line goes through it
// too. A line refused by the gate stays in the edit control for another try; one refused by the
// word filter is cleared.
void GameFrame::SendChat() {
  if (!PassFloodGate(m_bChatReady, m_nChatReadyTime, m_nChatInterval, FrameSecondCount())) {
    AddSystemMessage("你聊天的速度太快了。", kRefusalLine);
    return;
  }
  std::string_view input = GetChatText();
  // The text is copied and cut to what the record can hold, at a character boundary: one ASCII
  // byte and 127 double-byte characters make 255 bytes, and a cut at 254 would split the last
  // character, so 253 remain.
  std::string text(input.substr(0, platform::gbk::CutAtBoundary(input, kMaxChatBytes)));
  if (text.empty()) return;
  if (ContainsListedWord(m_vecBadWords, text)) {
    AddSystemMessage("非法敏感词语，无法发送，请检查后再发！", kRefusalLine);
    if (m_lpEditCtrl != nullptr) m_lpEditCtrl->Clear();
    return;
  }
  // Stays 0 when the own seat has no record. Without a game view the own seat is taken as 0.
  std::uint32_t colour = 0;
  std::uint8_t ownSeat = m_pGameView != nullptr ? m_pGameView->GetOwnSeat() : 0;
  if (const SeatRecord* own = GetPlayerBySeat(ownSeat)) colour = own->member != 0 ? kMemberColour : kPlayerColour;
  auto body = WriteRoomChat(colour, text);
  SendRoomChat(body.data());
  if (m_lpEditCtrl != nullptr) m_lpEditCtrl->Clear();
}

// Does not ask the flood gate; ChooseEmote does that before calling here, and another caller would
// have to do the same. The popup closes once the emote is handed over.
void GameFrame::SendEmote(std::uint8_t voiceSet, std::uint8_t phrase) {
  std::uint8_t ownSeat = m_pGameView != nullptr ? m_pGameView->GetOwnSeat() : 0;
  auto body = WriteRoomEmote(ownSeat, voiceSet, phrase);
  SendRoomEmote(body.data());
  if (m_pEmoteBack != nullptr) m_pEmoteBack->Show(false);
  if (m_lpEmoteUI != nullptr) m_lpEmoteUI->ResetHover();
}

// True does not mean a line was shown: empty text or a missing view also gives true, and only null
// gives false.
bool GameFrame::AppendChatLine(std::uint32_t argb, const char* text) {
  if (text == nullptr) return false;
  if (text[0] == '\0' || m_lpTextView == nullptr) return true;
  // Names, chat and server lines come from outside: they show as text, never as markup.
  std::string escaped = EscapeHtmlText(text, kMaxChatLineBytes);
  if (escaped.empty()) return true;
  m_lpTextView->AppendText(escaped.c_str(), argb);
  m_lpTextView->AppendBreak();
  m_lpTextView->ScrollToEnd();
  return true;
}

// The list is emptied before the read, so a file that cannot be loaded leaves no words rather than
// the previous ones.
void GameFrame::LoadWordFilter(const char* path, std::vector<std::string>* words) {
  words->clear();
  std::uint32_t size = 0;
  void* data = LoadFileData(path, &size);
  if (data == nullptr) return;
  *words = ParseWordList(std::string_view(static_cast<const char*>(data), size));
  // The words are std::string copies by now, so the buffer they were parsed from can go.
  FreeFileData(data);
}

namespace {

void ShowEmotePanel(GameFrame& frame) {
  if (frame.m_lpEmoteUI != nullptr) frame.m_lpEmoteUI->Refresh();
  if (frame.m_pEmoteBack == nullptr) return;
  frame.m_pEmoteBack->Show(true);
  frame.m_pEmoteBack->BringToFront();
}

// The own player's sex chooses between the two sets. Without a game view male is false and the
// woman's set is used.
void ChooseVoiceAndShow(GameFrame& frame, VoiceSet man, VoiceSet woman) {
  bool male = frame.m_pGameView != nullptr && frame.m_pGameView->IsOwnMale() != 0;
  if (frame.m_lpEmoteUI != nullptr) frame.m_lpEmoteUI->SetVoiceSet(male ? man : woman);
  ShowEmotePanel(frame);
}

// wParam and lParam of the popup's result carry the voice set and the phrase. The popup closes on
// both paths: here after a refusal, in SendEmote after a send.
void ChooseEmote(GameFrame& frame, platform::WPARAM voiceSet, platform::LPARAM phrase) {
  if (!PassFloodGate(frame.m_bEmoteReady, frame.m_nEmoteReadyTime, frame.m_nEmoteInterval, FrameSecondCount())) {
    frame.AddSystemMessage("太快了,表情不是这么发滴..^_^，请歇下再发吧。", kRefusalLine);
    if (frame.m_pEmoteBack != nullptr) frame.m_pEmoteBack->Show(false);
    if (frame.m_lpEmoteUI != nullptr) frame.m_lpEmoteUI->ResetHover();
    return;
  }
  frame.SendEmote(static_cast<std::uint8_t>(voiceSet), static_cast<std::uint8_t>(phrase));
}

}  // namespace

// The null test must come first: controls that were not built are null members, and a null sender
// would compare equal to them.
bool GameFrame::OnChatNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (sender == nullptr) return false;
  if (code == GUIN_EDITENTER && sender == m_lpEditCtrl) {
    SendChat();
  } else if (code == GUIN_RBUTTON && sender == m_lpChatName) {
    m_lpChatName->SetText("");
  } else if (IsPress(sender, m_lpSayButton, code, wParam)) {
    ShowEmotePanel(*this);
  } else if (IsPress(sender, m_pDialectButton, code, wParam)) {
    ChooseVoiceAndShow(*this, VOICE_DIALECT_MAN, VOICE_DIALECT_WOMAN);
  } else if (IsPress(sender, m_pNormalButton, code, wParam)) {
    ChooseVoiceAndShow(*this, VOICE_NORMAL_MAN, VOICE_NORMAL_WOMAN);
  } else if (code == GUIN_DIALOGRESULT && sender == m_lpEmoteUI) {
    ChooseEmote(*this, wParam, lParam);
  } else if (code == GUIN_MOUSEENTER && sender == m_lpSayButton) {
    m_lpSayButton->SetCaptionColor(kSayHoverColour);
  } else if (code == GUIN_MOUSELEAVE) {
    // Any control the mouse leaves puts the quick-phrase caption back.
    if (m_lpSayButton != nullptr) m_lpSayButton->SetCaptionColor(kSayColour);
    // The colour is reset for any sender, but only the say button's own leave is reported as
    // handled.
    return sender == m_lpSayButton;
  } else {
    return false;
  }
  return true;
}

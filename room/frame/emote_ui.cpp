// EmoteUI and EmoteItem: the pages of quick phrases, their hover and the choice.
#include "room/frame/emote_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gbk.h"
#include "ui/button.h"

namespace {

constexpr int kLineHeight = 14;
constexpr int kLineStep = 20;
constexpr int kLineInset = 4;
constexpr ARGB kLineTextColour = 0xFF000000u;
// The hover background leaves this much of the line's width uncovered.
constexpr int kHoverWidthCut = 8;
constexpr char kEllipsis[] = "...";

// Guards the set index before it is used on phrases_ and counts_.
bool IsVoiceSet(std::int32_t set) { return set >= 0 && set < static_cast<std::int32_t>(kVoiceSets); }

}  // namespace

// Copies whole GBK characters and ends with dots when the next one does not fit. With max 6,
// "abcdefgh" becomes "abcde...", while three double-byte characters fill the six bytes and pass
// uncut. The dots come on top of max, so out needs max + 4 bytes with the terminator. Null text
// gives an empty string.
void EllipsizeText(char* out, const char* text, std::uint32_t max) {
  char* o = out;
  std::uint32_t count = 0;
  const char* p = text != nullptr ? text : "";
  while (*p != '\0') {
    const bool wide = platform::gbk::IsLeadByte(static_cast<unsigned char>(*p));
    // A lead byte at the end has no character to complete.
    if (wide && p[1] == '\0') break;
    const std::uint32_t size = wide ? 2 : 1;
    const bool fits = wide ? count + 2 <= max : count + 1 < max;
    if (!fits) {
      std::memcpy(o, kEllipsis, sizeof kEllipsis - 1);
      o += sizeof kEllipsis - 1;
      break;
    }
    std::memcpy(o, p, size);
    o += size;
    p += size;
    count += size;
  }
  *o = '\0';
}

// ---- EmoteItem ----

bool EmoteItem::OnCreate(int width, int height) {
  GUI* back = new GUI;
  // The member is set only after both steps succeed, so it never points to the control deleted
  // here.
  if (!back->CreateFromAnimation("文本背景", "frame.emotemoveback", 0, 0, this, 0) || !AddChild(back, 0, 0)) {
    delete back;
    return false;
  }
  hoverBack_ = back;
  back->Show(false);
  // Neither the background nor the label takes input: EmoteUI::LineOf knows the items as senders,
  // not their children.
  back->EnableInput(false);
  back->SetFixedSize(true);

  auto* label = new uiTextCtrl;
  if (!label->Create("文本层", width, height, this, 0) || !AddChild(label, 0, 0)) {
    delete label;
    return false;
  }
  label_ = label;
  label->SetText("");
  label->EnableInput(false);
  return true;
}

void EmoteItem::SetPhrase(const VoicePhrase* phrase) {
  phrase_ = phrase;
  if (label_ == nullptr) return;
  // Room for the longest line, the three dots and the terminator, which sizeof kEllipsis includes.
  char text[kEmoteLineBytes + sizeof kEllipsis] = {};
  EllipsizeText(text, phrase != nullptr ? phrase->say : "", kEmoteLineBytes);
  label_->SetText(text);
}

void EmoteItem::SetHighlight(bool on) {
  highlighted_ = on ? 1 : 0;
  if (hoverBack_ == nullptr) return;
  // The size is taken from the item each time the highlight goes on, so it follows a changed
  // width: 200 gives 192.
  if (on) hoverBack_->SetSize(GetWidth() - kHoverWidthCut, GetHeight());
  hoverBack_->Show(on);
}

int EmoteItem::GetTextLength() const {
  return label_ != nullptr ? static_cast<int>(std::strlen(label_->GetText())) : 0;
}

void EmoteItem::SetTextColor(ARGB colour) {
  if (label_ != nullptr) label_->SetColor(colour);
}

// ---- EmoteUI ----

bool EmoteUI::OnCreate(int width, int height) {
  // Lines start at 4, 24, 44 and so on; with a height of 14 that leaves 6 free between them. They
  // stay hidden until Refresh gives them phrases.
  for (int i = 0; i < kLinesPerPage; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "俏皮话%d", i);
    auto* item = new EmoteItem;
    if (!item->Create(name, width, kLineHeight, this, 0) || !AddChild(item, kLineInset, kLineInset + kLineStep * i)) {
      delete item;
      return false;
    }
    items_[i] = item;
    item->Show(false);
    item->SetTextColor(kLineTextColour);
  }
  const char* const skins[] = {"frame.emoteupbutton", "frame.emotedownbutton"};
  uiButton** const slots[] = {&pageUp_, &pageDown_};
  for (int i = 0; i < 2; ++i) {
    auto* button = new uiButton;
    if (!button->Create("普通话按钮", skins[i], this) || !AddChild(button, 0, 0)) {
      delete button;
      return false;
    }
    *slots[i] = button;
  }
  return true;
}

void EmoteUI::OnSize(int width, int height) {
  uiStyleCtrl::OnSize(width, height);
  // Both buttons hang from the bottom edge: in a panel 200 high, a button of 16 sits at 182. The
  // null tests allow for a size that arrives before the buttons exist.
  if (pageUp_ != nullptr) pageUp_->MoveTo(10, height - 2 - pageUp_->GetHeight());
  if (pageDown_ != nullptr) pageDown_->MoveTo(width - 10 - pageDown_->GetWidth(), height - 2 - pageDown_->GetHeight());
}

// Counts are written from outside through the pointer that PhraseCount returns, so they are
// limited to the table's size before paging uses them.
std::int32_t EmoteUI::RowCount() const {
  return std::clamp<std::int32_t>(counts_[voiceSet_], 0, static_cast<std::int32_t>(kVoicePhrases));
}

// Changes the set and page only. The lines on screen stay as they are until Refresh is called.
void EmoteUI::SetVoiceSet(std::int32_t set) {
  if (!IsVoiceSet(set)) return;
  voiceSet_ = set;
  // A page past the new set's rows would keep showing the old set's lines.
  const std::int32_t rows = RowCount();
  // Subtracting one keeps a full last page from adding an empty one: if a page had 5 lines, 10
  // rows would end on page 1 and 11 on page 2.
  const std::int32_t lastPage = rows > 0 ? (rows - 1) / kLinesPerPage : 0;
  page_ = std::clamp(page_, 0, lastPage);
}

void EmoteUI::Refresh() {
  const std::int32_t rows = RowCount();
  if (page_ < 0 || page_ > rows / kLinesPerPage) return;
  // All lines are hidden first, so a short last page shows nothing left over from the page before.
  for (EmoteItem* item : items_) {
    if (item != nullptr) item->Show(false);
  }
  for (int i = 0; i < kLinesPerPage; ++i) {
    const std::int32_t index = page_ * kLinesPerPage + i;
    if (index >= rows) break;
    if (items_[i] == nullptr) continue;
    // The item keeps a pointer into the table, but its shortened text is made now. Changes made
    // later through PhraseTable show after another Refresh.
    items_[i]->SetPhrase(&phrases_[voiceSet_][index]);
    items_[i]->Show(true);
  }
  // PageUp and PageDown move page_ without a limit of their own, so these button states are what
  // hold clicks within the pages. With 5 lines and 10 rows, page 1 disables the down button
  // because 10 is not above 10.
  if (pageUp_ != nullptr) pageUp_->Enable(page_ > 0);
  if (pageDown_ != nullptr) pageDown_->Enable(rows > (page_ + 1) * kLinesPerPage);
}

void EmoteUI::PageUp() {
  --page_;
  Refresh();
}

void EmoteUI::PageDown() {
  ++page_;
  Refresh();
}

void EmoteUI::ResetHover() {
  hovered_ = nullptr;
  // Clears every line, not just the hovered one, so the panel starts without a highlight whatever
  // was lit before.
  for (EmoteItem* item : items_) {
    if (item != nullptr) item->SetHighlight(false);
  }
}

void EmoteUI::OnVoiceSetsLoaded() {}

// Gives the caller the table itself to fill. The row count is separate and has to be set through
// PhraseCount, or the new phrases stay out of reach.
VoicePhrase* EmoteUI::PhraseTable(std::int32_t set) { return IsVoiceSet(set) ? phrases_[set] : nullptr; }

std::int32_t* EmoteUI::PhraseCount(std::int32_t set) { return IsVoiceSet(set) ? &counts_[set] : nullptr; }

void EmoteUI::GetPhrase(VoicePhrase* out, std::int32_t set, std::uint8_t index) const {
  if (out == nullptr) return;
  // Both limits are needed: the count may exceed the table, and a negative count refuses every
  // index. A refused request still overwrites out, with an empty phrase.
  if (!IsVoiceSet(set) || index >= kVoicePhrases || index >= counts_[set]) {
    *out = VoicePhrase{};
    return;
  }
  *out = phrases_[set][index];
}

// The result points into the table, so it changes when the table is refilled. Null stands for both
// a bad index and a phrase without an animation.
const char* EmoteUI::GetPhraseAnimation(std::int32_t set, std::uint8_t index) const {
  if (!IsVoiceSet(set) || index >= kVoicePhrases || index >= counts_[set]) return nullptr;
  const char* movie = phrases_[set][index].aniRes;
  return movie[0] != '\0' ? movie : nullptr;
}

EmoteItem* EmoteUI::GetItem(int line) const { return line >= 0 && line < kLinesPerPage ? items_[line] : nullptr; }

int EmoteUI::LineOf(const GUI* sender) const {
  for (int i = 0; i < kLinesPerPage; ++i) {
    if (items_[i] != nullptr && items_[i] == sender) return i;
  }
  return -1;
}

void EmoteUI::Hover(EmoteItem* item) {
  // A line without text is passed over, and the highlight stays on the line that had it.
  if (item->GetTextLength() <= 0) return;
  if (hovered_ != nullptr && hovered_ != item) hovered_->SetHighlight(false);
  item->SetHighlight(true);
  hovered_ = item;
}

// Handles page clicks, hovering and the choice of a line. A choice is made as the left button goes
// down, not on the click.
std::uint32_t EmoteUI::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM) {
  if (sender == nullptr) return 0;
  if (code == GUIN_CLICK) {
    if (sender == pageUp_) PageUp();
    if (sender == pageDown_) PageDown();
    return 0;
  }
  const int line = LineOf(sender);
  if (line < 0) return 0;
  if (code == GUIN_MOUSEENTER) {
    Hover(items_[line]);
  } else if (code == GUIN_LBUTTON && wParam == MSTATE_DOWN) {
    const auto index = static_cast<std::uint8_t>(page_ * kLinesPerPage + line);
    // The owner may delete the panel while it handles the choice: nothing of it is touched after.
    Notify(GUIN_DIALOGRESULT, static_cast<platform::WPARAM>(voiceSet_), index);
  }
  return 0;
}

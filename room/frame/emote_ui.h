// The emote and quick-phrase panel: nine phrases of the current voice set a page, with page
// buttons, the phrase under the mouse highlighted; a press on a phrase tells the owner (the
// room frame) which phrase of which set was chosen, with GUIN_DIALOGRESULT (wParam the voice
// set, lParam the phrase's index). Each line is an EmoteItem.
#pragma once
#include <cstdint>

#include "engine/surface.h"
#include "room/frame/frame_types.h"
#include "ui/style_ctrl.h"
#include "ui/text_ctrl.h"

class uiButton;

// Copies text into out, keeping whole characters while they fit in max bytes (a single-byte
// character only while fewer than max - 1 bytes are taken); a cut text ends with "...". out
// receives at most max + 3 bytes and a terminating zero. A lead byte without its trail ends
// the text.
void EllipsizeText(char* out, const char* text, std::uint32_t max);

// The longest say text a line shows before its ellipsis.
inline constexpr std::uint32_t kEmoteLineBytes = 26;

class EmoteItem : public uiTextCtrl {
 public:
  EmoteItem() = default;

  // Remembers the row (null: none) and shows its say text cut to kEmoteLineBytes.
  void SetPhrase(const VoicePhrase* phrase);
  const VoicePhrase* GetPhrase() const { return phrase_; }
  // On: the hover background, as wide as the line less 8, is shown; off: hidden.
  void SetHighlight(bool on);
  bool IsHighlighted() const { return highlighted_ != 0; }
  // The length of the shown text.
  int GetTextLength() const;
  void SetTextColor(ARGB colour);
  // The label that shows the phrase; null until slot 4 made it.
  uiTextCtrl* GetLabel() const { return label_; }

  // ---- slots (slot 0 stays uiTextCtrl's; 14 and 15 notify the panel as the base does) ----
  // slot 4: the hidden hover background and the label over it.
  bool OnCreate(int width, int height) override;

 private:
  GUI* hoverBack_ = nullptr;
  uiTextCtrl* label_ = nullptr;
  const VoicePhrase* phrase_ = nullptr;
  std::uint32_t highlighted_ = 0;
};

class EmoteUI : public uiStyleCtrl {
 public:
  static constexpr int kLinesPerPage = 9;

  EmoteUI() = default;

  // Sets 0 to 3 become current; other values are ignored. The page is kept, or brought back
  // to the set's last page when the new set has fewer.
  void SetVoiceSet(std::int32_t set);
  std::int32_t GetVoiceSet() const { return voiceSet_; }
  std::int32_t GetPage() const { return page_; }
  // Shows the current page: its lines and the page buttons' states.
  void Refresh();
  void PageUp();
  void PageDown();
  // Forgets the hovered line; no line stays highlighted.
  void ResetHover();
  // The frame calls it once the tables are filled.
  void OnVoiceSetsLoaded();

  // The set's table of kVoicePhrases rows and its row count, which the frame fills from
  // "Emote.xml"; null for a set outside 0 to 3.
  VoicePhrase* PhraseTable(std::int32_t set);
  std::int32_t* PhraseCount(std::int32_t set);
  // A copy of the row; all zero for a set outside 0 to 3, an index of kVoicePhrases or more,
  // or a row past the set's count.
  void GetPhrase(VoicePhrase* out, std::int32_t set, std::uint8_t index) const;
  // The row's movie, or null for a bad set or index or an empty one.
  const char* GetPhraseAnimation(std::int32_t set, std::uint8_t index) const;

  // Null until slot 4 made them.
  EmoteItem* GetItem(int line) const;
  uiButton* GetPageUpButton() const { return pageUp_; }
  uiButton* GetPageDownButton() const { return pageDown_; }
  EmoteItem* GetHoveredItem() const { return hovered_; }

  // ---- slots (slot 0 stays uiStyleCtrl's) ----
  // slot 4: the nine lines and the two page buttons.
  bool OnCreate(int width, int height) override;
  // slot 11: the page buttons in the bottom corners.
  void OnSize(int width, int height) override;
  // slot 35: page clicks, the hover of lines with text, the choice. 0.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam,
                         platform::LPARAM lParam) override;

 private:
  // The current set's row count, within the table.
  std::int32_t RowCount() const;
  int LineOf(const GUI* sender) const;
  void Hover(EmoteItem* item);

  EmoteItem* hovered_ = nullptr;
  VoicePhrase phrases_[kVoiceSets][kVoicePhrases] = {};
  std::int32_t counts_[kVoiceSets] = {};
  std::int32_t page_ = 0;
  uiButton* pageUp_ = nullptr;
  uiButton* pageDown_ = nullptr;
  std::int32_t voiceSet_ = 0;
  EmoteItem* items_[kLinesPerPage] = {};
};

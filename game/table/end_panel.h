// The panel shown at the end of a hand: the winner on a capped row, then up to four players'
// names and scores, filled from the top, and an OK button that hides it.
#pragma once
#include <cstdint>

#include "engine/handle_pool.h"
#include "engine/surface.h"
#include "ui/gui/gui.h"

class uiButton;
class uiTextCtrl;

// A centred label between two caps cut from "endimage"; the caps stay hidden until a text is
// set with them, and the row then widens to hold them.
class EndPanelRow : public GUI {
 public:
  EndPanelRow() = default;
  // slot 1
  ~EndPanelRow() override = default;

  // slot 4: the label "文本层" and the two caps "文本左" for a row of width x height.
  bool OnCreate(int width, int height) override;
  // slot 11: caps at the row's ends, the label centred.
  void OnSize(int width, int height) override;

  // Sets the label; with showCaps shows the caps and makes the row label + caps + margin wide.
  void SetText(const char* text, int margin, bool showCaps);
  // Centres the label on the row again (after its text or font changed from outside).
  void CentreLabel();

  uiTextCtrl* GetLabel() const { return label_; }
  GUI* GetLeftCap() const { return leftCap_; }
  GUI* GetRightCap() const { return rightCap_; }

 private:
  uiTextCtrl* label_ = nullptr;
  GUI* leftCap_ = nullptr;
  GUI* rightCap_ = nullptr;
};

class EndPanel : public GUI {
 public:
  static constexpr int kSeats = 4;
  static constexpr int kNameSize = 32;

  EndPanel() = default;
  // slot 1: also frees the rows' font.
  ~EndPanel() override;

  // slot 4: the OK button "确定按钮", the winner row and four name and score rows.
  bool OnCreate(int width, int height) override;
  // slot 11: name row k at (10, 95 + 22k), score row k at (160, 95 + 22k).
  void OnSize(int width, int height) override;
  // slot 17: clicks on the panel itself are reported to nobody.
  void OnLButton(int x, int y, MouseState state) override;
  // slot 35: the left button released over the OK button hides the panel.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // Shows the panel centred on its parent with the winner and, from the top row down, the
  // seats that have a name; a score of 0 leaves its cell empty. Null texts count as empty.
  void Fill(const char* winner, const char names[kSeats][kNameSize], const std::int32_t scores[kSeats]);

  EndPanelRow* GetWinnerRow() const { return winnerRow_; }
  EndPanelRow* GetNameRow(int k) const { return nameRows_[k]; }
  EndPanelRow* GetScoreRow(int k) const { return scoreRows_[k]; }
  uiButton* GetOkButton() const { return okButton_; }

 private:
  bool CreateOkButton(int width, int height);
  EndPanelRow* CreateRow(const char* name, int x, int y, ARGB colour);

  EndPanelRow* nameRows_[kSeats] = {};
  EndPanelRow* scoreRows_[kSeats] = {};
  EndPanelRow* winnerRow_ = nullptr;
  uiButton* okButton_ = nullptr;
  HXFONT font_ = 0;
  bool built_ = false;
};

// A column header of the list control: a button drawn as a three-part skin per state (nine
// frames: normal, hover, pressed) with its name centred as the caption. It sends no
// GUIN_CLICK; the list reads its GUIN_LBUTTON clicks.
#pragma once
#include <cstdint>

#include "ui/button.h"

class uiTextCtrl;

class uiListHeadItem : public uiButton {
 public:
  uiListHeadItem() = default;

  // 0 normal, 1 hover, 2 pressed.
  std::uint8_t GetState() const { return state_; }
  // Null before the header joins a parent.
  uiTextCtrl* GetCaption() const;

  // ---- slots (slot 0 stays uiButton's) ----
  // slot 4: the caption, black, its text the header's name, centred.
  bool OnCreate(int width, int height) override;
  // slot 7: frames state * 3 to state * 3 + 2 as a horizontal bar; nothing below 9 frames.
  bool OnDraw(int x, int y, int width, int height) override;
  // slot 11: the caption takes the header's size and keeps its place.
  void OnSize(int width, int height) override;
  // slot 40: a header sends no GUIN_CLICK.
  void OnClick() override;
  // slot 41: 0 to 2 are kept, anything else (disabled) shows as normal.
  void SetState(std::uint8_t state, bool silent) override;

 private:
  std::uint8_t state_ = 0;
  uiTextCtrl* caption_ = nullptr;
};

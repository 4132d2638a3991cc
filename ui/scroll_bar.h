// A horizontal or vertical scroll bar built from one skin animation: a back button, a
// draggable thumb, a forward button and an optional track background, all children of the
// bar. It keeps a position in [0, range], moves it by a step (buttons, auto-repeating while
// held), a page (clicks on the track) or by the thumb, and tells its owner of every change
// made by the user with GUIN_VSCROLL or GUIN_HSCROLL (wParam the position). The owner's own
// SetPos and SetRange never notify.
//
// The skin animation has at least 12 frames: 0-3 the back button's four states, 4-7 the
// thumb's, 8-11 the forward button's; a 13th frame, when present, is the track background.
#pragma once
#include <cstdint>
#include <string>

#include "ui/gui/gui.h"

class uiButton;

struct uiScrollBarSkin {
  std::uint32_t vertical;  // nonzero: a vertical bar
  const char* animation;   // the animation resource name
};

class uiScrollBar : public GUI {
 public:
  uiScrollBar() = default;

  // {"uiScrollBar", size, GUI's record}
  static const ClassInfo kClassInfo;

  // The bar is as thick as the skin animation (its width for a vertical bar, else its
  // height) and at least as long. Fails when the animation is missing. The skin is copied,
  // so the record need not outlive the call; the parts are built when a parent adds the bar.
  bool Create(const char* name, const uiScrollBarSkin* skin, int length, GUI* owner);

  int GetPos() const { return position_; }
  int GetRange() const { return range_; }
  int GetPage() const { return page_; }
  int GetStep() const { return step_; }
  bool IsVertical() const { return vertical_ != 0; }
  // Clamped into [0, range] (0 while range < 1) and laid out; no notification. 1.
  int SetPos(int position);
  // A range of 1 or more clamps page and step into [1, range]; below 1 all three become 0,
  // which disables the buttons and hides the thumb. The position is clamped; no
  // notification. 1.
  int SetRange(int range, int page, int step);
  // GUIN_VSCROLL for a vertical bar, else GUIN_HSCROLL, wParam the position.
  void NotifyPos();

  // ---- slots ----
  // slot 0
  const ClassInfo* GetClassInfo() const override;
  // slot 3: builds the parts, without the base (slot 4 does not run). A bar that already
  // has an image of its own is left a plain image without parts.
  bool OnInitialize(int width, int height, const GUICreateParams* params) override;
  // slot 9: the bar keeps the thickness of its buttons.
  bool OnSizing(int* width, int* height) override;
  // slot 11: lays out the parts.
  void OnSize(int width, int height) override;
  // slot 17: a press on the track pages towards it; the base is not called.
  void OnLButton(int x, int y, MouseState state) override;
  // slot 31: keeps the dragged thumb in its track and follows it with the position.
  std::uint32_t OnChildDragging(GUI* child, platform::POINT* position) override;
  // slot 35: button clicks step; the thumb's presses record where the drag started.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam,
                         platform::LPARAM lParam) override;

 private:
  bool BuildParts();
  bool AddButton(uiButton** slot, const char* name, int firstFrame);
  bool AddBackground();
  void DropParts();
  bool HasParts() const { return last_ != nullptr; }
  void Layout();
  // The length of the track the thumb runs in, along the bar.
  int TrackLength() const;
  void EnableParts(bool on);
  void MoveBy(std::int64_t delta);

  std::int32_t position_ = 0;
  std::int32_t step_ = 1;
  std::int32_t page_ = 10;
  std::int32_t range_ = 100;
  std::uint32_t vertical_ = 1;
  GUI* back_ = nullptr;
  uiButton* last_ = nullptr;
  uiButton* move_ = nullptr;
  uiButton* next_ = nullptr;
  // The thumb's absolute position at its last left-button event: a drag keeps the
  // cross-axis coordinate there.
  std::int32_t thumbX_ = 0;
  std::int32_t thumbY_ = 0;
  // The skin given to Create.
  std::uint32_t skinVertical_ = 1;
  std::string animation_;
};

// A skinned background: the frames of its image are the parts of the skin, laid out by their
// number. 9: a frame around a centre; 8: a frame without centre; 4: four corners; 3: a
// horizontal bar; 2: two ends. Any other number draws the current frame as a plain control.
#pragma once
#include "ui/gui.h"

class uiStyleCtrl : public GUI {
 public:
  uiStyleCtrl() = default;

  // {"uiStyleCtrl", size, GUI's record}
  static const ClassInfo kClassInfo;

  // ---- slots ----
  // slot 0
  const ClassInfo* GetClassInfo() const override;
  // slot 7: the parts in index order; edges and centre tile their frames over their area.
  bool OnDraw(int x, int y, int width, int height) override;
};

// A skinned background: the frames of its image are the parts of the skin, laid out by their
// number. 9: a frame around a centre; 8: a frame without centre; 4: four corners; 3: a
// horizontal bar; 2: two ends. Any other number draws the current frame as a plain control.
#pragma once
#include <cstdint>

#include "ui/gui/gui.h"

struct AnimFrameItem;

// Draws count frames as the parts of a skin over the rectangle, in index order, edges and
// centre tiled; parts without area are left out. False (nothing drawn) for a count without
// a layout. The column header item shares the three-part bar.
bool DrawSkinParts(Painter* painter, int x, int y, int width, int height, const AnimFrameItem* const* parts,
                   std::uint32_t count);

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

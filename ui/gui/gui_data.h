// The private data of a control. Only the GUI operations touch it.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/window/window_geometry.h"
#include "ui/gui/gui.h"

// First flags byte.
inline constexpr std::uint8_t GUIF_CREATED = 0x01;
inline constexpr std::uint8_t GUIF_INITIALIZED = 0x02;
inline constexpr std::uint8_t GUIF_VISIBLE = 0x04;
inline constexpr std::uint8_t GUIF_ACTIVE = 0x08;
inline constexpr std::uint8_t GUIF_INPUT = 0x10;
inline constexpr std::uint8_t GUIF_DIRTY = 0x40;
inline constexpr std::uint8_t GUIF_FIXEDSIZE = 0x80;
inline constexpr std::uint8_t kInitialGUIFlags = GUIF_VISIBLE | GUIF_ACTIVE | GUIF_INPUT;

// Second flags byte. Custom hit testing (0x20 above) and activatable controls (0x01 here)
// are bits no control of the program sets.
inline constexpr std::uint8_t GUIF2_DRAGGABLE = 0x02;
inline constexpr std::uint8_t GUIF2_DRAGMOVED = 0x04;

inline constexpr std::size_t kGUINameSize = 260;

struct GUIPathStep {
  std::int32_t dx;
  std::int32_t dy;
};

// The fields every frame's update and draw passes read come first, so that a control costs
// its passes few cache lines: the passes walk hundreds of controls once a frame, by which time
// other work has usually evicted them.
struct GUIData {
  std::uint8_t flags = kInitialGUIFlags;
  std::uint8_t flags2 = 0;
  std::int32_t orderChanges = 0;
  int walking = 0;  // passes over the children running on this control
  AnimPlayer* player = nullptr;
  std::int32_t absX = 0, absY = 0;
  std::int32_t width = 0, height = 0;
  platform::RECT drawn = {0, 0, 0, 0};
  // Copy of children walked by the passes; a removed child's entry is cleared at once.
  std::deque<GUI*> drawOrder;
  std::deque<GUIPathStep> path;
  std::deque<GUI*> children;  // insertion order; hit testing searches it backwards
  GUIRootLink* root = nullptr;
  GUI* parent = nullptr;
  std::int32_t x = 0, y = 0;
  std::int32_t grabX = 0, grabY = 0;
  GUI* owner = nullptr;
  std::deque<GUI*> deferred;
  GUICreateParams params = {0, GUIIMG_NONE};

  // Back references, so that a destroyed control leaves no pointer behind.
  std::vector<GUI*> owned;   // controls whose owner this is
  GUI* pendingIn = nullptr;  // the control whose deferred deletions hold this one
  char name[kGUINameSize] = {};
};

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

struct GUIData {
  std::deque<GUI*> children;  // insertion order; hit testing searches it backwards
  GUIRootLink* root = nullptr;
  std::uint8_t flags = kInitialGUIFlags;
  std::uint8_t flags2 = 0;
  std::int32_t x = 0, y = 0;
  std::int32_t absX = 0, absY = 0;
  std::int32_t grabX = 0, grabY = 0;
  std::int32_t width = 0, height = 0;
  platform::RECT drawn = {0, 0, 0, 0};
  char name[kGUINameSize] = {};
  GUICreateParams params = {0, GUIIMG_NONE};
  std::int32_t orderChanges = 0;
  std::deque<GUI*> deferred;
  // Copy of children walked by the passes; a removed child's entry is cleared at once.
  std::deque<GUI*> drawOrder;
  GUI* parent = nullptr;
  GUI* owner = nullptr;
  std::deque<GUIPathStep> path;
  AnimPlayer* player = nullptr;

  // Back references, so that a destroyed control leaves no pointer behind.
  std::vector<GUI*> owned;   // controls whose owner this is
  GUI* pendingIn = nullptr;  // the control whose deferred deletions hold this one
  int walking = 0;           // passes over the children running on this control
};

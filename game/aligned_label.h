// A box that keeps a one-line text label at one of nine places inside it (or at a fixed
// offset); a label larger than the box sticks out of it.
#pragma once
#include <cstdint>

#include "engine/surface.h"
#include "ui/gui/gui.h"

class uiTextCtrl;

class AlignedLabel : public GUI {
 public:
  AlignedLabel() = default;
  // slot 1
  ~AlignedLabel() override = default;

  // slot 4: the label "文本层", white, without input, centred.
  bool OnCreate(int width, int height) override;
  // slot 11: lays the label out again.
  void OnSize(int width, int height) override;

  // Each changes the label, then lays it out.
  void SetText(const char* text);
  void SetColor(ARGB colour);
  // Places the label by the alignment: 1 to 9 are the top, middle and bottom rows, left to
  // right; any other value puts it at the offset.
  void Layout();
  // The label's place in the box and the offset for a value outside 1 to 9; lays out.
  void SetAlignment(std::uint32_t alignment, std::int32_t offsetX, std::int32_t offsetY);

  uiTextCtrl* GetLabel() const { return label_; }
  std::uint32_t GetAlignment() const { return alignment_; }

 private:
  uiTextCtrl* label_ = nullptr;
  std::uint32_t alignment_ = 1;
  std::int32_t offsetX_ = 0;
  std::int32_t offsetY_ = 0;
};

// A one-colour text label in one font that can take the size of its text.
#pragma once
#include <cstdint>
#include <string>

#include "engine/handle_pool.h"
#include "engine/surface.h"
#include "ui/gui/gui.h"

class uiTextCtrl : public GUI {
 public:
  uiTextCtrl() = default;

  // {"uiTextCtrl", size, GUI's record}
  static const ClassInfo kClassInfo;

  // Null means empty; re-measures. Answers the text's length.
  std::uint32_t SetText(const char* text);
  const char* GetText() const { return text_.c_str(); }
  // Answers the colour; the control is redrawn.
  ARGB SetColor(ARGB colour);
  ARGB GetColor() const { return colour_; }
  // 0: the window's default font. Answers the previous font; re-measures.
  HXFONT SetFont(HXFONT font);
  HXFONT GetFont() const { return font_; }
  // With auto-size on, every measurement of a non-empty text resizes the control to it.
  void SetAutoSize(bool on);
  bool IsAutoSize() const { return autoSize_; }
  // The extent of the text at the last measurement of a non-empty text.
  int GetMeasuredWidth() const { return measuredWidth_; }
  int GetMeasuredHeight() const { return measuredHeight_; }

  // ---- slots ----
  // slot 0
  const ClassInfo* GetClassInfo() const override;
  // slot 7: the text at the top-left corner, cut to the visible part; no image.
  bool OnDraw(int x, int y, int width, int height) override;

 private:
  void Measure();

  int measuredWidth_ = 0;
  int measuredHeight_ = 0;
  bool autoSize_ = true;
  ARGB colour_ = 0xFFFFFFFFu;
  HXFONT font_ = 0;
  std::string text_;
};

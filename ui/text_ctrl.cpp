// uiTextCtrl: measuring the text in the control's font and drawing it.
#include "ui/text_ctrl.h"

#include "engine/painter.h"
#include "engine/xfont_handle.h"

const ClassInfo uiTextCtrl::kClassInfo = {"uiTextCtrl", sizeof(uiTextCtrl), &GUI::kClassInfo};

const ClassInfo* uiTextCtrl::GetClassInfo() const { return &kClassInfo; }

std::uint32_t uiTextCtrl::SetText(const char* text) {
  // A std::string cannot be assigned from a null pointer, so null is replaced first.
  text_ = text != nullptr ? text : "";
  Measure();
  return static_cast<std::uint32_t>(text_.size());
}

// Colour has no effect on the extent, so nothing is measured again.
ARGB uiTextCtrl::SetColor(ARGB colour) {
  colour_ = colour;
  platform::RECT drawn;
  Invalidate(&drawn, nullptr, true);
  return colour_;
}

HXFONT uiTextCtrl::SetFont(HXFONT font) {
  HXFONT previous = font_;
  font_ = font;
  Measure();
  return previous;
}

void uiTextCtrl::SetAutoSize(bool on) {
  autoSize_ = on;
  Measure();
}

// An empty text keeps the last measured size and the control's size.
void uiTextCtrl::Measure() {
  platform::RECT drawn;
  if (!text_.empty()) {
    Painter* painter = GetPainter();
    // The default is stored in font_, so GetFont answers it afterwards; without a painter font_
    // stays 0 and the next measurement tries again.
    if (font_ == 0 && painter != nullptr) font_ = painter->GetDefaultFont();
    const SIZE extent = MeasureXFontText(font_, text_.c_str());
    measuredWidth_ = extent.cx;
    measuredHeight_ = extent.cy;
    // Comes before SetSize, while the control still has its old size; the call at the end covers
    // the new one.
    Invalidate(&drawn, nullptr, false);
    if (autoSize_) SetSize(measuredWidth_, measuredHeight_);
  }
  Invalidate(&drawn, nullptr, false);
}

bool uiTextCtrl::OnDraw(int x, int y, int width, int height) {
  if (text_.empty()) return true;
  const platform::RECT area = {x, y, x + width, y + height};
  platform::RECT clipped;
  if (!ClipDrawRect(&area, &clipped, false)) return true;
  Painter* painter = GetPainter();
  if (painter == nullptr) return true;
  const HXFONT previous = painter->SetFont(font_);
  // Starts at x, y rather than the clipped corner: with x = -10 and the visible part from 0, the
  // text is cut, not shifted.
  painter->DrawText(&clipped, x, y, 0, 0, colour_, text_.c_str());
  painter->SetFont(previous);
  return true;
}

// The engine's single-line text input: up to 1023 bytes of GBK text drawn with a blinking
// caret, edited by characters (a double-byte character counts as one), fed by typed and
// input-method characters, with the input method's composition window kept at the caret. It
// tells its owner of keyboard focus, Enter, Tab and Escape (GUIN_EDIT*).
//
// The control takes the keyboard focus when it is clicked into (it gets ROLE_FOCUS) and gives
// it up with the focus; the caret shows only while it holds the keyboard focus.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/handle_pool.h"
#include "engine/surface.h"
#include "ui/gui/gui.h"

// The code of the character at p: (lead << 8) | trail and *doubleByte 1 for a lead byte,
// else the byte and *doubleByte 0; 0 for a null or empty text.
std::uint16_t GetCharCode(const char* p, int* doubleByte);

class uiEditCtrl : public GUI {
 public:
  // The text buffer, terminator included.
  static constexpr std::size_t kTextSize = 1024;
  // Caret blink phase, on and off alike.
  static constexpr std::uint32_t kBlinkMs = 500;

  // With a mask character (printable ASCII; anything else masks with '*') the control shows
  // it in place of every character and accepts printable ASCII only.
  explicit uiEditCtrl(std::uint8_t maskChar = 0);

  // {"uiEditCtrl", size, GUI's record}
  static const ClassInfo kClassInfo;

  const char* GetText() const { return text_; }
  // What is drawn: the text, or as many mask characters.
  const char* GetDisplay() const { return display_; }
  // Empties the text and puts caret and text back at the left edge. 1.
  int Clear();
  ARGB SetTextColor(ARGB colour);
  ARGB SetCaretColor(ARGB colour);
  // Inserts at the caret what the filter keeps (no control characters; with a mask,
  // printable ASCII only) and moves the caret behind it. An insertion that would make the
  // text longer than 1023 bytes is refused whole. Answers the characters inserted.
  int Insert(const char* text);
  // The character before the caret (backward, as Backspace) or after it (as Delete).
  void Delete(bool backward);
  // By n characters, scrolling the text to keep the caret inside the control; a negative n
  // goes all the way. Answer the characters passed over.
  int MoveCaretLeft(int n);
  int MoveCaretRight(int n);

  // The caret's byte offset in the text and its position relative to the control.
  std::size_t GetCaretIndex() const { return caret_; }
  int GetCaretX() const { return caretX_; }
  int GetCaretY() const { return caretY_; }
  // Where the text starts relative to the control; negative while scrolled left.
  int GetTextX() const { return textX_; }
  int GetCaretHeight() const { return caretHeight_; }
  bool IsCaretOn() const { return caretOn_ != 0; }
  // 0 until the first insertion takes the painter's default font.
  HXFONT GetFont() const { return font_; }

  // ---- slots ----
  // slot 0
  const ClassInfo* GetClassInfo() const override;
  // slot 1
  ~uiEditCtrl() override = default;
  // slot 7: the text, and the caret while the control holds the keyboard focus.
  bool OnDraw(int x, int y, int width, int height) override;
  // slot 26: ROLE_FOCUS brings and takes ROLE_KEYFOCUS; ROLE_KEYFOCUS is told to the owner.
  void OnRoleChanged(GUIRole role, bool gained) override;
  // slot 28: caret keys and Delete, on key-down.
  void OnKey(platform::UINT key, platform::LPARAM lParam, bool down) override;
  // slot 29: Enter, Tab and Escape notify, Backspace deletes, others are inserted.
  void OnChar(platform::UINT character, platform::LPARAM lParam) override;
  // slot 37: WM_IME_CHAR as a typed character; WM_IME_COMPOSITION places the composition
  // window at the caret. 0.
  platform::LRESULT OnImeMessage(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;

  // slot 40: whether a typed character may go in; accepts everything.
  virtual bool OnCharFilter(std::uint32_t code, bool doubleByte);
  // slot 41: after a typed character went in.
  virtual void OnTextChanged();

 private:
  void TakeDefaultFont();
  // Copies into out what an insertion keeps of text; false when that exceeds limit bytes.
  bool FilterInsertion(const char* text, char* out, std::size_t limit, std::size_t* length) const;
  void UpdateDisplay();
  // The width of display bytes [from, to) in the control's font.
  int MeasureSpan(std::size_t from, std::size_t to) const;
  std::size_t Length() const;
  int RightEdge() const;
  bool HoldsKeyFocus() const;
  void Redraw();

  char text_[kTextSize] = {};
  char display_[kTextSize] = {};
  int textX_ = 0;
  int textY_ = 0;
  int caretX_ = 0;
  int caretY_ = 0;
  std::size_t caret_ = 0;  // byte offset in text_: the caret stands before this character
  int caretHeight_ = 11;
  std::uint8_t maskChar_ = 0;
  std::uint32_t maxLength_ = kTextSize;
  ARGB textColor_ = 0xFFFFFFFF;
  HXFONT font_ = 0;
  std::uint32_t caretOn_ = 0;
  ARGB caretColor_ = 0xFFFFFFFF;
  std::uint32_t nextBlink_ = 0;
};

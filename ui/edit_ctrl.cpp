// uiEditCtrl: GBK text editing by characters, the caret and its scrolling, drawing with a
// blinking caret, keys, typed and input-method characters.
#include "ui/edit_ctrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/ime.h"
#include "engine/painter.h"
#include "engine/xfont_handle.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/input.h"

namespace {

using platform::gbk::IsLeadByte;

// Stands in for a mask byte that is neither 0 nor printable ASCII: 0x0A or 0xB0 masks with '*',
// while 0 leaves the control unmasked.
constexpr std::uint8_t kDefaultMask = '*';

bool IsPrintableAscii(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Steps by GBK characters, so a double-byte character counts once: 'a' followed by one pair is
// three bytes and gives 2. The text must be terminated.
std::size_t CountChars(const char* p) {
  std::size_t count = 0;
  while (*p != '\0') {
    p = platform::gbk::NextChar(p);
    ++count;
  }
  return count;
}

}  // namespace

std::uint16_t GetCharCode(const char* p, int* doubleByte) {
  int wide = 0;
  std::uint16_t code = 0;
  if (p != nullptr && p[0] != '\0') {
    const auto first = static_cast<unsigned char>(p[0]);
    if (IsLeadByte(first)) {
      wide = 1;
      // Bytes 0xB0 0xA1 give 0xB0A1. Both go through unsigned char first, because a plain char
      // above 0x7F may be negative and would spill sign bits into the code.
      code = static_cast<std::uint16_t>((first << 8) | static_cast<unsigned char>(p[1]));
    } else {
      code = first;
    }
  }
  if (doubleByte != nullptr) *doubleByte = wide;
  return code;
}

const ClassInfo uiEditCtrl::kClassInfo = {"uiEditCtrl", sizeof(uiEditCtrl), &GUI::kClassInfo};

const ClassInfo* uiEditCtrl::GetClassInfo() const { return &kClassInfo; }

// A mask must be one printable byte, so that the shown text keeps the text's byte layout.
uiEditCtrl::uiEditCtrl(std::uint8_t maskChar)
    : maskChar_(maskChar == 0 || IsPrintableAscii(maskChar) ? maskChar : kDefaultMask) {}

// Resets text, caret offset and scroll together, since the pixel positions have meaning only for
// the text they were measured on. Font, colours and mask stay.
int uiEditCtrl::Clear() {
  std::memset(text_, 0, sizeof text_);
  std::memset(display_, 0, sizeof display_);
  textX_ = textY_ = caretX_ = caretY_ = 0;
  caret_ = 0;
  Redraw();
  return 1;
}

ARGB uiEditCtrl::SetTextColor(ARGB colour) {
  textColor_ = colour;
  Redraw();
  return colour;
}

ARGB uiEditCtrl::SetCaretColor(ARGB colour) {
  caretColor_ = colour;
  Redraw();
  return colour;
}

// ---- text ----

std::size_t uiEditCtrl::Length() const { return std::strlen(text_); }

void uiEditCtrl::TakeDefaultFont() {
  Painter* painter = GetPainter();
  font_ = painter != nullptr ? painter->GetDefaultFont() : 0;
  const int fontHeight = GetXFontHeight(font_);
  // The caret is one less than the font height and also stays below the control's height: a font
  // of 12 in a control of 20 gives 11, in a control of 10 gives 9. A height of 0 keeps the former
  // caret.
  if (fontHeight > 0) caretHeight_ = std::min(fontHeight - 1, GetHeight() - 1);
  Redraw();
}

// A lead byte goes in only together with the byte that the text's own stepping takes as its
// trail; a lead byte left alone would pair up with whatever follows it in the text.
bool uiEditCtrl::FilterInsertion(const char* text, char* out, std::size_t limit, std::size_t* length) const {
  std::size_t n = 0;
  for (const char* p = text; *p != '\0';) {
    const auto c = static_cast<unsigned char>(p[0]);
    const char* next = platform::gbk::NextChar(p);
    const std::size_t size = static_cast<std::size_t>(next - p);
    bool keep;
    if (maskChar_ != 0) {
      keep = size == 1 && IsPrintableAscii(c);
    } else if (IsLeadByte(c)) {
      keep = size == 2 && static_cast<unsigned char>(p[1]) >= 0x20;
    } else {
      keep = c >= 0x20;
    }
    if (!keep) {
      // A lead byte with a control character behind it drops alone; the control
      // character is dropped in its own turn.
      p += IsLeadByte(c) && maskChar_ == 0 ? 1 : size;
      continue;
    }
    // Room is checked before each copy, and one character too many refuses the whole insertion.
    // *length is then left unset, so the caller must test the result before reading it.
    if (n + size > limit) return false;
    std::memcpy(out + n, p, size);
    n += size;
    p = next;
  }
  *length = n;
  return true;
}

int uiEditCtrl::Insert(const char* text) {
  // The font comes first because the caret move below measures text with it. If no painter is
  // there yet, font_ stays 0 and the next insertion tries again.
  if (font_ == 0) TakeDefaultFont();
  if (text == nullptr || text[0] == '\0') return 0;
  const std::size_t length = Length();
  // One byte is kept for the terminator: with 1000 bytes of text, 1024 - 1 - 1000 leaves 23. The
  // text is never longer than 1023 bytes, so the unsigned subtraction can't wrap.
  const std::size_t room = maxLength_ - 1 - length;
  char filtered[kTextSize] = {};
  std::size_t size = 0;
  if (!FilterInsertion(text, filtered, room, &size) || size == 0) return 0;
  // The tail moves with its terminator, hence the + 1. Inserting "XY" at offset 2 of "abcd" moves
  // three bytes from 2 to 4, and the copy then gives "abXYcd".
  std::memmove(text_ + caret_ + size, text_ + caret_, length - caret_ + 1);
  std::memcpy(text_ + caret_, filtered, size);
  // Must come before the caret moves, because MeasureSpan reads the display bytes and not the
  // text.
  UpdateDisplay();
  const int inserted = static_cast<int>(CountChars(filtered));
  MoveCaretRight(inserted);
  return inserted;
}

void uiEditCtrl::Delete(bool backward) {
  if (backward) {
    if (caret_ == 0) return;
    // Backspace is a step left followed by the same removal as Delete, so from here on the
    // character to remove starts at caret_ in both cases.
    MoveCaretLeft(1);
  } else if (text_[caret_] == '\0') {
    return;
  }
  const std::size_t length = Length();
  const std::size_t next = static_cast<std::size_t>(platform::gbk::NextChar(text_ + caret_) - text_);
  std::memmove(text_ + caret_, text_ + next, length - next + 1);
  const std::size_t end = length - (next - caret_);
  // Clears what the shift left behind. Removing a double-byte character from 6 bytes gives end = 6
  // - 2 = 4, and everything from offset 4 becomes zero, terminator included.
  std::memset(text_ + end, 0, sizeof text_ - end);
  UpdateDisplay();
  // Keep up to two characters of context in view at the edge the caret stands at; the caret
  // goes back exactly as far as it went.
  if (backward) {
    // The inner move scrolls the text and answers how many characters it really passed, perhaps 1
    // near the start. Moving back by that count, not by a fixed 2, returns the caret to its place.
    if (caret_ != 0 && caretX_ == 0) MoveCaretRight(MoveCaretLeft(2));
  } else if (caretX_ == RightEdge()) {
    MoveCaretLeft(MoveCaretRight(2));
  }
  Redraw();
}

void uiEditCtrl::UpdateDisplay() {
  std::memcpy(display_, text_, sizeof display_);
  if (maskChar_ == 0) return;
  // A masked text holds single bytes only, so one mask byte stands for one character.
  std::memset(display_, maskChar_, Length());
}

// ---- caret ----

int uiEditCtrl::RightEdge() const { return std::max(0, GetWidth() - 1); }

int uiEditCtrl::MeasureSpan(std::size_t from, std::size_t to) const {
  if (to <= from) return 0;
  const std::string span(display_ + from, to - from);
  return MeasureXFontText(font_, span.c_str()).cx;
}

int uiEditCtrl::MoveCaretLeft(int n) {
  // The byte length is at least the number of characters, so it serves as "all the way"; the move
  // itself stops at the text's edge.
  if (n < 0) n = static_cast<int>(Length());
  if (n < 1) {
    Redraw();
    return 0;
  }
  if (caret_ == 0) return 0;
  // One scan from the start finds the character starts before the caret.
  std::size_t starts[kTextSize];
  // GBK can't be stepped backwards reliably, since a trail byte may have the value of a lead byte.
  // With two single bytes and one pair before the caret at 4, the starts are 0, 1 and 2, and n = 1
  // lands on 2.
  std::size_t count = 0;
  for (const char* p = text_; p < text_ + caret_; p = platform::gbk::NextChar(p)) {
    starts[count++] = static_cast<std::size_t>(p - text_);
  }
  const std::size_t moved = std::min(count, static_cast<std::size_t>(n));
  const std::size_t from = caret_;
  caret_ = starts[count - moved];
  caretX_ -= MeasureSpan(caret_, from);
  // The caret stays at the left edge and the text shifts by the overshoot: caretX_ 5 less a span
  // of 12 is -7, so textX_ goes from -40 to -33.
  if (caretX_ < 0) {
    textX_ -= caretX_;
    caretX_ = 0;
  }
  Redraw();
  return static_cast<int>(moved);
}

int uiEditCtrl::MoveCaretRight(int n) {
  if (n < 0) n = static_cast<int>(Length());
  if (n < 1) {
    Redraw();
    return 0;
  }
  if (text_[caret_] == '\0') return 0;
  const std::size_t from = caret_;
  int moved = 0;
  for (const char* p = text_ + caret_; moved < n && *p != '\0'; ++moved) {
    p = platform::gbk::NextChar(p);
    caret_ = static_cast<std::size_t>(p - text_);
  }
  caretX_ += MeasureSpan(from, caret_);
  const int edge = RightEdge();
  // The mirror case: in a control 100 wide the edge is 99, so a caret at 104 moves the text 5 to
  // the left and stops at 99.
  if (caretX_ > edge) {
    textX_ -= caretX_ - edge;
    caretX_ = edge;
  }
  Redraw();
  return moved;
}

// ---- drawing ----

bool uiEditCtrl::HoldsKeyFocus() const { return GetRoleHolder(ROLE_KEYFOCUS) == this; }

void uiEditCtrl::Redraw() { Invalidate(nullptr, nullptr, false); }

bool uiEditCtrl::OnDraw(int x, int y, int width, int height) {
  Painter* painter = GetPainter();
  if (painter == nullptr) return true;
  const platform::RECT area = {x, y, x + width, y + height};
  platform::RECT drawn;
  ClipDrawRect(&area, &drawn, false);
  // The painter's font is shared with whatever draws next, so the former one is put back right
  // after the text.
  const HXFONT previous = painter->SetFont(font_);
  painter->DrawText(&area, x + textX_, y + textY_, 0, 0, textColor_, display_);
  painter->SetFont(previous);
  if (!HoldsKeyFocus()) {
    if (caretOn_ != 0) {
      caretOn_ = 0;
      Redraw();
    }
    return true;
  }
  const std::uint32_t now = platform::GetTickCount();
  // The phase changes only while drawing. The next change is counted from now, so a late draw
  // flips the caret once instead of catching up: due at 900 and drawn at 1000, it is next due at
  // 1500.
  if (platform::TickDiff(now, nextBlink_) >= 0) {
    nextBlink_ = now + kBlinkMs;
    caretOn_ = caretOn_ != 0 ? 0 : 1;
    Redraw();
  }
  if (caretOn_ != 0) {
    painter->DrawLine(nullptr, x + caretX_, y + caretY_, x + caretX_, y + caretY_ + caretHeight_, caretColor_);
  }
  return true;
}

// ---- input ----

void uiEditCtrl::OnRoleChanged(GUIRole role, bool gained) {
  // Gaining or losing focus only takes or gives up the keyboard focus. The owner hears of it in
  // the other branch, when ROLE_KEYFOCUS itself changes.
  if (role == ROLE_FOCUS) {
    if (gained) {
      SetRole(ROLE_KEYFOCUS);
    } else {
      ClearRole(ROLE_KEYFOCUS);
    }
  } else if (role == ROLE_KEYFOCUS) {
    // The caret shows at once; a due time kept from before is compared wrap-safely.
    if (gained) nextBlink_ = platform::GetTickCount();
    Notify(GUIN_EDITFOCUS, gained ? 1 : 0, 0);
  }
}

// Backspace is left to OnChar, where it arrives as a character; handling it here too would delete
// twice.
void uiEditCtrl::OnKey(platform::UINT key, platform::LPARAM, bool down) {
  if (!down) return;
  switch (key) {
    case platform::VK_PRIOR:
    case platform::VK_HOME:
      MoveCaretLeft(-1);
      break;
    case platform::VK_NEXT:
    case platform::VK_END:
      MoveCaretRight(-1);
      break;
    case platform::VK_LEFT:
    case platform::VK_UP:
      MoveCaretLeft(1);
      break;
    case platform::VK_RIGHT:
    case platform::VK_DOWN:
      MoveCaretRight(1);
      break;
    case platform::VK_DELETE:
      Delete(false);
      break;
    default:
      break;
  }
}

void uiEditCtrl::OnChar(platform::UINT character, platform::LPARAM) {
  switch (character) {
    case '\r':
      // The owner gets the byte length and a pointer to the live buffer, so a receiver that needs
      // the text after a later edit must copy it.
      Notify(GUIN_EDITENTER, Length(), reinterpret_cast<platform::LPARAM>(text_));
      return;
    case '\t':
      Notify(GUIN_EDITTAB, 0, 0);
      return;
    case 0x1B:
      Notify(GUIN_EDITESCAPE, 0, 0);
      return;
    case '\b':
      Delete(true);
      return;
    default:
      break;
  }
  // A double-byte character arrives as (lead << 8) | trail; nothing wider is a character.
  if (character > 0xFFFF) return;
  char text[3] = {};
  if (character < 0x80) {
    text[0] = static_cast<char>(character);
  } else {
    // 0xB0A1 splits into 0xB0 and 0xA1. A value from 0x80 to 0xFF has a zero high byte, which
    // makes the text empty, and Insert then answers 0.
    text[0] = static_cast<char>(character >> 8);
    text[1] = static_cast<char>(character & 0xFF);
  }
  int doubleByte = 0;
  const std::uint16_t code = GetCharCode(text, &doubleByte);
  if (!OnCharFilter(code, doubleByte != 0)) return;
  // OnTextChanged is called only if the character went in, not when the mask or a full buffer
  // turned it away.
  if (Insert(text) > 0) OnTextChanged();
}

platform::LRESULT uiEditCtrl::OnImeMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (message == platform::WM_IME_CHAR) {
    OnChar(static_cast<platform::UINT>(wParam), lParam);
  } else if (message == platform::WM_IME_COMPOSITION) {
    // The composition window needs window coordinates, so the caret's position within the control
    // is added to the control's absolute one.
    ImeSetCompositionPos(GetWindowHandle(), GetAbsX() + caretX_, GetAbsY() + caretY_, GetXFontDesc(font_));
  }
  return 0;
}

bool uiEditCtrl::OnCharFilter(std::uint32_t, bool) { return true; }

void uiEditCtrl::OnTextChanged() {}

/*
 * Turns SDL keyboard, text and mouse state into the window messages and flags that Windows-style
 * controls expect. A key press goes through VirtualKeyFromSdl into a key message, plus a WM_CHAR
 * for the few keys in ControlCharacter; printable characters come separately through
 * TranslateCommittedText, so neither path types the other's. These translations keep no state,
 * while DoubleClickTracker remembers the last press between calls.
 */
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/gbk.h"

namespace platform {
namespace {

struct KeyEntry {
  SDL_Keycode sdl;
  UINT vk;
};

// Left and right modifiers share one virtual key, as do both Enter keys, so the side is lost here.
constexpr KeyEntry kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},           {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},  {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},    {SDLK_RCTRL, VK_CONTROL},     {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},        {SDLK_PAUSE, VK_PAUSE},       {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},    {SDLK_SPACE, VK_SPACE},       {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},    {SDLK_END, VK_END},           {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},             {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},        {SDLK_INSERT, VK_INSERT},     {SDLK_DELETE, VK_DELETE},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},   {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE}, {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},  {SDLK_COMMA, VK_OEM_COMMA},   {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},      {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},  {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

// Listed one by one because SDL numbers keypad 0 after keypad 9, which rules out a range test like
// the one for the digit row.
constexpr SDL_Keycode kKeypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                         SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

// The character a press of the key types by itself, for the keys whose text SDL does not send.
int ControlCharacter(UINT vk) {
  switch (vk) {
    case VK_RETURN:
      return '\r';
    case VK_TAB:
      return '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_BACK:
      return 0x08;
    default:
      return 0;
  }
}

// Bytes of the UTF-8 sequence that starts with c (1 for a stray continuation byte).
std::size_t Utf8SequenceLength(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

UINT VirtualKeyFromSdl(std::int32_t sdlKey) {
  // SDL names letter keys by their lower-case character, virtual keys use the capital: SDLK_c is
  // 99 and gives 65 + 2 = 67, 'C'.
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return static_cast<UINT>('A' + (sdlKey - SDLK_a));
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return static_cast<UINT>(sdlKey);
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return VK_F1 + static_cast<UINT>(sdlKey - SDLK_F1);
  for (int i = 0; i < 10; ++i) {
    if (kKeypadDigits[i] == sdlKey) return VK_NUMPAD0 + static_cast<UINT>(i);
  }
  for (const KeyEntry& e : kKeys) {
    if (e.sdl == sdlKey) return e.vk;
  }
  return 0;
}

// Fills out in sending order and returns how many entries are valid: 0 for an unmapped key, 2 for
// a press that also types a control character, otherwise 1. Auto-repeat presses produce the
// character again.
std::size_t TranslateKey(std::int32_t sdlKey, int scanCode, std::uint16_t sdlMods, bool down, bool repeat,
                         InputMessage out[2]) {
  UINT vk = VirtualKeyFromSdl(sdlKey);
  if (vk == 0) return 0;
  // The key itself is tested too, so that Alt's own messages count as system keys even if the
  // modifier state does not include it.
  bool alt = (sdlMods & KMOD_ALT) != 0 || vk == VK_MENU;
  bool system = alt || vk == VK_F10;
  // Bits 0 to 15 hold the repeat count 1, bits 16 to 23 the scan code, 29 Alt, 30 "was down
  // before" and 31 "being released". Scan code 0x1E without Alt gives 0x001E0001 on first press
  // and 0xC01E0001 on release.
  std::uint32_t bits = 1u | (static_cast<std::uint32_t>(scanCode & 0xFF) << 16);
  if (alt) bits |= 1u << 29;
  if (repeat || !down) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  LPARAM lParam = static_cast<LPARAM>(bits);
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  out[0] = InputMessage{message, vk, lParam};
  int ch = ControlCharacter(vk);
  // With Ctrl or Alt held, the key message goes out alone.
  if (!down || ch == 0 || (sdlMods & (KMOD_ALT | KMOD_CTRL)) != 0) return 1;
  out[1] = InputMessage{WM_CHAR, static_cast<WPARAM>(ch), lParam};
  return 2;
}

std::vector<InputMessage> TranslateCommittedText(std::string_view utf8) {
  std::vector<InputMessage> out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
    // A sequence cut off at the end of the text is clipped, so substr and the loop stay within it.
    length = std::min(length, utf8.size() - i);
    std::string_view one = utf8.substr(i, length);
    i += length;
    auto c = static_cast<unsigned char>(one[0]);
    if (length == 1) {
      // Control characters, DEL and stray continuation bytes are dropped here; Enter, Tab, Escape
      // and Backspace already come from TranslateKey.
      if (c >= 0x20 && c < 0x7F) out.push_back(InputMessage{WM_CHAR, c, 1});
      continue;
    }
    // Converted one by one, so that a character outside GBK is dropped, not turned into '?'.
    std::string gbkChar = gbk::FromUtf8(one);
    if (gbkChar.size() == 2 && gbk::IsLeadByte(static_cast<unsigned char>(gbkChar[0]))) {
      auto lead = static_cast<unsigned char>(gbkChar[0]);
      auto trail = static_cast<unsigned char>(gbkChar[1]);
      // Both GBK bytes travel in one message, lead byte high: the character with bytes D6 D0 is
      // sent as 0xD6D0.
      out.push_back(InputMessage{WM_IME_CHAR, static_cast<WPARAM>((lead << 8) | trail), 1});
    }
  }
  return out;
}

WPARAM MouseKeyFlags(std::uint32_t sdlButtons, std::uint16_t sdlMods) {
  WPARAM flags = 0;
  if (sdlButtons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
  if (sdlButtons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
  if (sdlButtons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
  if (sdlMods & KMOD_SHIFT) flags |= MK_SHIFT;
  if (sdlMods & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

bool DoubleClickTracker::Press(HWND hwnd, int button, POINT screen, DWORD time) {
  bool isDouble = armed_ && hwnd == hwnd_ && button == button_ &&
                  static_cast<DWORD>(time - time_) <= kDoubleClickTime &&
                  std::abs(screen.x - point_.x) <= kDoubleClickDistance &&
                  std::abs(screen.y - point_.y) <= kDoubleClickDistance;
  // A double click disarms the tracker, so a quick third press counts as single and a fourth can
  // complete a new pair. A press that fails the test becomes the first of a possible next pair.
  armed_ = !isDouble;
  hwnd_ = hwnd;
  button_ = button;
  point_ = screen;
  time_ = time;
  return isDouble;
}

}  // namespace platform

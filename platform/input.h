// Translation of SDL input into the program's window messages: virtual keys, key messages,
// the characters of committed text, mouse key flags and the double-click test. The window
// layer applies it to the events it pumps; it has no state beyond the double-click tracker.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace platform {

// Virtual keys.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F10 = 0x79;
inline constexpr UINT VK_F12 = 0x7B;
inline constexpr UINT VK_OEM_1 = 0xBA;       // ;
inline constexpr UINT VK_OEM_PLUS = 0xBB;    // =
inline constexpr UINT VK_OEM_COMMA = 0xBC;
inline constexpr UINT VK_OEM_MINUS = 0xBD;
inline constexpr UINT VK_OEM_PERIOD = 0xBE;
inline constexpr UINT VK_OEM_2 = 0xBF;       // /
inline constexpr UINT VK_OEM_3 = 0xC0;       // `
inline constexpr UINT VK_OEM_4 = 0xDB;       // [
inline constexpr UINT VK_OEM_5 = 0xDC;       // backslash
inline constexpr UINT VK_OEM_6 = 0xDD;       // ]
inline constexpr UINT VK_OEM_7 = 0xDE;       // '
// Letters and digits are their upper-case ASCII codes ('A', '0').

// lParam of WM_IME_COMPOSITION: what changed.
inline constexpr LPARAM GCS_COMPSTR = 0x0008;
inline constexpr LPARAM GCS_RESULTSTR = 0x0800;

inline constexpr DWORD kDoubleClickTime = 500;   // ms between the two presses, at most
inline constexpr int kDoubleClickDistance = 4;   // px the second press may lie off the first

struct InputMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The virtual key of an SDL key code; 0 for a key without one.
UINT VirtualKeyFromSdl(std::int32_t sdlKey);

// A key press or release: WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is
// held (and for F10), followed on a press by WM_CHAR for Enter, Tab, Escape and Backspace
// (other characters come as committed text). lParam: repeat count 1, the scan code, bit 29
// with Alt, bit 30 on a repeat or release, bit 31 on a release. Answers the count written.
std::size_t TranslateKey(std::int32_t sdlKey, int scanCode, std::uint16_t sdlMods, bool down, bool repeat,
                         InputMessage out[2]);

// Committed text (UTF-8) in GBK: each ASCII character as WM_CHAR, each double-byte character
// as one WM_IME_CHAR with (lead << 8) | trail. Control characters and characters outside GBK
// are dropped.
std::vector<InputMessage> TranslateCommittedText(std::string_view utf8);

// MK_* flags of an SDL button mask and key modifiers.
WPARAM MouseKeyFlags(std::uint32_t sdlButtons, std::uint16_t sdlMods);

// Our own double-click test: a press of the same button in the same window at most
// kDoubleClickTime after the previous press and at most kDoubleClickDistance off it.
// A press that completes a double click does not start the next one.
class DoubleClickTracker {
 public:
  // button: 0 left, 1 right, 2 middle. Answers true when this press is a double click.
  bool Press(HWND hwnd, int button, POINT screen, DWORD time);
  void Reset() { armed_ = false; }

 private:
  bool armed_ = false;
  HWND hwnd_ = nullptr;
  int button_ = 0;
  POINT point_{0, 0};
  DWORD time_ = 0;
};

}  // namespace platform

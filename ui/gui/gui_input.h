// What a control sees of input: the roles a window root hands out, the states of a mouse
// button as the button slots receive them, and the notification codes controls send.
#pragma once
#include <cstdint>

// One holder each per window root; the number is the index of the root's holder table.
enum GUIRole : std::uint32_t {
  ROLE_FOCUS = 0,        // general focus; the root itself when nobody else holds it
  ROLE_MAIN = 1,         // every window message first; told when the window goes
  ROLE_MODAL = 2,        // while visible, mouse input outside it goes to the root
  ROLE_MODALPOPUP = 3,   // while visible, mouse input first; a press outside hides it
  ROLE_POPUP = 4,        // as above, and the press goes on to the tree
  ROLE_ACTIVEWATCH = 5,  // told whenever the window's active control changes
  ROLE_MOUSEWATCH = 6,   // sees every mouse message before the tree
  ROLE_KEYFOCUS = 7,     // keys, characters and input-method messages
};
inline constexpr std::uint32_t kRoleCount = 8;

enum MouseState : std::uint32_t {
  MSTATE_UP = 0,      // released over this control
  MSTATE_DOWN = 1,    // pressed over this control
  MSTATE_CLICK = 2,   // released over the control that got the press (and, left, not dragged)
  MSTATE_DBLCLK = 3,  // double click over this control
  MSTATE_CANCEL = 4,  // the press ended elsewhere or the button went to another control
};

// Notification codes (slot 35: sender, code, wParam, lParam).
inline constexpr std::uint32_t GUIN_MOUSEENTER = 0x101;
inline constexpr std::uint32_t GUIN_MOUSELEAVE = 0x102;
inline constexpr std::uint32_t GUIN_LBUTTON = 0x103;  // wParam MouseState, lParam (y << 16) | x
inline constexpr std::uint32_t GUIN_RBUTTON = 0x104;
inline constexpr std::uint32_t GUIN_MBUTTON = 0x105;
inline constexpr std::uint32_t GUIN_ANIMATIONEND = 0x111;
inline constexpr std::uint32_t GUIN_PATHEND = 0x112;
inline constexpr std::uint32_t GUIN_EDITFOCUS = 0x201;   // wParam 1 gained, 0 lost
inline constexpr std::uint32_t GUIN_EDITENTER = 0x202;   // wParam length, lParam const char* text
inline constexpr std::uint32_t GUIN_EDITTAB = 0x203;
inline constexpr std::uint32_t GUIN_EDITESCAPE = 0x204;
inline constexpr std::uint32_t GUIN_DIALOGRESULT = 16;  // a panel or dialog answered: wParam, lParam its own
inline constexpr std::uint32_t GUIN_CLICK = 0x210;
inline constexpr std::uint32_t GUIN_CHECK = 0x211;       // wParam the new check state
inline constexpr std::uint32_t GUIN_HSCROLL = 0x220;     // wParam the new position
inline constexpr std::uint32_t GUIN_VSCROLL = 0x221;
inline constexpr std::uint32_t GUIN_LIST = 0x240;        // wParam a ListNotify sub-code

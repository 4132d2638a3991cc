// Translation tables: SDL keys to virtual keys and key messages, committed text to
// characters, mouse key flags and the double-click test.
#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// Letters and digits expect their own character code, since the virtual keys of A-Z and 0-9 equal
// those characters: SDLK_a is lower-case 0x61 and must come out as 'A', 0x41. The left or right
// form of a modifier gives the one general key, and both Enter keys give VK_RETURN. Keys without a
// counterpart in the table, such as SDLK_F13, give 0.
TEST(InputTranslation, VirtualKeysOfSdlKeys) {
  struct Case {
    SDL_Keycode sdl;
    UINT vk;
  } cases[] = {
      {SDLK_a, 'A'},          {SDLK_z, 'Z'},           {SDLK_0, '0'},          {SDLK_9, '9'},
      {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_TAB, VK_TAB},  {SDLK_ESCAPE, VK_ESCAPE},
      {SDLK_BACKSPACE, VK_BACK}, {SDLK_DELETE, VK_DELETE}, {SDLK_HOME, VK_HOME}, {SDLK_END, VK_END},
      {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_LEFT, VK_LEFT},  {SDLK_RIGHT, VK_RIGHT},
      {SDLK_UP, VK_UP},       {SDLK_DOWN, VK_DOWN},    {SDLK_F1, VK_F1},       {SDLK_F4, VK_F4},
      {SDLK_F12, VK_F12},     {SDLK_LALT, VK_MENU},    {SDLK_RCTRL, VK_CONTROL}, {SDLK_LSHIFT, VK_SHIFT},
      {SDLK_SPACE, VK_SPACE}, {SDLK_KP_0, VK_NUMPAD0}, {SDLK_KP_9, VK_NUMPAD0 + 9}, {SDLK_COMMA, VK_OEM_COMMA},
      {SDLK_SLASH, VK_OEM_2}, {SDLK_F13, 0},           {SDLK_UNKNOWN, 0},      {SDLK_MUTE, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

TEST(InputTranslation, KeyMessages) {
  struct Case {
    SDL_Keycode sdl;
    // Modifiers held besides the key itself. The SDLK_LALT rows pass KMOD_NONE and still expect
    // system messages, so the Alt key counts by itself.
    Uint16 mods;
    bool down;
    bool repeat;
    // 0 when the key has no virtual key, 1 for the key message alone, 2 when WM_CHAR follows it.
    // SDLK_a expects 1 because its character arrives as committed text; a WM_CHAR here as well
    // would type it twice.
    std::size_t count;
    UINT message;
    UINT character;  // of the second message, WM_CHAR
  } cases[] = {
      {SDLK_a, KMOD_NONE, true, false, 1, WM_KEYDOWN, 0},
      {SDLK_a, KMOD_NONE, false, false, 1, WM_KEYUP, 0},
      {SDLK_RETURN, KMOD_NONE, true, false, 2, WM_KEYDOWN, '\r'},
      {SDLK_TAB, KMOD_LSHIFT, true, false, 2, WM_KEYDOWN, '\t'},
      {SDLK_ESCAPE, KMOD_NONE, true, true, 2, WM_KEYDOWN, 0x1B},
      {SDLK_BACKSPACE, KMOD_NONE, true, false, 2, WM_KEYDOWN, 0x08},
      {SDLK_RETURN, KMOD_NONE, false, false, 1, WM_KEYUP, 0},
      {SDLK_RETURN, KMOD_LCTRL, true, false, 1, WM_KEYDOWN, 0},
      {SDLK_F4, KMOD_LALT, true, false, 1, WM_SYSKEYDOWN, 0},
      {SDLK_RETURN, KMOD_RALT, true, false, 1, WM_SYSKEYDOWN, 0},
      {SDLK_LALT, KMOD_NONE, true, false, 1, WM_SYSKEYDOWN, 0},
      {SDLK_LALT, KMOD_NONE, false, false, 1, WM_SYSKEYUP, 0},
      {SDLK_F10, KMOD_NONE, true, false, 1, WM_SYSKEYDOWN, 0},
      {SDLK_F13, KMOD_NONE, true, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    InputMessage out[2]{};
    std::size_t n = TranslateKey(c.sdl, 40, c.mods, c.down, c.repeat, out);
    // Fatal on a mismatch, because the checks below pick the slots of out to read by n.
    ASSERT_EQ(n, c.count) << SDL_GetKeyName(c.sdl);
    if (n == 0) continue;
    EXPECT_EQ(out[0].message, c.message) << SDL_GetKeyName(c.sdl);
    if (n == 2) {
      EXPECT_EQ(out[1].message, WM_CHAR);
      EXPECT_EQ(out[1].wParam, c.character);
    }
  }
}

TEST(InputTranslation, KeyMessageBitsInLParam) {
  InputMessage out[2]{};
  // Scan code 30 is 0x1E and sits in bits 16 to 23, above a repeat count of 1 in the low word:
  // 0x001E0001.
  TranslateKey(SDLK_a, 30, KMOD_NONE, true, false, out);
  EXPECT_EQ(static_cast<std::uint32_t>(out[0].lParam), 0x001E0001u);
  // A repeat adds bit 30, the key was down before: 0x40000000.
  TranslateKey(SDLK_a, 30, KMOD_NONE, true, true, out);
  EXPECT_EQ(static_cast<std::uint32_t>(out[0].lParam), 0x401E0001u);
  // A release sets bit 30 and also bit 31, the key is going up, which together make 0xC0000000.
  TranslateKey(SDLK_a, 30, KMOD_NONE, false, false, out);
  EXPECT_EQ(static_cast<std::uint32_t>(out[0].lParam), 0xC01E0001u);
  // Alt held adds bit 29, the context code: 0x20000000.
  TranslateKey(SDLK_a, 30, KMOD_LALT, true, false, out);
  EXPECT_EQ(static_cast<std::uint32_t>(out[0].lParam), 0x201E0001u);
}

// An ASCII character becomes one WM_CHAR, and a two-byte GBK character becomes a single
// WM_IME_CHAR with the lead byte high: D6 D0 gives 0xD6D0. Input that cannot be expressed is left
// out while its neighbours still come through. Some literals are split before a letter because a
// hex escape would otherwise take 'a' or 'b' as further digits.
TEST(InputTranslation, CommittedTextBecomesCharactersInGbk) {
  struct Case {
    const char* utf8;
    std::vector<std::pair<UINT, WPARAM>> expected;
  } cases[] = {
      {"a", {{WM_CHAR, 'a'}}},
      {"Hi!", {{WM_CHAR, 'H'}, {WM_CHAR, 'i'}, {WM_CHAR, '!'}}},
      {"\xE4\xB8\xAD", {{WM_IME_CHAR, 0xD6D0}}},                                    // 中
      {"a\xE4\xB8\xAD" "b", {{WM_CHAR, 'a'}, {WM_IME_CHAR, 0xD6D0}, {WM_CHAR, 'b'}}},
      {"\xEF\xBC\x8C", {{WM_IME_CHAR, 0xA3AC}}},                                    // full-width comma
      {"\xE2\x82\xAC", {}},                        // euro sign: one byte 0x80, no character of ours
      {"\xF0\x9F\x98\x80" "a", {{WM_CHAR, 'a'}}},  // outside GBK: dropped
      {"\xE4\xB8", {}},                             // a cut sequence
      {"\x01\x7F", {}},                                                             // control characters
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<InputMessage> got = TranslateCommittedText(c.utf8);
    // Fatal, since the loop indexes expected by the size of got.
    ASSERT_EQ(got.size(), c.expected.size()) << c.utf8;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].message, c.expected[i].first) << c.utf8;
      EXPECT_EQ(got[i].wParam, c.expected[i].second) << c.utf8;
    }
  }
}

TEST(InputTranslation, MouseKeyFlags) {
  EXPECT_EQ(MouseKeyFlags(0, KMOD_NONE), 0u);
  EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_LMASK, KMOD_NONE), MK_LBUTTON);
  EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, KMOD_NONE), MK_RBUTTON | MK_MBUTTON);
  // Either side of Shift or Ctrl is enough to set the flag.
  EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_LMASK, KMOD_RSHIFT | KMOD_LCTRL), MK_LBUTTON | MK_SHIFT | MK_CONTROL);
  // Neither the extra button nor Alt contributes a flag.
  EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_X1MASK, KMOD_LALT), 0u);
}

TEST(InputTranslation, DoubleClickTest) {
  // Made-up handles; the test needs only two values that differ.
  HWND a = reinterpret_cast<HWND>(std::uintptr_t{0x100});
  HWND b = reinterpret_cast<HWND>(std::uintptr_t{0x200});
  struct Case {
    const char* what;
    HWND hwnd;
    int button;
    POINT point;
    // Added to a start of 0xFFFFFF00, 256 ms before the tick count wraps. 500 ms later the count
    // reads 0xF4, so the elapsed time has to be an unsigned difference. The limits are inclusive:
    // 500 ms and 4 pixels on each axis still count.
    DWORD dt;  // after the first press at (100, 100), left button, window a
    bool isDouble;
  } cases[] = {
      {"same place at once", a, 0, {100, 100}, 0, true},
      {"500 ms later", a, 0, {100, 100}, 500, true},
      {"501 ms later", a, 0, {100, 100}, 501, false},
      {"4 px off both ways", a, 0, {104, 96}, 100, true},
      {"5 px off", a, 0, {105, 100}, 100, false},
      {"5 px off vertically", a, 0, {100, 95}, 100, false},
      {"other button", a, 1, {100, 100}, 100, false},
      {"other window", b, 0, {100, 100}, 100, false},
  };
  for (const Case& c : cases) {
    // A new tracker for each row, so no press from the row before can pair with this one.
    DoubleClickTracker t;
    EXPECT_FALSE(t.Press(a, 0, POINT{100, 100}, 0xFFFFFF00u)) << c.what;
    EXPECT_EQ(t.Press(c.hwnd, c.button, c.point, 0xFFFFFF00u + c.dt), c.isDouble) << c.what;
  }
}

TEST(InputTranslation, ThirdPressStartsAFreshDoubleClick) {
  DoubleClickTracker t;
  HWND a = reinterpret_cast<HWND>(std::uintptr_t{0x100});
  EXPECT_FALSE(t.Press(a, 0, POINT{1, 1}, 0));
  EXPECT_TRUE(t.Press(a, 0, POINT{1, 1}, 100));
  // The double click at 100 used up both presses, so this one is a first press again and pairs
  // with the one at 300, not with the one at 100.
  EXPECT_FALSE(t.Press(a, 0, POINT{1, 1}, 200));
  EXPECT_TRUE(t.Press(a, 0, POINT{1, 1}, 300));
  t.Reset();
  EXPECT_FALSE(t.Press(a, 0, POINT{1, 1}, 400));
}

}  // namespace

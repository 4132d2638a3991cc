// The message box's own window. Its text is drawn with the program's glyph fonts, so a GBK
// text shows as it is whatever fonts the display server has (the display server's own fonts
// lack most Chinese characters, and a dialog drawn with them showed GBK bytes as Latin
// letters). It runs in the box's helper process (platform/message_box.h), which owns the
// process's video subsystem.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "platform/window/window_geometry.h"

namespace platform {

// The box as drawn: pixels 0xAARRGGBB row by row, and where its one button lies.
struct MessageBoxPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  RECT button{};
};

// text is GBK; a line break starts a new line, and a line wider than the box's text column
// breaks after its last blank, else between two characters. The icon follows the type
// (MB_ICONHAND, MB_ICONEXCLAMATION, else none). False when no font can be opened.
bool DrawMessageBox(const char* text, UINT type, MessageBoxPicture* out);

// Shows the box in a window captioned caption (GBK) at the centre of the screen and waits
// until it is closed: by its button, Enter, Space, Escape or the window's own close. 0 then;
// -1 when it cannot be shown (no display, no font).
int ShowMessageBoxWindow(const char* text, const char* caption, UINT type);

}  // namespace platform

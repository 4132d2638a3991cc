// A window's caption on the desktop.
#pragma once
#include <string>

struct SDL_Window;

namespace platform {

// Sets the caption (UTF-8). SDL writes it into an X window's old name properties as if its
// bytes were Latin-1, so a window manager or tool that reads those shows other characters:
// there the caption goes in as compound text, which carries every character.
void SetWindowCaption(SDL_Window* window, const std::string& utf8);

}  // namespace platform

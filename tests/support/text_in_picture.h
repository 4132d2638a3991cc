// Finds a line of text in a picture as the program's glyph fonts draw it ("宋体" at a given em
// height), dark on light: every inked pixel of each glyph dark and every blank one light, the
// glyphs side by side at their advances. A text drawn with other glyphs (or other bytes) is
// not found.
#pragma once
#include <cstdint>
#include <vector>

namespace test_support {

// pixels: 0x??RRGGBB row by row. gbkText: one line.
bool PictureHasText(const std::vector<std::uint32_t>& pixels, int width, int height, const char* gbkText,
                    int emHeight = 12);

}  // namespace test_support

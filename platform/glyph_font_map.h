// Which font files stand in for a face name the program asks for. The program names Windows
// faces ("宋体"); the font map sends such a name to installed families, and fontconfig finds
// the files. Every other name goes to fontconfig as it is.
#pragma once
#include <string>
#include <string_view>

namespace platform {

struct FontFile {
  std::string path;
  int index = 0;  // face within a collection
};

// A font draws its single-byte characters from the narrow face and its double-byte
// characters from the wide one (a face with Chinese glyphs); either falls back on the other.
struct FontFaces {
  FontFile narrow;
  FontFile wide;
};

// Replaces the font map. setting is UTF-8, entries separated by ';', each
// "face=wide family[,narrow family]" (one family serves both when the second is missing);
// entries without '=' or with an empty part are ignored. An empty setting restores the built-in
// map, which sends "宋体" to WenQuanYi Zen Hei Sharp (bitmap strikes at 12 to 16 pixels) for
// double-byte characters and WenQuanYi Zen Hei Mono (half-width Latin) for single-byte ones.
// Until this is called, the map is the built-in one with the entries of the environment
// variable SH_FONT_MAP (same syntax) added over it.
void SetFontMap(std::string_view setting);

// The files for a GBK face name at a weight (100 to 900) and slant. False when fontconfig has
// no font at all. Thread-safe.
bool FindFontFaces(const char* faceGbk, int weight, bool italic, FontFaces* out);

}  // namespace platform

#include "platform/glyph_font_map.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/gbk.h"
#include "platform/html/web_engine_loader.h"

namespace platform {
namespace {

// UTF-8 whatever the execution character set, so that it parses like the environment's.
constexpr char8_t kBuiltInMap[] = u8"宋体=WenQuanYi Zen Hei Sharp,WenQuanYi Zen Hei Mono";

// Both the language asked for and the one tested for. The test wants an exact match, so a face
// that covers only another territory's Chinese, such as zh-tw, does not count.
const FcChar8 kChinese[] = "zh-cn";

struct MapEntry {
  std::string face;  // UTF-8
  std::string wideFamily;
  std::string narrowFamily;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only. Bytes of multi-byte UTF-8 characters are 0x80 or above, so they
// compare exactly and no locale matters.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Adds the entries of setting over those in map (a face named again replaces its entry).
void ParseInto(std::string_view setting, std::vector<MapEntry>* map) {
  while (!setting.empty()) {
    std::size_t end = setting.find(';');
    std::string_view item = setting.substr(0, end);
    // Moves past the item before any check can skip it; otherwise a malformed entry would be read
    // forever. Without a ';' the item is the whole rest and setting becomes empty, which ends the
    // loop.
    setting = end == std::string_view::npos ? std::string_view() : setting.substr(end + 1);
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view face = Trim(item.substr(0, eq));
    std::string_view families = item.substr(eq + 1);
    // Only the first comma divides: "F=A,B" gives wide A and narrow B, "F=A" gives A for both, and
    // "F=A," is dropped for its empty narrow part.
    std::size_t comma = families.find(',');
    std::string_view wide = Trim(families.substr(0, comma));
    std::string_view narrow = comma == std::string_view::npos ? wide : Trim(families.substr(comma + 1));
    if (face.empty() || wide.empty() || narrow.empty()) continue;
    // Keeps at most one entry per name, so the first hit in Find is the only one.
    std::erase_if(*map, [face](const MapEntry& e) { return SameName(e.face, face); });
    map->push_back({std::string(face), std::string(wide), std::string(narrow)});
  }
}

class FontMap {
 public:
  FontMap() = default;
  // Releases fontconfig's configuration and caches with the map, at exit, unless the web
  // engine's toolkit (which keeps its own fontconfig objects to the end) uses them too.
  ~FontMap() {
    if (RunningWebEngine() == nullptr) FcFini();
  }
  FontMap(const FontMap&) = delete;
  FontMap& operator=(const FontMap&) = delete;

  void Set(std::string_view setting) {
    std::lock_guard<std::mutex> guard(lock_);
    // Starting from the built-in entries keeps successive settings from piling up. It also sets
    // loaded_, so a later Find no longer reads the environment.
    LoadBuiltIn();
    ParseInto(setting, &entries_);
  }

  bool Find(const char* faceGbk, int weight, bool italic, FontFaces* out) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!loaded_) {
      LoadBuiltIn();
      if (const char* env = std::getenv("SH_FONT_MAP")) ParseInto(env, &entries_);
    }
    std::string face = gbk::ToUtf8(faceGbk);
    for (const MapEntry& e : entries_) {
      if (SameName(e.face, face)) {
        bool chinese = false;
        // The coverage answer is ignored here: a mapped wide family is used even if it lacks
        // Chinese. On failure out may already be partly filled.
        return Match(e.narrowFamily.c_str(), weight, italic, false, &out->narrow, &chinese) &&
               Match(e.wideFamily.c_str(), weight, italic, false, &out->wide, &chinese);
      }
    }
    bool chinese = false;
    return Match(face.c_str(), weight, italic, false, &out->narrow, &chinese) &&
           MatchChinese(face, weight, italic, &out->wide);
  }

 private:
  void LoadBuiltIn() {
    entries_.clear();
    ParseInto(std::string_view(reinterpret_cast<const char*>(kBuiltInMap)), &entries_);
    loaded_ = true;
  }

  // The face for a font's double-byte characters: the family's own when it covers Simplified
  // Chinese, else the best face that does.
  static bool MatchChinese(const std::string& family, int weight, bool italic, FontFile* out) {
    bool chinese = false;
    // A face without Chinese has already been written to out by now; the second search overwrites
    // it.
    if (Match(family.c_str(), weight, italic, true, out, &chinese) && chinese) return true;
    return Match(nullptr, weight, italic, true, out, &chinese);
  }

  // The best installed face for family (any family when null), preferring one that covers
  // Simplified Chinese when askChinese is set, and whether it covers it.
  static bool Match(const char* family, int weight, bool italic, bool askChinese, FontFile* out, bool* chinese) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (askChinese) FcPatternAddString(pattern, FC_LANG, kChinese);
    // FcFontMatch expects both substitutions, the configuration's rules first and the defaults for
    // what is still unset after them.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    // The match is the nearest font, not necessarily the family asked for, so a family that is not
    // installed still yields a file.
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0;
    FcLangSet* langs = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      // The string belongs to match, so it is copied before the pattern is destroyed.
      out->path = reinterpret_cast<const char*>(file);
      out->index = index;
      *chinese = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                 FcLangSetHasLang(langs, kChinese) == FcLangEqual;
    }
    FcPatternDestroy(match);
    return found;
  }

  std::mutex lock_;  // fontconfig's default configuration is shared as well
  bool loaded_ = false;
  std::vector<MapEntry> entries_;
};

FontMap& TheFontMap() {
  // Built on the first call, even when several threads arrive together.
  static FontMap map;
  return map;
}

}  // namespace

void SetFontMap(std::string_view setting) { TheFontMap().Set(setting); }

bool FindFontFaces(const char* faceGbk, int weight, bool italic, FontFaces* out) {
  if (!faceGbk || !out) return false;
  return TheFontMap().Find(faceGbk, weight, italic, out);
}

}  // namespace platform

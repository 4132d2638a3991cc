#include "platform/glyph_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gbk.h"
#include "platform/mapped_file.h"

namespace platform {
namespace {

constexpr int kDefaultHeight = 12;
constexpr int kMaxHeight = 1000;
constexpr int kMaxBitmapSide = 4096;
constexpr int kBoldWeight = 600;  // from here on a weight is bold
constexpr char32_t kIdeograph = 0x4E00;

// One FreeType library for the process. Opening and closing faces goes through its lock; a
// face itself is used under its font's lock. It is never closed, so that a font destroyed
// during exit still finds it.
struct Library {
  std::mutex lock;
  FT_Library library = nullptr;
};

Library& TheLibrary() {
  static Library* lib = [] {
    auto* l = new Library;
    if (FT_Init_FreeType(&l->library) != 0) l->library = nullptr;
    return l;
  }();
  return *lib;
}

// a * b / c rounded to the nearest, for the positive values of font units and pixels.
int ScaleRounded(long a, long b, long c) { return c > 0 ? static_cast<int>((2 * a * b + c) / (2 * c)) : 0; }

// The GBK code as a Unicode character; false when it is none.
bool CodeToUnicode(UINT code, char32_t* out) {
  std::string bytes;
  if (code <= 0xFF) {
    bytes.push_back(static_cast<char>(code));
  } else if (code <= 0xFFFF && gbk::IsLeadByte(static_cast<unsigned char>(code >> 8))) {
    bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
  } else {
    return false;
  }
  std::u16string ucs = gbk::ToUcs2(bytes);
  // The converter writes '?' for what it cannot convert.
  if (ucs.size() != 1 || (ucs[0] == u'?' && bytes != "?")) return false;
  *out = ucs[0];
  return true;
}

// A rendered glyph before it is packed: one coverage byte (0 to 255) per pixel.
struct Coverage {
  int width = 0;
  int rows = 0;
  int left = 0;
  int top = 0;
  int advance = 0;
  std::vector<std::uint8_t> level;
};

bool ReadBitmap(const FT_Bitmap& bitmap, Coverage* out) {
  int width = static_cast<int>(bitmap.width);
  int rows = static_cast<int>(bitmap.rows);
  if (width < 0 || rows < 0 || width > kMaxBitmapSide || rows > kMaxBitmapSide || bitmap.pitch < 0) return false;
  out->width = width;
  out->rows = rows;
  out->level.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0);
  if (width == 0 || rows == 0) return true;
  if (!bitmap.buffer) return false;
  for (int y = 0; y < rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::uint8_t* dst = out->level.data() + static_cast<std::size_t>(y) * width;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1) {
      int top = bitmap.num_grays - 1;
      for (int x = 0; x < width; ++x) dst[x] = static_cast<std::uint8_t>(std::min(row[x], static_cast<unsigned char>(top)) * 255 / top);
    } else {
      return false;
    }
  }
  return true;
}

// Simulated bold: every pixel also covers its right neighbour, so the glyph grows one pixel.
void Embolden(Coverage* c) {
  if (c->width == 0 || c->rows == 0) return;
  int width = c->width + 1;
  std::vector<std::uint8_t> level(static_cast<std::size_t>(width) * c->rows, 0);
  for (int y = 0; y < c->rows; ++y) {
    const std::uint8_t* src = c->level.data() + static_cast<std::size_t>(y) * c->width;
    std::uint8_t* dst = level.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      std::uint8_t here = x < c->width ? src[x] : 0;
      std::uint8_t left = x > 0 ? src[x - 1] : 0;
      dst[x] = std::max(here, left);
    }
  }
  c->width = width;
  c->level = std::move(level);
}

bool IsClear(const Coverage& c) {
  return std::all_of(c.level.begin(), c.level.end(), [](std::uint8_t v) { return v == 0; });
}

// Sets the pixels with at least half the strongest coverage.
void Threshold(Coverage* c) {
  std::uint8_t strongest = c->level.empty() ? 0 : *std::max_element(c->level.begin(), c->level.end());
  for (std::uint8_t& v : c->level) v = strongest > 0 && 2 * v >= strongest ? 255 : 0;
}

std::size_t RowBytes(UINT format, int width) {
  std::size_t w = static_cast<std::size_t>(width);
  return format == GGO_BITMAP ? (w + 31) / 32 * 4 : (w + 3) / 4 * 4;
}

void Pack(const Coverage& c, UINT format, std::uint8_t* out) {
  std::size_t rowBytes = RowBytes(format, c.width);
  std::memset(out, 0, rowBytes * static_cast<std::size_t>(c.rows));
  for (int y = 0; y < c.rows; ++y) {
    const std::uint8_t* src = c.level.data() + static_cast<std::size_t>(y) * c.width;
    std::uint8_t* row = out + static_cast<std::size_t>(y) * rowBytes;
    for (int x = 0; x < c.width; ++x) {
      if (format == GGO_BITMAP) {
        if (src[x] >= 128) row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
      } else {
        row[x] = static_cast<std::uint8_t>((src[x] * 64 + 127) / 255);
      }
    }
  }
}

// Ascent and descent in font units: the typographic values, whose sum is the em in Chinese
// faces, so that a cell of 12 pixels holds 12-pixel ideographs as in the faces the program
// was made for; the horizontal header's when there are none.
void VerticalUnits(FT_Face face, long* ascent, long* descent) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
    *ascent = os2->sTypoAscender;
    *descent = -os2->sTypoDescender;
  } else {
    *ascent = face->ascender;
    *descent = -face->descender;
  }
}

int FaceWeight(FT_Face face) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWeightClass > 0) return os2->usWeightClass;
  return (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
}

}  // namespace

// The face reads its file from a mapping shared with every other face of that file, which it
// keeps while it lives.
struct GlyphFont::Face {
  std::shared_ptr<const MappedFile> file;
  FT_Face face = nullptr;
  bool embolden = false;
  bool oblique = false;

  ~Face() {
    if (!face) return;
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    FT_Done_Face(face);
  }

  // Embedded bitmap strikes serve 1-bit glyphs when one matches the size; grey and slanted
  // glyphs come from the outlines.
  bool Render(FT_UInt index, UINT format, Coverage* out) const {
    bool mono = format == GGO_BITMAP;
    if (!Load(index, mono, out)) return false;
    // A stem thinner than a pixel can vanish from a 1-bit rendering; the grey one shows it.
    if (mono && IsClear(*out) && !out->level.empty()) {
      if (!Load(index, false, out)) return false;
      Threshold(out);
    }
    if (embolden) {
      Embolden(out);
      ++out->advance;
    }
    return true;
  }

  bool Load(FT_UInt index, bool mono, Coverage* out) const {
    FT_Int32 flags = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    if (!mono || oblique) flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (oblique) FT_GlyphSlot_Oblique(slot);
      if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || !ReadBitmap(slot->bitmap, out)) return false;
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    return true;
  }

  // The 1-bit advance of c, or -1 when the face lacks it.
  int Advance(char32_t c) const {
    FT_UInt index = FT_Get_Char_Index(face, c);
    Coverage coverage;
    if (!index || !Render(index, GGO_BITMAP, &coverage)) return -1;
    return coverage.advance;
  }
};

GlyphFont::GlyphFont() = default;
GlyphFont::~GlyphFont() = default;

std::unique_ptr<GlyphFont> GlyphFont::Create(const LOGFONTA& lf) {
  int height = lf.lfHeight == 0 ? kDefaultHeight : lf.lfHeight;
  if (height > kMaxHeight || height < -kMaxHeight) return nullptr;
  int weight = lf.lfWeight <= FW_DONTCARE ? FW_NORMAL : std::min(lf.lfWeight, 1000);
  bool italic = lf.lfItalic != 0;
  char faceName[LF_FACESIZE + 1] = {};
  std::memcpy(faceName, lf.lfFaceName, LF_FACESIZE);

  FontFaces files;
  if (!FindFontFaces(faceName, weight, italic, &files)) return nullptr;
  std::unique_ptr<GlyphFont> font(new GlyphFont);
  if (!font->OpenFaces(files, weight, italic) || !font->SetHeight(height)) return nullptr;
  TEXTMETRICA& tm = font->metrics_;
  tm.tmWeight = weight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = italic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  tm.tmPitchAndFamily = lf.lfPitchAndFamily;
  tm.tmCharSet = GB2312_CHARSET;
  return font;
}

GlyphFont::Face* GlyphFont::OpenFace(const FontFile& file, int weight, bool italic) {
  Library& lib = TheLibrary();
  auto face = std::make_unique<Face>();
  face->file = MapFileShared(file.path);
  if (!face->file) return nullptr;
  {
    std::lock_guard<std::mutex> guard(lib.lock);
    if (!lib.library || FT_New_Memory_Face(lib.library, face->file->data(), static_cast<FT_Long>(face->file->size()),
                                           file.index, &face->face) != 0) {
      face->face = nullptr;
      return nullptr;
    }
  }
  if (!FT_IS_SCALABLE(face->face) || face->face->units_per_EM == 0) return nullptr;
  face->embolden = weight >= kBoldWeight && FaceWeight(face->face) < kBoldWeight;
  face->oblique = italic && !(face->face->style_flags & FT_STYLE_FLAG_ITALIC);
  faces_.push_back(std::move(face));
  return faces_.back().get();
}

bool GlyphFont::OpenFaces(const FontFaces& files, int weight, bool italic) {
  narrow_ = OpenFace(files.narrow, weight, italic);
  bool sameFace = files.wide.path == files.narrow.path && files.wide.index == files.narrow.index;
  wide_ = sameFace ? narrow_ : OpenFace(files.wide, weight, italic);
  return narrow_ && wide_;
}

// Sizes the faces and measures the cell: a positive height is the cell, a negative one the
// em, both in pixels.
bool GlyphFont::SetHeight(int height) {
  FT_Face narrow = narrow_->face;
  long ascentUnits = 0;
  long descentUnits = 0;
  VerticalUnits(narrow, &ascentUnits, &descentUnits);
  long cellUnits = ascentUnits + descentUnits;
  if (cellUnits <= 0) return false;
  int em = std::max(1, height > 0 ? ScaleRounded(height, narrow->units_per_EM, cellUnits) : -height);
  int cell = height > 0 ? height : std::max(1, ScaleRounded(em, cellUnits, narrow->units_per_EM));
  for (auto& face : faces_) {
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(em)) != 0) return false;
  }
  TEXTMETRICA& tm = metrics_;
  tm.tmHeight = cell;
  // Rounded up, so that the tops of the ideographs stay inside the cell.
  tm.tmAscent = std::clamp(static_cast<int>((cell * ascentUnits + cellUnits - 1) / cellUnits), 0, cell);
  tm.tmDescent = cell - tm.tmAscent;
  tm.tmInternalLeading = std::max(0, cell - em);
  MeasureWidths(em);
  return true;
}

// The half width from the narrow face's average; the full width is what an ideograph of the
// wide face advances (or that face's widest advance when it has none).
void GlyphFont::MeasureWidths(int em) {
  FT_Face narrow = narrow_->face;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(narrow, FT_SFNT_OS2));
  int average = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                    ? ScaleRounded(os2->xAvgCharWidth, em, narrow->units_per_EM) + (narrow_->embolden ? 1 : 0)
                    : narrow_->Advance('x');
  metrics_.tmAveCharWidth = std::max(1, average);
  int full = wide_->Advance(kIdeograph);
  if (full < 0) {
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(wide_->face, FT_SFNT_HHEA));
    full = hhea ? ScaleRounded(hhea->advance_Width_Max, em, wide_->face->units_per_EM) : 0;
  }
  metrics_.tmMaxCharWidth = std::max(metrics_.tmAveCharWidth, full);
}

DWORD GlyphFont::GetGlyphOutline(UINT code, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer) {
  if ((format != GGO_BITMAP && format != GGO_GRAY8_BITMAP) || !metrics) return GDI_ERROR;
  char32_t c = 0;
  if (!CodeToUnicode(code, &c)) return GDI_ERROR;

  std::lock_guard<std::mutex> guard(lock_);
  Face* face = code > 0xFF ? wide_ : narrow_;
  FT_UInt index = FT_Get_Char_Index(face->face, c);
  if (!index) {
    face = face == wide_ ? narrow_ : wide_;
    index = FT_Get_Char_Index(face->face, c);
  }
  Coverage coverage;
  if (!index || !face->Render(index, format, &coverage)) return GDI_ERROR;

  metrics->gmCellIncX = static_cast<std::int16_t>(std::clamp(coverage.advance, -32768, 32767));
  metrics->gmCellIncY = 0;
  if (coverage.width == 0 || coverage.rows == 0 || IsClear(coverage)) {
    metrics->gmBlackBoxX = 1;
    metrics->gmBlackBoxY = 1;
    metrics->gmptGlyphOrigin = {0, 0};
    return 0;
  }
  metrics->gmBlackBoxX = static_cast<UINT>(coverage.width);
  metrics->gmBlackBoxY = static_cast<UINT>(coverage.rows);
  metrics->gmptGlyphOrigin = {coverage.left, coverage.top};
  std::size_t needed = RowBytes(format, coverage.width) * static_cast<std::size_t>(coverage.rows);
  if (!buffer || size == 0) return static_cast<DWORD>(needed);
  if (size < needed) return GDI_ERROR;
  Pack(coverage, format, static_cast<std::uint8_t*>(buffer));
  return static_cast<DWORD>(needed);
}

}  // namespace platform

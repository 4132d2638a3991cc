#include "platform/html/html_page.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/gbk.h"
#include "platform/glyph_font.h"
#include "platform/html/html_limits.h"
#include "platform/html/html_master_css.h"
#include "platform/html/html_source.h"

namespace platform {
namespace {

constexpr int kDefaultFontSize = 12;
constexpr int kMaxFontSize = 200;
constexpr std::size_t kMaxGlyphCacheBytes = 16u << 20;
// Appended text that ends a line at the page's own open elements starts a new block once the
// last block holds this many fragments: a fragment lays out only its own block again.
constexpr int kBlockFragments = 64;
// A block that holds this many ends before the next fragment wherever its text has got to
// (markup the flow reading cannot follow, lines left inside elements the page did not leave
// open): what follows starts again at the page's own open elements.
constexpr int kMaxBlockFragments = 4 * kBlockFragments;
// Where a block's lines begin and end: a block that takes no room and draws nothing.
constexpr char kMarker[] =
    "<div style=\"display:block;margin:0;padding:0;border:0;height:0;float:none;position:static\"></div>";
// The default face, "宋体", spelled in UTF-8 as the engine expects its strings.
const char* DefaultFaceUtf8() {
  static const char kName[] = "\xE5\xAE\x8B\xE4\xBD\x93";
  return kName;
}

struct Glyph {
  bool valid = false;
  GLYPHMETRICS metrics{};
  std::vector<std::uint8_t> bits;  // 65 levels, rows padded to 4 bytes
};

// A face at one size, shared by every font handle that asks for it, with its glyphs.
struct Face {
  std::unique_ptr<GlyphFont> font;
  std::unordered_map<UINT, Glyph> glyphs;
  std::size_t cachedBytes = 0;

  const Glyph& GlyphOf(UINT code) {
    auto found = glyphs.find(code);
    if (found != glyphs.end()) return found->second;
    if (cachedBytes > kMaxGlyphCacheBytes) {
      glyphs.clear();
      cachedBytes = 0;
    }
    Glyph g;
    DWORD size = font->GetGlyphOutline(code, GGO_GRAY8_BITMAP, &g.metrics, 0, nullptr);
    if (size != GDI_ERROR) {
      g.bits.resize(size);
      g.valid = size == 0 || font->GetGlyphOutline(code, GGO_GRAY8_BITMAP, &g.metrics, size, g.bits.data()) == size;
    }
    cachedBytes += g.bits.size() + sizeof(Glyph);
    return glyphs.emplace(code, std::move(g)).first->second;
  }
};

struct FontHandle {
  std::shared_ptr<Face> face;
  unsigned decoration = 0;
};

// Where litehtml draws: the pixels and the clip rectangles it has set.
struct Target {
  std::uint32_t* pixels;
  int pitch;
  int width;
  int height;
  std::vector<RECT> clips;

  RECT Clip() const {
    RECT r{0, 0, width, height};
    for (const RECT& c : clips) {
      r = RECT{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
               std::min(r.bottom, c.bottom)};
    }
    return r;
  }
  std::uint32_t* Row(int y) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
    return reinterpret_cast<std::uint32_t*>(bytes);
  }
};

std::uint32_t Blend(std::uint32_t dst, std::uint32_t rgb, unsigned alpha) {
  if (alpha >= 255) return 0xFF000000u | rgb;
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    unsigned s = (rgb >> shift) & 0xFF;
    unsigned d = (dst >> shift) & 0xFF;
    out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}

std::uint32_t RgbOf(const litehtml::web_color& c) {
  return (static_cast<std::uint32_t>(c.red) << 16) | (static_cast<std::uint32_t>(c.green) << 8) | c.blue;
}

void FillRect(Target& t, int x, int y, int w, int h, const litehtml::web_color& colour) {
  if (colour.alpha == 0 || w <= 0 || h <= 0) return;
  RECT clip = t.Clip();
  long long left = std::max<long long>(x, clip.left);
  long long top = std::max<long long>(y, clip.top);
  long long right = std::min<long long>(static_cast<long long>(x) + w, clip.right);
  long long bottom = std::min<long long>(static_cast<long long>(y) + h, clip.bottom);
  std::uint32_t rgb = RgbOf(colour);
  for (long long row = top; row < bottom; ++row) {
    std::uint32_t* p = t.Row(static_cast<int>(row));
    for (long long col = left; col < right; ++col) p[col] = Blend(p[col], rgb, colour.alpha);
  }
}

void DrawGlyph(Target& t, const Glyph& g, int penX, int baseline, const litehtml::web_color& colour) {
  if (!g.valid || g.bits.empty()) return;
  RECT clip = t.Clip();
  int rowBytes = static_cast<int>((g.metrics.gmBlackBoxX + 3) & ~3u);
  int left = penX + g.metrics.gmptGlyphOrigin.x;
  int top = baseline - g.metrics.gmptGlyphOrigin.y;
  std::uint32_t rgb = RgbOf(colour);
  for (int row = 0; row < static_cast<int>(g.metrics.gmBlackBoxY); ++row) {
    int y = top + row;
    if (y < clip.top || y >= clip.bottom) continue;
    if (static_cast<std::size_t>(row + 1) * static_cast<std::size_t>(rowBytes) > g.bits.size()) return;
    const std::uint8_t* src = g.bits.data() + static_cast<std::size_t>(row) * rowBytes;
    std::uint32_t* dst = t.Row(y);
    for (int col = 0; col < static_cast<int>(g.metrics.gmBlackBoxX); ++col) {
      int x = left + col;
      if (x < clip.left || x >= clip.right || src[col] == 0) continue;
      unsigned alpha = std::min<unsigned>(src[col], 64) * 255 / 64 * colour.alpha / 255;
      dst[x] = Blend(dst[x], rgb, alpha);
    }
  }
}

// The GBK character codes of a UTF-8 text.
std::vector<UINT> CodesOf(const char* utf8) {
  std::string_view view(utf8);
  bool ascii = std::all_of(view.begin(), view.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string text = ascii ? std::string(view) : gbk::FromUtf8(view);
  std::vector<UINT> codes;
  codes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (gbk::IsLeadByte(c) && i + 1 < text.size()) {
      codes.push_back((static_cast<UINT>(c) << 8) | static_cast<unsigned char>(text[++i]));
    } else {
      codes.push_back(c);
    }
  }
  return codes;
}

int Advance(Face& face, UINT code) {
  const Glyph& g = face.GlyphOf(code);
  return g.valid ? g.metrics.gmCellIncX : face.font->GetTextMetrics().tmAveCharWidth;
}

// The first family of a CSS font list, without quotes, as a GBK face name that fits.
std::string FirstFamily(const char* list) {
  std::string s = list != nullptr ? list : "";
  s = s.substr(0, s.find(','));
  auto blank = [](unsigned char c) { return std::isspace(c) != 0 || c == '"' || c == '\''; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t start = 0;
  while (start < s.size() && blank(static_cast<unsigned char>(s[start]))) ++start;
  std::string face = gbk::FromUtf8(s.substr(start));
  return face.substr(0, gbk::CutAtBoundary(face, LF_FACESIZE - 1));
}

litehtml::context& SharedContext() {
  static litehtml::context* context = [] {
    auto* c = new litehtml::context();
    c->load_master_stylesheet(kHtmlMasterCss);
    return c;
  }();
  return *context;
}

litehtml::element::ptr LastChildNamed(const litehtml::element::ptr& parent, const std::string& name) {
  for (std::size_t i = parent->get_children_count(); i-- > 0;) {
    litehtml::element::ptr child = parent->get_child(static_cast<int>(i));
    if (child && name == child->get_tagName()) return child;
  }
  return nullptr;
}

// The element at path below the body, as far as the document has it: *found is how many of
// the path's steps it took.
litehtml::element::ptr ElementAt(const litehtml::document::ptr& document, const std::vector<std::string>& path,
                                 std::size_t* found) {
  *found = 0;
  litehtml::element::ptr parent = document && document->root() ? LastChildNamed(document->root(), "body") : nullptr;
  for (const std::string& name : path) {
    litehtml::element::ptr child = parent ? LastChildNamed(parent, name) : nullptr;
    if (!child) break;
    parent = std::move(child);
    ++*found;
  }
  return parent;
}

// No element below parent floats or is positioned: what follows it is laid out as if it began
// a page of its own.
bool FlowsPlainly(const litehtml::element::ptr& parent) {
  std::vector<litehtml::element::ptr> stack{parent};
  while (!stack.empty()) {
    litehtml::element::ptr e = std::move(stack.back());
    stack.pop_back();
    if (e != parent && (e->get_float() != litehtml::float_none ||
                        e->get_element_position() != litehtml::element_position_static)) {
      return false;
    }
    for (std::size_t i = 0; i < e->get_children_count(); ++i) stack.push_back(e->get_child(static_cast<int>(i)));
  }
  return true;
}

// Parses html into parent's children. litehtml parses a fragment as a whole page and adds
// that page's html element: its body's children move up into parent and the frame goes.
bool AppendChildren(litehtml::document& document, const litehtml::element::ptr& parent, const std::string& html) {
  std::size_t before = parent->get_children_count();
  document.append_children_from_utf8(*parent, html.c_str());
  if (parent->get_children_count() != before + 1) return false;
  litehtml::element::ptr frame = parent->get_child(static_cast<int>(before));
  litehtml::element::ptr body = frame ? LastChildNamed(frame, "body") : nullptr;
  if (!body || std::strcmp(frame->get_tagName(), "html") != 0) return false;
  std::vector<litehtml::element::ptr> children;
  for (std::size_t i = 0; i < body->get_children_count(); ++i) children.push_back(body->get_child(static_cast<int>(i)));
  parent->removeChild(frame);
  for (const auto& child : children) {
    body->removeChild(child);
    parent->appendChild(child);
  }
  return true;
}

litehtml::element::ptr LastChild(const litehtml::element::ptr& parent) {
  std::size_t count = parent->get_children_count();
  return count > 0 ? parent->get_child(static_cast<int>(count - 1)) : nullptr;
}

litehtml::element::ptr AppendMarker(litehtml::document& document, const litehtml::element::ptr& parent) {
  return AppendChildren(document, parent, kMarker) ? LastChild(parent) : nullptr;
}

// A run of the page laid out as a document of its own: the page's own text, then, where
// appended text lands, a start marker and the block's fragments. The first block has no start
// marker; every block but the last ends with an end marker. A block is drawn only between
// where its lines begin and where the next block's begin, moved to its place on the page.
// Its layout is kept, its document only while it is needed; it is made again from the page's
// text and the block's own when the block is needed again.
struct Block {
  std::string text;  // its fragments as written, UTF-8
  int fragments = 0;
  bool sealed = false;  // a later block follows
  litehtml::document::ptr document;
  litehtml::element::ptr start;
  litehtml::element::ptr end;
  bool current = false;    // the document holds the text (and the end marker once sealed)
  int renderedWidth = -1;  // the width the document is laid out for
  bool shown = false;      // the last drawing showed it
  // Its layout at laidWidth.
  int laidWidth = -1;
  int startY = 0;  // where its lines begin in its document
  int height = 0;  // the rows it shows
  int width = 0;
  long long top = 0;  // where it begins on the page
};

}  // namespace

struct HtmlPage::Impl final : litehtml::document_container {
  static constexpr std::size_t kNone = SIZE_MAX;

  // The page's own text: what was set, or the first text written to an empty page. Every
  // later write is a fragment appended at its end.
  std::string prefix;
  bool started = false;
  // The page's own text as it is laid out, and the open elements its end leaves.
  std::string prefixText;
  std::vector<std::string> prefixOpen;
  bool prefixRead = false;
  std::deque<Block> blocks = std::deque<Block>(1);
  HtmlFlow flow;  // where the next fragment lands
  std::size_t bytes = 0;  // of the source
  int fragments = 0;
  bool placed = false;
  int viewWidth = 0;
  int viewHeight = 0;
  int laidHeight = 0;  // the view's height the first and last blocks are laid out for
  int width = 0;
  std::size_t hovered = kNone;
  std::map<std::tuple<std::string, int, int, bool>, std::shared_ptr<Face>> faces;
  std::string clickedLink;
  bool clicked = false;
  bool overLink = false;
  Target* target = nullptr;

  void Reset(std::string text) {
    blocks.clear();
    blocks.emplace_back();
    prefix = std::move(text);
    started = !prefix.empty();
    prefixRead = false;
    bytes = prefix.size();
    fragments = 0;
    placed = false;
    hovered = kNone;
  }

  void ReadPrefix() {
    if (prefixRead) return;
    prefixText = LimitHtmlPage(prefix);
    // Where the reading cannot follow the page to its end, its lines land where it got to.
    HtmlFlow read;
    FollowHtml(prefixText, false, &read);
    prefixOpen = std::move(read.open);
    flow = HtmlFlow{prefixOpen, true};
    prefixRead = true;
  }

  bool Fits(std::size_t more, std::size_t maxBytes) const { return more <= maxBytes && bytes <= maxBytes - more; }

  bool Append(std::string_view utf8, std::size_t maxBytes) {
    utf8 = utf8.substr(0, utf8.find('\0'));
    if (!started) {
      if (utf8.size() > maxBytes) return false;
      Reset(std::string(utf8));
      started = true;
      return true;
    }
    while (!Fits(utf8.size(), maxBytes) && DropOldest()) {}
    if (!Fits(utf8.size(), maxBytes)) return false;
    ReadPrefix();
    if (EndsBlock()) StartBlock();
    AddFragment(utf8);
    while (fragments > HtmlPage::kMaxFragments && DropOldest()) {}
    return true;
  }

  // The fragment goes into the last block's document where the parser would put it; one the
  // flow reading cannot follow has the block made again from its text, and the reading starts
  // again from the block's start.
  void AddFragment(std::string_view utf8) {
    Block& b = blocks.back();
    HtmlFlow next = flow;
    bool followed = flow.certain && FollowHtml(utf8, true, &next);
    bool added = followed && b.current && AppendAt(b, flow.open, utf8);
    b.text.append(utf8);
    ++b.fragments;
    ++fragments;
    bytes += utf8.size();
    b.laidWidth = -1;
    b.renderedWidth = -1;
    b.current = added;
    if (followed) {
      flow = std::move(next);
    } else {
      flow = HtmlFlow{prefixOpen, true};
      FollowHtml(b.text, true, &flow);
    }
  }

  bool AppendAt(Block& b, const std::vector<std::string>& path, std::string_view utf8) {
    std::size_t found = 0;
    litehtml::element::ptr parent = ElementAt(b.document, path, &found);
    int depth = static_cast<int>(path.size()) + 2;  // html and body
    return parent && found == path.size() &&
           AppendChildren(*b.document, parent, LimitHtmlFragment(utf8, depth));
  }

  // The last block ends before the next fragment once it is full and its lines end at the
  // page's own open elements with nothing in them that could reach past their end, or once it
  // holds the most a block may.
  bool EndsBlock() {
    const Block& b = blocks.back();
    if (b.fragments >= kMaxBlockFragments) return true;
    if (b.fragments < kBlockFragments || !flow.certain || flow.open != prefixOpen) return false;
    if (!EnsureDocument(blocks.size() - 1)) return false;
    std::size_t found = 0;
    litehtml::element::ptr parent = ElementAt(b.document, prefixOpen, &found);
    litehtml::element::ptr last = parent ? LastChild(parent) : nullptr;
    return last && std::strcmp(last->get_tagName(), "br") == 0 && FlowsPlainly(parent);
  }

  void StartBlock() {
    Block& last = blocks.back();
    last.sealed = true;
    last.laidWidth = -1;
    last.renderedWidth = -1;
    last.text.shrink_to_fit();
    if (last.current) {
      std::size_t found = 0;
      litehtml::element::ptr parent = ElementAt(last.document, prefixOpen, &found);
      last.end = parent ? AppendMarker(*last.document, parent) : nullptr;
      last.current = last.end != nullptr;
    }
    blocks.emplace_back();
    flow = HtmlFlow{prefixOpen, true};
  }

  // The oldest appended fragments leave, a block at a time (the first block keeps the page's
  // own text); false when all there is to drop is in the last block.
  bool DropOldest() {
    std::size_t at = blocks.front().fragments > 0 ? 0 : 1;
    if (at + 1 >= blocks.size()) return false;
    bytes -= blocks[at].text.size();
    fragments -= blocks[at].fragments;
    if (at == 0) {
      blocks.front() = Block{};
      blocks.front().sealed = true;
    } else {
      blocks.erase(blocks.begin() + 1);
    }
    if (hovered == at) {
      hovered = kNone;
    } else if (hovered != kNone && hovered > at) {
      hovered -= at;
    }
    placed = false;
    return true;
  }

  // Makes the block's document from the page's text and its own when it has none that holds
  // them; false when litehtml made none.
  bool EnsureDocument(std::size_t i) {
    Block& b = blocks[i];
    if (b.current) return true;
    b.document = litehtml::document::createFromUTF8(prefixText.c_str(), this, &SharedContext());
    b.start = nullptr;
    b.end = nullptr;
    b.renderedWidth = -1;
    b.current = b.document != nullptr;
    std::size_t found = 0;
    litehtml::element::ptr parent = ElementAt(b.document, prefixOpen, &found);
    if (!parent) return b.current;
    if (i > 0) b.start = AppendMarker(*b.document, parent);
    if (!b.text.empty()) AppendChildren(*b.document, parent, LimitHtmlFragment(b.text, static_cast<int>(found) + 2));
    if (b.sealed) b.end = AppendMarker(*b.document, parent);
    return true;
  }

  // Lays the block out for the view's width unless its layout (and, withDocument, its
  // document) is laid out for it; true when its size may have changed.
  bool LayOut(std::size_t i, bool withDocument) {
    Block& b = blocks[i];
    bool ready = b.current && b.renderedWidth == viewWidth;
    if (b.laidWidth == viewWidth && (ready || !withDocument)) return false;
    if (!EnsureDocument(i)) {
      b.laidWidth = viewWidth;
      b.height = 0;
      b.width = 0;
      return true;
    }
    if (b.renderedWidth != viewWidth) {
      b.document->render(std::max(viewWidth, 1));
      b.renderedWidth = viewWidth;
    }
    int startY = b.start ? b.start->get_placement().y : 0;
    int endY = b.end ? b.end->get_placement().y : b.document->height();
    bool changed = b.laidWidth != viewWidth || b.startY != startY || b.height != endY - startY ||
                   b.width != b.document->width();
    b.laidWidth = viewWidth;
    b.startY = startY;
    b.height = endY - startY;
    b.width = b.document->width();
    return changed;
  }

  // Each block's place on the page: it starts where the one before it ends.
  void Place() {
    width = 0;
    long long top = 0;
    for (Block& b : blocks) {
      b.top = top;
      top += b.height;
      width = std::max(width, b.width);
    }
    placed = true;
  }

  // Documents go but for the last two blocks (with the view at the page's end, both are on
  // it), those the last drawing showed and the one under the mouse.
  void Release() {
    for (std::size_t i = 0; i + 2 < blocks.size(); ++i) {
      Block& b = blocks[i];
      if (b.shown || i == hovered || !b.document) continue;
      b.document = nullptr;
      b.start = nullptr;
      b.end = nullptr;
      b.current = false;
      b.renderedWidth = -1;
    }
  }

  void Update() {
    ReadPrefix();
    // The view's height reaches the page's own text, in the first block, and the page's
    // background below its end, in the last.
    if (laidHeight != viewHeight) {
      for (Block* b : {&blocks.front(), &blocks.back()}) {
        b->laidWidth = -1;
        b->renderedWidth = -1;
      }
      laidHeight = viewHeight;
    }
    bool moved = !placed;
    for (std::size_t i = 0; i < blocks.size(); ++i) moved = LayOut(i, false) || moved;
    if (moved) Place();
    Release();
  }

  int Height() const {
    const Block& b = blocks.back();
    return static_cast<int>(std::clamp<long long>(b.top + b.height, 0, INT32_MAX));
  }

  // The page rows block i shows: the first from the top of everything, the last to its end.
  std::pair<long long, long long> Rows(std::size_t i) const {
    const Block& b = blocks[i];
    return {i == 0 ? INT32_MIN : b.top, i + 1 == blocks.size() ? INT32_MAX : b.top + b.height};
  }

  // The block that shows page row y.
  std::size_t BlockAt(int y) const {
    std::size_t i = 0;
    while (i + 1 < blocks.size() && Rows(i).second <= y) ++i;
    return i;
  }

  std::shared_ptr<Face> FindFace(const std::string& name, int size, int weight, bool italic) {
    auto key = std::make_tuple(name, size, weight, italic);
    auto found = faces.find(key);
    if (found != faces.end()) return found->second;
    LOGFONTA lf{};
    lf.lfHeight = -size;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = GB2312_CHARSET;
    std::memcpy(lf.lfFaceName, name.data(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1));
    auto face = std::make_shared<Face>();
    face->font = GlyphFont::Create(lf);
    if (!face->font) return nullptr;
    faces.emplace(key, face);
    return face;
  }

  // ---- litehtml::document_container ----
  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    size = std::clamp(size, 1, kMaxFontSize);
    weight = std::clamp(weight, 100, 900);
    bool slanted = italic == litehtml::fontStyleItalic;
    std::shared_ptr<Face> face = FindFace(FirstFamily(faceName), size, weight, slanted);
    if (!face) face = FindFace(gbk::FromUtf8(DefaultFaceUtf8()), size, weight, slanted);
    if (!face) return 0;
    if (fm != nullptr) {
      const TEXTMETRICA& tm = face->font->GetTextMetrics();
      fm->ascent = tm.tmAscent;
      fm->descent = tm.tmDescent;
      fm->height = tm.tmHeight;
      fm->x_height = std::max(1, tm.tmAscent / 2);
      fm->draw_spaces = slanted || decoration != 0;
    }
    return reinterpret_cast<litehtml::uint_ptr>(new FontHandle{std::move(face), decoration});
  }

  void delete_font(litehtml::uint_ptr hFont) override { delete reinterpret_cast<FontHandle*>(hFont); }

  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
    auto* f = reinterpret_cast<FontHandle*>(hFont);
    if (f == nullptr || text == nullptr) return 0;
    long long width = 0;
    for (UINT code : CodesOf(text)) width += Advance(*f->face, code);
    return static_cast<int>(std::min<long long>(width, 1 << 24));
  }

  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override {
    auto* t = reinterpret_cast<Target*>(hdc);
    auto* f = reinterpret_cast<FontHandle*>(hFont);
    if (t == nullptr || f == nullptr || text == nullptr) return;
    const TEXTMETRICA& tm = f->face->font->GetTextMetrics();
    int baseline = pos.y + tm.tmAscent;
    long long pen = pos.x;
    for (UINT code : CodesOf(text)) {
      if (pen > t->width) break;
      DrawGlyph(*t, f->face->GlyphOf(code), static_cast<int>(pen), baseline, color);
      pen += Advance(*f->face, code);
    }
    int width = static_cast<int>(std::min<long long>(pen - pos.x, 1 << 24));
    if (f->decoration & litehtml::font_decoration_underline) FillRect(*t, pos.x, baseline + 1, width, 1, color);
    if (f->decoration & litehtml::font_decoration_linethrough) {
      FillRect(*t, pos.x, baseline - tm.tmAscent / 3, width, 1, color);
    }
  }

  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return kDefaultFontSize; }
  const litehtml::tchar_t* get_default_font_name() const override { return DefaultFaceUtf8(); }

  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    auto* t = reinterpret_cast<Target*>(hdc);
    if (t == nullptr || marker.marker_type == litehtml::list_style_type_none) return;
    int side = std::max(2, marker.pos.width / 2);
    FillRect(*t, marker.pos.x, marker.pos.y + (marker.pos.height - side) / 2, side, side, marker.color);
  }

  // Images are not fetched: they take no room and show nothing.
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
  }

  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    auto* t = reinterpret_cast<Target*>(hdc);
    if (t == nullptr) return;
    FillRect(*t, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height, bg.color);
  }

  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p, bool) override {
    auto* t = reinterpret_cast<Target*>(hdc);
    if (t == nullptr) return;
    auto shown = [](const litehtml::border& side) {
      return side.width > 0 && side.style != litehtml::border_style_none && side.style != litehtml::border_style_hidden;
    };
    if (shown(b.top)) FillRect(*t, p.x, p.y, p.width, b.top.width, b.top.color);
    if (shown(b.bottom)) FillRect(*t, p.x, p.bottom() - b.bottom.width, p.width, b.bottom.width, b.bottom.color);
    if (shown(b.left)) FillRect(*t, p.x, p.y, b.left.width, p.height, b.left.color);
    if (shown(b.right)) FillRect(*t, p.right() - b.right.width, p.y, b.right.width, p.height, b.right.color);
  }

  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}

  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override {
    clickedLink = url != nullptr ? url : "";
    clicked = true;
  }

  void set_cursor(const litehtml::tchar_t* cursor) override {
    overLink = cursor != nullptr && std::strcmp(cursor, "pointer") == 0;
  }

  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    if (tt == litehtml::text_transform_uppercase) {
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (tt == litehtml::text_transform_lowercase) {
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }

  // Outside style sheets are not fetched.
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}

  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool validX, bool validY) override {
    if (target == nullptr) return;
    RECT r{validX ? pos.x : INT32_MIN, validY ? pos.y : INT32_MIN, validX ? pos.right() : INT32_MAX,
           validY ? pos.bottom() : INT32_MAX};
    target->clips.push_back(r);
  }

  void del_clip() override {
    if (target != nullptr && !target->clips.empty()) target->clips.pop_back();
  }

  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, viewWidth, viewHeight);
  }

  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }

  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = viewWidth;
    media.height = viewHeight;
    media.device_width = viewWidth;
    media.device_height = viewHeight;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
  }

  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "zh";
    culture = "CN";
  }
};


HtmlPage::HtmlPage() : impl_(std::make_unique<Impl>()) {}

HtmlPage::~HtmlPage() {
  // The documents' fonts are deleted through the container: they go first.
  impl_->blocks.clear();
}

void HtmlPage::SetSource(std::string utf8) { impl_->Reset(std::move(utf8)); }

bool HtmlPage::Append(std::string_view utf8, std::size_t maxBytes) { return impl_->Append(utf8, maxBytes); }

std::string HtmlPage::GetSource() const {
  std::string source;
  source.reserve(impl_->bytes);
  source += impl_->prefix;
  for (const Block& b : impl_->blocks) source += b.text;
  return source;
}

void HtmlPage::Layout(int width, int height) {
  impl_->viewWidth = std::max(width, 0);
  impl_->viewHeight = std::max(height, 0);
  impl_->Update();
}

int HtmlPage::GetWidth() {
  impl_->Update();
  return impl_->width;
}

int HtmlPage::GetHeight() {
  impl_->Update();
  return impl_->Height();
}

void HtmlPage::Draw(std::uint32_t* pixels, int pitch, int width, int height, POINT scroll) {
  Impl& p = *impl_;
  p.Update();
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  auto band = [&](std::size_t i) {
    auto [top, bottom] = p.Rows(i);
    return std::make_pair(std::max<long long>(top - scroll.y, 0), std::min<long long>(bottom - scroll.y, height));
  };
  // Blocks made again for the view may come out a pixel apart from their kept layout.
  bool moved = false;
  for (std::size_t i = 0; i < p.blocks.size(); ++i) {
    if (band(i).first < band(i).second) moved = p.LayOut(i, true) || moved;
  }
  if (moved) p.Place();
  for (std::size_t i = 0; i < p.blocks.size(); ++i) {
    Block& b = p.blocks[i];
    auto [top, bottom] = band(i);
    b.shown = top < bottom;
    if (!b.shown) continue;
    p.LayOut(i, true);
    if (!b.document) continue;
    RECT rows{INT32_MIN, static_cast<int>(top), INT32_MAX, static_cast<int>(bottom)};
    Target target{pixels, pitch, width, height, {rows}};
    p.target = &target;
    litehtml::position clip(0, rows.top, width, rows.bottom - rows.top);
    long long y = b.top - b.startY - scroll.y;
    b.document->draw(reinterpret_cast<litehtml::uint_ptr>(&target), -scroll.x,
                     static_cast<int>(std::clamp<long long>(y, INT32_MIN, INT32_MAX)), &clip);
    p.target = nullptr;
  }
  p.Release();
}

namespace {

// A litehtml mouse call on the block under page point (x, y), in its own coordinates; the
// block the mouse was over before hears that it left.
template <typename Call>
bool OnBlockAt(HtmlPage::Impl& p, int y, Call call) {
  p.Update();
  std::size_t at = p.BlockAt(y);
  litehtml::position::vector boxes;
  bool changed = false;
  if (at != p.hovered && p.hovered < p.blocks.size() && p.blocks[p.hovered].document) {
    changed = p.blocks[p.hovered].document->on_mouse_leave(boxes) && !boxes.empty();
    boxes.clear();
  }
  p.hovered = at;
  if (p.LayOut(at, true)) p.Place();
  const Block& b = p.blocks[at];
  if (!b.document) return changed;
  long long docY = static_cast<long long>(y) - (b.top - b.startY);
  return call(*b.document, static_cast<int>(std::clamp<long long>(docY, INT32_MIN, INT32_MAX)), boxes) || changed;
}

}  // namespace

bool HtmlPage::MouseOver(int x, int y, int viewX, int viewY) {
  return OnBlockAt(*impl_, y, [&](litehtml::document& d, int docY, litehtml::position::vector& boxes) {
    return d.on_mouse_over(x, docY, viewX, viewY, boxes) && !boxes.empty();
  });
}

bool HtmlPage::LButtonDown(int x, int y, int viewX, int viewY) {
  return OnBlockAt(*impl_, y, [&](litehtml::document& d, int docY, litehtml::position::vector& boxes) {
    return d.on_lbutton_down(x, docY, viewX, viewY, boxes) && !boxes.empty();
  });
}

bool HtmlPage::LButtonUp(int x, int y, int viewX, int viewY, std::string* link) {
  impl_->clicked = false;
  bool changed = OnBlockAt(*impl_, y, [&](litehtml::document& d, int docY, litehtml::position::vector& boxes) {
    return d.on_lbutton_up(x, docY, viewX, viewY, boxes) && !boxes.empty();
  });
  if (impl_->clicked && link != nullptr) *link = impl_->clickedLink;
  return changed;
}

bool HtmlPage::OverLink() const { return impl_->overLink; }

}  // namespace platform

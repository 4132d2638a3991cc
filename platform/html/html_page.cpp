#include "platform/html/html_page.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cstring>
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

// A fragment waiting to be added to the document, and the open elements it goes into.
struct PendingFragment {
  std::vector<std::string> path;
  std::string html;
};

litehtml::element::ptr LastChildNamed(const litehtml::element::ptr& parent, const std::string& name) {
  for (std::size_t i = parent->get_children_count(); i-- > 0;) {
    litehtml::element::ptr child = parent->get_child(static_cast<int>(i));
    if (child && name == child->get_tagName()) return child;
  }
  return nullptr;
}

litehtml::element::ptr ElementAt(const litehtml::document::ptr& document, const std::vector<std::string>& path) {
  litehtml::element::ptr parent = document && document->root() ? LastChildNamed(document->root(), "body") : nullptr;
  for (const std::string& name : path) parent = parent ? LastChildNamed(parent, name) : nullptr;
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

}  // namespace

namespace {

// A run of the page laid out as a document of its own: the page's text up to where appending
// began, then its own fragments after a start marker. The first block holds the page's text
// and its first fragments, without a marker. A block is drawn only between where its lines
// begin and where the next block's begin, moved to its place on the page.
struct Block {
  litehtml::document::ptr document;
  litehtml::element::ptr start;  // null for the first block
  litehtml::element::ptr end;    // null for the last
  int fragments = 0;
  int laidWidth = -1;
  int offset = 0;                // page y of the document's y 0
  long long top = INT32_MIN;     // the page rows it shows, top to bottom
  long long bottom = INT32_MAX;
};

}  // namespace

struct HtmlPage::Impl final : litehtml::document_container {
  std::string source;
  std::vector<Block> blocks;
  bool sourceChanged = true;
  // The text the blocks start from and the open elements it leaves.
  std::string prefix;
  std::vector<std::string> prefixOpen;
  // What the source's end leaves open, and the fragments not yet in the document.
  HtmlFlow flow;
  std::vector<PendingFragment> pending;
  int viewWidth = 0;
  int viewHeight = 0;
  int width = 0;
  std::size_t hovered = 0;
  std::map<std::tuple<std::string, int, int, bool>, std::shared_ptr<Face>> faces;
  std::string clickedLink;
  bool clicked = false;
  bool overLink = false;
  Target* target = nullptr;

  void Update() {
    if (!sourceChanged && !pending.empty()) {
      sourceChanged = !AppendPending();
      pending.clear();
    }
    if (sourceChanged) Parse();
    bool moved = false;
    for (Block& b : blocks) {
      if (b.laidWidth == viewWidth) continue;
      b.document->render(std::max(viewWidth, 1));
      b.laidWidth = viewWidth;
      moved = true;
    }
    if (moved) Place();
  }

  void Parse() {
    blocks.clear();
    hovered = 0;
    std::string text = LimitHtmlPage(source);
    Block first;
    first.document = litehtml::document::createFromUTF8(text.c_str(), this, &SharedContext());
    if (first.document) blocks.push_back(std::move(first));
    flow = HtmlFlow{};
    FollowHtml(text, false, &flow);
    // Text appended to a page the limits changed lands where only a whole parse can tell.
    flow.certain = flow.certain && text == source;
    prefix = std::move(text);
    prefixOpen = flow.open;
    sourceChanged = false;
  }

  // Each block's place on the page: it starts where the one before it ends.
  void Place() {
    width = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      Block& b = blocks[i];
      if (i > 0) {
        b.top = blocks[i - 1].bottom;
        b.offset = static_cast<int>(std::clamp<long long>(b.top - b.start->get_placement().y, INT32_MIN, INT32_MAX));
      }
      b.bottom = b.end ? static_cast<long long>(b.end->get_placement().y) + b.offset : INT32_MAX;
      width = std::max(width, b.document->width());
    }
  }

  int Height() const {
    if (blocks.empty()) return 0;
    long long h = static_cast<long long>(blocks.back().document->height()) + blocks.back().offset;
    return static_cast<int>(std::clamp<long long>(h, 0, INT32_MAX));
  }

  // The block that shows page row y.
  std::size_t BlockAt(int y) const {
    std::size_t i = 0;
    while (i + 1 < blocks.size() && blocks[i].bottom <= y) ++i;
    return i;
  }

  // Adds the waiting fragments where the parser would have put them; false when the document
  // is not what their paths expect (it is then parsed again whole).
  bool AppendPending() {
    if (blocks.empty()) return false;
    for (const PendingFragment& f : pending) {
      if (EndsBlock(f) && !StartBlock()) return false;
      Block& b = blocks.back();
      litehtml::element::ptr parent = ElementAt(b.document, f.path);
      int depth = static_cast<int>(f.path.size()) + 2;  // html and body
      if (!parent || !AppendChildren(*b.document, parent, LimitHtmlFragment(f.html, depth))) return false;
      ++b.fragments;
      b.laidWidth = -1;
    }
    return true;
  }

  // A fragment begins a new block when the last block is full and ends a line at the page's
  // own open elements, with nothing in it that could reach past its end.
  bool EndsBlock(const PendingFragment& f) const {
    const Block& b = blocks.back();
    if (b.fragments < kBlockFragments || f.path != prefixOpen) return false;
    litehtml::element::ptr parent = ElementAt(b.document, f.path);
    std::size_t count = parent ? parent->get_children_count() : 0;
    litehtml::element::ptr last = count > 0 ? parent->get_child(static_cast<int>(count - 1)) : nullptr;
    return last && std::strcmp(last->get_tagName(), "br") == 0 && FlowsPlainly(parent);
  }

  bool StartBlock() {
    Block next;
    next.document = litehtml::document::createFromUTF8(prefix.c_str(), this, &SharedContext());
    litehtml::element::ptr start = ElementAt(next.document, prefixOpen);
    litehtml::element::ptr end = ElementAt(blocks.back().document, prefixOpen);
    if (!start || !end || !AppendChildren(*next.document, start, kMarker) ||
        !AppendChildren(*blocks.back().document, end, kMarker)) {
      return false;
    }
    next.start = start->get_child(static_cast<int>(start->get_children_count() - 1));
    blocks.back().end = end->get_child(static_cast<int>(end->get_children_count() - 1));
    blocks.back().laidWidth = -1;
    blocks.push_back(std::move(next));
    return true;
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

void HtmlPage::SetSource(std::string utf8) {
  impl_->source = std::move(utf8);
  impl_->sourceChanged = true;
  impl_->pending.clear();
}

bool HtmlPage::Append(std::string_view utf8, std::size_t maxBytes) {
  Impl& p = *impl_;
  if (utf8.size() > maxBytes || p.source.size() > maxBytes - utf8.size()) return false;
  p.source.append(utf8);
  // A fragment the flow reading can follow is added to the document as it stands; anything
  // else has the whole source parsed again.
  HtmlFlow next = p.flow;
  if (!p.sourceChanged && !p.blocks.empty() && p.flow.certain && FollowHtml(utf8, true, &next)) {
    p.pending.push_back(PendingFragment{p.flow.open, std::string(utf8)});
    p.flow = std::move(next);
  } else {
    p.sourceChanged = true;
    p.pending.clear();
  }
  return true;
}

const std::string& HtmlPage::GetSource() const { return impl_->source; }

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
  for (const Block& b : p.blocks) {
    long long top = std::max<long long>(b.top - scroll.y, 0);
    long long bottom = std::min<long long>(b.bottom - scroll.y, height);
    if (top >= bottom) continue;
    RECT band{INT32_MIN, static_cast<int>(top), INT32_MAX, static_cast<int>(bottom)};
    Target target{pixels, pitch, width, height, {band}};
    p.target = &target;
    litehtml::position clip(0, band.top, width, band.bottom - band.top);
    long long y = static_cast<long long>(b.offset) - scroll.y;
    b.document->draw(reinterpret_cast<litehtml::uint_ptr>(&target), -scroll.x,
                     static_cast<int>(std::clamp<long long>(y, INT32_MIN, INT32_MAX)), &clip);
    p.target = nullptr;
  }
}

namespace {

// A litehtml mouse call on the block under page point (x, y), in its own coordinates; the
// block the mouse was over before hears that it left.
template <typename Call>
bool OnBlockAt(HtmlPage::Impl& p, int y, Call call) {
  p.Update();
  if (p.blocks.empty()) return false;
  std::size_t at = p.BlockAt(y);
  litehtml::position::vector boxes;
  bool changed = false;
  if (at != p.hovered && p.hovered < p.blocks.size()) {
    changed = p.blocks[p.hovered].document->on_mouse_leave(boxes) && !boxes.empty();
    boxes.clear();
  }
  p.hovered = at;
  const Block& b = p.blocks[at];
  return call(*b.document, static_cast<int>(std::clamp<long long>(static_cast<long long>(y) - b.offset, INT32_MIN,
                                                                   INT32_MAX)),
              boxes) ||
         changed;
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

// uiStyleCtrl: where each part of a 2, 3, 4, 8 or 9 part skin goes.
#include "ui/style_ctrl.h"

#include <array>
#include <cstdint>
#include <limits>

#include "engine/anim_player.h"
#include "engine/painter.h"

namespace {

constexpr std::uint32_t kMaxParts = 9;

// Rectangles in 64 bits: frame sizes come from skin files and may be anything.
struct PartRect {
  std::int64_t x, y, w, h;
};

struct Layout {
  std::int64_t L, T, R, B, W, H;
  std::array<std::int64_t, kMaxParts> w, h;  // each part's frame size
};

using Parts = std::array<PartRect, kMaxParts>;

// Top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
void NineParts(const Layout& s, Parts& p) {
  p[0] = {s.L, s.T, s.w[0], s.h[0]};
  p[1] = {s.L + s.w[0], s.T, s.W - s.w[0] - s.w[2], s.h[1]};
  p[2] = {s.R - s.w[2], s.T, s.w[2], s.h[2]};
  p[3] = {s.L, s.T + s.h[0], s.w[3], s.H - s.h[0] - s.h[6]};
  p[4] = {s.L + s.w[3], s.T + s.h[1], s.W - s.w[3] - s.w[5], s.H - s.h[1] - s.h[7]};
  p[5] = {s.R - s.w[5], s.T + s.h[2], s.w[5], s.H - s.h[2] - s.h[8]};
  p[6] = {s.L, s.B - s.h[6], s.w[6], s.h[6]};
  p[7] = {s.L + s.w[6], s.B - s.h[7], s.W - s.w[6] - s.w[8], s.h[7]};
  p[8] = {s.R - s.w[8], s.B - s.h[8], s.w[8], s.h[8]};
}

// Top-left, top, top-right, left, right, bottom-left, bottom, bottom-right. The left edge
// ends above the bottom edge's height, as the skins were drawn for.
void EightParts(const Layout& s, Parts& p) {
  p[0] = {s.L, s.T, s.w[0], s.h[0]};
  p[1] = {s.L + s.w[0], s.T, s.W - s.w[0] - s.w[2], s.h[1]};
  p[2] = {s.R - s.w[2], s.T, s.w[2], s.h[2]};
  p[3] = {s.L, s.T + s.h[0], s.w[3], s.H - s.h[0] - s.h[6]};
  p[4] = {s.R - s.w[4], s.T + s.h[2], s.w[4], s.H - s.h[2] - s.h[7]};
  p[5] = {s.L, s.B - s.h[5], s.w[5], s.h[5]};
  p[6] = {s.L + s.w[5], s.B - s.h[6], s.W - s.w[5] - s.w[7], s.h[6]};
  p[7] = {s.R - s.w[7], s.B - s.h[7], s.w[7], s.h[7]};
}

void FourParts(const Layout& s, Parts& p) {
  p[0] = {s.L, s.T, s.w[0], s.h[0]};
  p[1] = {s.R - s.w[1], s.T, s.w[1], s.h[1]};
  p[2] = {s.L, s.B - s.h[2], s.w[2], s.h[2]};
  p[3] = {s.R - s.w[3], s.B - s.h[3], s.w[3], s.h[3]};
}

void ThreeParts(const Layout& s, Parts& p) {
  p[0] = {s.L, s.T, s.w[0], s.h[0]};
  p[1] = {s.L + s.w[0], s.T, s.W - s.w[0] - s.w[2], s.h[1]};
  p[2] = {s.R - s.w[2], s.T, s.w[2], s.h[2]};
}

// The right end is placed by the left end's width.
void TwoParts(const Layout& s, Parts& p) {
  p[0] = {s.L, s.T, s.w[0], s.h[0]};
  p[1] = {s.R - s.w[0], s.T, s.w[1], s.h[1]};
}

struct LayoutRule {
  std::uint32_t parts;
  void (*place)(const Layout&, Parts&);
};

constexpr LayoutRule kLayouts[] = {
    {9, NineParts}, {8, EightParts}, {4, FourParts}, {3, ThreeParts}, {2, TwoParts},
};

const LayoutRule* FindLayout(std::uint32_t parts) {
  for (const LayoutRule& rule : kLayouts) {
    if (rule.parts == parts) return &rule;
  }
  return nullptr;
}

bool FitsInt(std::int64_t v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); }

// The painter takes a size of 0 for the frame's own size, so an empty part (a control no
// larger than its corners) is left out rather than drawn whole.
bool Drawable(const PartRect& r) {
  return r.w > 0 && r.h > 0 && FitsInt(r.x) && FitsInt(r.y) && FitsInt(r.w) && FitsInt(r.h) && FitsInt(r.x + r.w) &&
         FitsInt(r.y + r.h);
}

}  // namespace

bool DrawSkinParts(Painter* painter, int x, int y, int width, int height, const AnimFrameItem* const* parts,
                   std::uint32_t count) {
  const LayoutRule* rule = FindLayout(count);
  if (rule == nullptr || painter == nullptr) return false;
  Layout s{x, y, std::int64_t{x} + width, std::int64_t{y} + height, width, height, {}, {}};
  for (std::uint32_t i = 0; i < count; ++i) {
    if (parts[i] == nullptr) return false;
    s.w[i] = parts[i]->w;
    s.h[i] = parts[i]->h;
  }
  Parts placed{};
  rule->place(s, placed);
  for (std::uint32_t i = 0; i < count; ++i) {
    const PartRect& r = placed[i];
    if (!Drawable(r)) continue;
    painter->DrawImage(nullptr, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                       static_cast<int>(r.h), 0, parts[i]);
  }
  return true;
}

const ClassInfo uiStyleCtrl::kClassInfo = {"uiStyleCtrl", sizeof(uiStyleCtrl), &GUI::kClassInfo};

const ClassInfo* uiStyleCtrl::GetClassInfo() const { return &kClassInfo; }

bool uiStyleCtrl::OnDraw(int x, int y, int width, int height) {
  const platform::RECT area = {x, y, x + width, y + height};
  platform::RECT clipped;
  if (!ClipDrawRect(&area, &clipped, false)) return true;
  const std::uint32_t count = GetFrameCount();
  if (FindLayout(count) == nullptr) return GUI::OnDraw(x, y, width, height);
  std::array<const AnimFrameItem*, kMaxParts> frames{};
  for (std::uint32_t i = 0; i < count; ++i) frames[i] = GetFrameInfo(i);
  DrawSkinParts(GetPainter(), x, y, width, height, frames.data(), count);
  return true;
}

/*
 * Records drawing calls as commands and replays them into a surface when a frame is rendered. The
 * Add methods work out the effective clip, then store a command with its points and, for images
 * and text, a record in a side array found by index. Space is reserved in every array needed
 * before any is committed, so a failed reservation leaves no half command. Render walks the
 * commands in recorded order, cuts them to the dirty bounds and passes them to a SceneReplay;
 * SurfaceReplay turns these calls into drawing on a Surface. Reset empties the recording.
 */
#include "engine/scene.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>

#include "engine/xfont.h"

namespace {

// (x, y, x + w, y + h) with the far edges kept inside the int range.
RECT Span(int x, int y, int w, int h) {
  // The sum is made in 64 bits: x = 2147483000 with w = 1000 would pass INT_MAX, so the right edge
  // becomes 2147483647.
  const auto edge = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
  return RECT{x, y, edge(std::int64_t{x} + w), edge(std::int64_t{y} + h)};
}

// A width or height of 0 is not negative: EffectiveClip reads an empty rectangle as no clip at
// all.
bool NegativeSize(const RECT& r) { return r.right < r.left || r.bottom < r.top; }

bool IsNowhere(const RECT& r) {
  return r.left == kNowhereClip.left && r.top == kNowhereClip.top && r.right == kNowhereClip.right &&
         r.bottom == kNowhereClip.bottom;
}

// The tint's colour with its alpha weighted by the frame's alpha; 0 stays 0 (untinted).
ARGB ScaledTint(ARGB tint, std::uint8_t frameAlpha) {
  if (tint == 0) return 0;
  // Adding 1 makes a tint alpha of 255 a factor of 256, so the frame's alpha passes unchanged; a
  // tint alpha of 127 with a frame alpha of 128 gives 128 * 128 >> 8 = 64.
  const std::uint32_t alpha = (((tint >> 24) + 1) * frameAlpha) >> 8;
  return (tint & 0x00FFFFFFu) | (alpha << 24);
}

// The cast is unchecked, so T must be the type the pool holds.
template <typename T>
T* PoolObject(PoolId pool, std::uint32_t handle) {
  return static_cast<T*>(GetHandlePool(pool).Get(handle));
}

}  // namespace

// Answers where n new items start, after the used ones, or null when they would pass
// kMaxSceneItems or memory runs out. used_ is not moved here. Growing moves the items, so pointers
// from earlier calls on the same array are invalid afterwards.
template <typename T, std::uint32_t Block>
T* SceneArray<T, Block>::Reserve(std::uint32_t n) {
  pending_ = 0;
  const std::uint64_t needed = std::uint64_t{used_} + n;
  if (needed > kMaxSceneItems) return nullptr;
  if (needed > capacity_) {
    // Rounds to the next block beyond needed: with a Block of 64, 10 items give 64 and 64 items
    // give 128.
    const std::uint64_t capacity = (needed / Block + 1) * Block;
    std::unique_ptr<T[]> grown(new (std::nothrow) T[capacity]());
    if (!grown) return nullptr;
    if (used_ > 0) std::copy(items_.get(), items_.get() + used_, grown.get());
    items_ = std::move(grown);
    capacity_ = static_cast<std::uint32_t>(capacity);
  }
  pending_ = n;
  return items_.get() + used_;
}

void SurfaceReplay::Clear(ARGB colour) { target_->Clear(colour); }

// A tint other than 0 selects the tinted calls, which take no alpha because AddImage has already
// weighted the tint with the frame's alpha.
void SurfaceReplay::Blit(const SceneBlit& b) {
  Surface* t = target_;
  if (b.tint != 0) {
    switch (b.blendMode) {
      case BLEND_ADD: t->BlitAddTint(b.x, b.y, b.texture, b.srcX, b.srcY, b.w, b.h, b.tint); return;
      case BLEND_SUB: t->BlitSubTint(b.x, b.y, b.texture, b.srcX, b.srcY, b.w, b.h, b.tint); return;
      case BLEND_GRAY: t->BlitGrayTint(b.x, b.y, b.texture, b.srcX, b.srcY, b.w, b.h, b.tint); return;
      default: t->BlitTint(b.x, b.y, b.texture, b.srcX, b.srcY, b.w, b.h, b.tint); return;
    }
  }
  switch (b.blendMode) {
    case BLEND_ADD: t->BlitAdd(b.x, b.y, b.texture, b.srcX, b.srcY, b.w, b.h, b.alpha); return;
    case BLEND_SUB: t->BlitSub(b.x, b.y, b.texture, b.srcX, b.srcY, b.w, b.h, b.alpha); return;
    case BLEND_GRAY: t->BlitGray(b.x, b.y, b.texture, b.srcX, b.srcY, b.w, b.h, b.alpha); return;
    default:
      if (b.alpha == 255) {
        t->Blit(b.x, b.y, b.texture, b.srcX, b.srcY, b.w, b.h);
      } else {
        t->BlitAlpha(b.x, b.y, b.texture, b.srcX, b.srcY, b.w, b.h, b.alpha);
      }
  }
}

void SurfaceReplay::Tile(const SceneTile& t) {
  target_->BlitTiled(t.x, t.y, t.w, t.h, t.texture, t.srcX, t.srcY, t.srcW, t.srcH, t.alpha, &t.cut);
}

void SurfaceReplay::Text(const SceneTextDraw& t) {
  // The draw calls take no colour and commands can share a font, so the colour has to be set
  // before each draw.
  t.font->SetColor(t.colour);
  switch (t.blendMode) {
    case BLEND_ADD: t.font->DrawTextAdd(target_, t.x, t.y, t.text, &t.cut); return;
    case BLEND_SUB: t.font->DrawTextSub(target_, t.x, t.y, t.text, &t.cut); return;
    case BLEND_GRAY: t.font->DrawTextGray(target_, t.x, t.y, t.text, &t.cut); return;
    default: t.font->DrawText(target_, t.x, t.y, t.text, &t.cut); return;
  }
}

void SurfaceReplay::Fill(const RECT& area, ARGB colour) {
  target_->FillRect(area.left, area.top, area.right - area.left, area.bottom - area.top, colour);
}

namespace {

// The pixels of target inside cut, as a surface of their own: whatever is drawn into it with
// coordinates moved by (-cut.left, -cut.top) lands where it would on target, cut to cut.
class CutView {
 public:
  // The view borrows the target's pixels and stride, so it must not outlive the target. When cut
  // misses the target, get() answers null. With a stride of 640, a cut at left 10 and top 20
  // starts at pixel 20 * 640 + 10 = 12810.
  CutView(Surface* target, const RECT& cut) {
    if (!IntersectRect(&area_, cut, RECT{0, 0, target->GetWidth(), target->GetHeight()})) return;
    ARGB* origin = target->GetPixels() + std::int64_t{area_.top} * target->GetStride() + area_.left;
    view_.emplace(area_.right - area_.left, area_.bottom - area_.top, origin, target->GetStride());
  }
  Surface* get() { return view_ ? &*view_ : nullptr; }
  int dx() const { return area_.left; }
  int dy() const { return area_.top; }

 private:
  RECT area_{};
  std::optional<Surface> view_;
};

}  // namespace

void SurfaceReplay::Rect(int x, int y, int w, int h, ARGB colour, const RECT& cut) {
  // The outline of the rectangle cut to the buffer, as Surface::DrawRect draws it.
  if (!ClipRect(target_->GetWidth(), target_->GetHeight(), &x, &y, &w, &h)) return;
  CutView view(target_, cut);
  Surface* v = view.get();
  if (v == nullptr) return;
  const int left = x - view.dx(), top = y - view.dy();
  const int right = left + w - 1, bottom = top + h - 1;
  v->DrawLine(left, top, right, top, colour);
  v->DrawLine(right, top, right, bottom, colour);
  v->DrawLine(right, bottom, left, bottom, colour);
  v->DrawLine(left, bottom, left, top, colour);
}

void SurfaceReplay::Line(int x1, int y1, int x2, int y2, ARGB colour, const RECT& cut) {
  CutView view(target_, cut);
  Surface* v = view.get();
  if (v == nullptr) return;
  // Both end points are moved and the line is not shortened to the cut, so its slope does not
  // depend on the dirty area.
  const std::int64_t moved[4] = {std::int64_t{x1} - view.dx(), std::int64_t{y1} - view.dy(),
                                 std::int64_t{x2} - view.dx(), std::int64_t{y2} - view.dy()};
  // Only end points within 16384 of INT_MIN leave the int range when moved; such a line is
  // not drawn.
  for (std::int64_t m : moved) {
    // dx and dy are never negative here, so a moved value can only pass the lower bound.
    if (m < INT_MIN) return;
  }
  v->DrawLine(static_cast<int>(moved[0]), static_cast<int>(moved[1]), static_cast<int>(moved[2]),
              static_cast<int>(moved[3]), colour);
}

Scene::Scene(HWND window) : Canvas(window) {}

// The handle refers to the back buffer, which still exists in the destructor's body, so the handle
// goes before the buffer does.
Scene::~Scene() {
  if (frame_.texture != 0) GetHandlePool(POOL_HTEXTURE).Free(frame_.texture);
}

// The texture handle is replaced only after Canvas::Resize has succeeded, so a failure there keeps
// the recorded size and handle.
int Scene::Resize(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  if (w == full_.right && h == full_.bottom) return 1;
  if (!Canvas::Resize(w, h)) return 0;
  HandlePool& textures = GetHandlePool(POOL_HTEXTURE);
  if (frame_.texture != 0) textures.Free(frame_.texture);
  const std::int64_t handle = textures.Alloc(backBuffer_.get());
  // Without a handle the resize still succeeds, but AddImage refuses texture 0, so DrawInto then
  // records nothing.
  frame_.texture = handle > 0 ? static_cast<HTEXTURE>(handle) : 0;
  full_ = RECT{0, 0, w, h};
  dirty_.Set(full_);
  return 1;
}

// Drops the recording and the clip; the dirty area, the pending fill and the blend mode stay.
void Scene::Reset() {
  clip_ = RECT{};
  commands_.Clear();
  points_.Clear();
  images_.Clear();
  texts_.Clear();
  strings_.Clear();
}

// Joins the scene's clip and the caller's. An empty rectangle means no clip; false means nothing
// can show, which the Add methods answer with 1 and no command. (0, 0, 100, 100) with (50, 50,
// 200, 200) gives (50, 50, 100, 100).
bool Scene::EffectiveClip(const RECT* clip, RECT* out) const {
  *out = clip_;
  if (IsNowhere(clip_) || (clip != nullptr && NegativeSize(*clip))) return false;
  if (clip == nullptr) return true;
  if (IsRectEmpty(*clip)) return true;
  if (IsRectEmpty(clip_)) {
    *out = *clip;
    return true;
  }
  return IntersectRect(out, clip_, *clip);
}

// Fills a command and hands out its points without committing either; points_.size() is the index
// the first point will have. Null means that a reservation failed. The blend mode is the one set
// at the time of recording.
SceneCommand* Scene::ReserveCommand(SceneCommandType type, std::uint16_t pointCount, const RECT& clip,
                                    ScenePoint** points) {
  SceneCommand* c = commands_.Reserve(1);
  *points = c != nullptr ? points_.Reserve(pointCount) : nullptr;
  if (*points == nullptr) return nullptr;
  *c = SceneCommand{static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(blendMode_), pointCount,
                    points_.size(), clip, 0, 0};
  return c;
}

// Called once everything the command refers to has been written.
void Scene::CommitCommand() {
  points_.Commit();
  commands_.Commit();
}

// Answers 0 for an unusable frame, a place that is not visible or a failed reservation, and 1 when
// the image is recorded or clipped away altogether.
int Scene::AddImage(const RECT* clip, int x, int y, int w, int h, ARGB tint, const AnimFrameInfo* frame) {
  if (frame == nullptr || frame->texture == 0 || frame->alpha == 0 || frame->x < 0 || frame->y < 0 ||
      frame->w < 1 || frame->h < 1) {
    return 0;
  }
  RECT effective;
  if (!EffectiveClip(clip, &effective)) return 1;
  // If either w or h is 0 the frame's own size is used; only when both are set is the image tiled
  // over w by h.
  const bool sized = w != 0 && h != 0;
  if (!IsRectVisible(x, y, sized ? w : frame->w, sized ? h : frame->h)) return 0;
  ScenePoint* points = nullptr;
  SceneCommand* c = ReserveCommand(SCMD_IMAGE, 2, effective, &points);
  AnimFrameInfo* record = c != nullptr ? images_.Reserve(1) : nullptr;
  if (record == nullptr) return 0;
  *record = *frame;
  c->record = images_.size();
  c->recordSize = sizeof(AnimFrameInfo);
  points[0] = ScenePoint{x, y, ScaledTint(tint, frame->alpha)};
  points[1] = ScenePoint{w, h, tint};
  images_.Commit();
  CommitCommand();
  return 1;
}

// The size comes from measuring the text with the font, not from the two unnamed parameters. It is
// kept in the second point, so replay can cut the text without measuring again.
int Scene::AddText(const RECT* clip, int x, int y, int, int, ARGB colour, const char* text, HXFONT font) {
  if (colour == 0 || font == 0 || text == nullptr || text[0] == '\0') return 0;
  RECT effective;
  if (!EffectiveClip(clip, &effective)) return 1;
  const XFont* xfont = PoolObject<XFont>(POOL_HXFONT, font);
  if (xfont == nullptr) return 0;
  const platform::SIZE extent = xfont->GetTextExtent(text);
  if (!IsRectVisible(x, y, extent.cx, extent.cy)) return 0;
  // The terminator is stored too, because replay hands out a pointer into strings_.
  const std::size_t length = std::strlen(text) + 1;
  if (length > kMaxSceneItems) return 0;
  ScenePoint* points = nullptr;
  SceneCommand* c = ReserveCommand(SCMD_TEXT, 2, effective, &points);
  SceneText* record = c != nullptr ? texts_.Reserve(1) : nullptr;
  char* bytes = record != nullptr ? strings_.Reserve(static_cast<std::uint32_t>(length)) : nullptr;
  if (bytes == nullptr) return 0;
  std::memcpy(bytes, text, length);
  *record = SceneText{font, strings_.size(), static_cast<std::uint32_t>(length), 0};
  c->record = texts_.size();
  c->recordSize = sizeof(SceneText);
  points[0] = ScenePoint{x, y, colour};
  points[1] = ScenePoint{extent.cx, extent.cy, colour};
  strings_.Commit();
  texts_.Commit();
  CommitCommand();
  return 1;
}

// The second point holds width and height for SCMD_FILL and SCMD_RECT, and the other end for
// SCMD_LINE.
int Scene::AddTwoPoint(SceneCommandType type, const RECT& clip, int x1, int y1, int x2, int y2, ARGB colour) {
  ScenePoint* points = nullptr;
  if (ReserveCommand(type, 2, clip, &points) == nullptr) return 0;
  points[0] = ScenePoint{x1, y1, colour};
  points[1] = ScenePoint{x2, y2, colour};
  CommitCommand();
  return 1;
}

int Scene::AddFill(const RECT* clip, int x, int y, int w, int h, ARGB colour) {
  RECT effective;
  if (!EffectiveClip(clip, &effective)) return 1;
  if (!IsRectVisible(x, y, w, h)) return 0;
  return AddTwoPoint(SCMD_FILL, effective, x, y, w, h, colour);
}

int Scene::AddRect(const RECT* clip, int x, int y, int w, int h, ARGB colour) {
  RECT effective;
  if (!EffectiveClip(clip, &effective)) return 1;
  return AddTwoPoint(SCMD_RECT, effective, x, y, w, h, colour);
}

int Scene::AddLine(const RECT* clip, int x1, int y1, int x2, int y2, ARGB colour) {
  RECT effective;
  if (!EffectiveClip(clip, &effective)) return 1;
  return AddTwoPoint(SCMD_LINE, effective, x1, y1, x2, y2, colour);
}

int Scene::AddShow(const RECT* clip, int x, int y, int, int, std::uint32_t extra, HSHOW show) {
  RECT effective;
  if (!EffectiveClip(clip, &effective)) return 1;
  ScenePoint* points = nullptr;
  SceneCommand* c = ReserveCommand(SCMD_SHOW, 1, effective, &points);
  if (c == nullptr) return 0;
  // The handle itself is stored, not an index as for images and text.
  c->record = show;
  points[0] = ScenePoint{x, y, extra};
  CommitCommand();
  return 1;
}

// Records this scene's back buffer as an image in target. Only the handle is kept, so the pixels
// shown are those present when target is rendered, not those at this call.
void Scene::DrawInto(Scene* target, int x, int y, int srcX, int srcY, int w, int h) {
  if (target == nullptr) return;
  frame_ = AnimFrameInfo{frame_.texture, srcX, srcY, w, h, 255};
  target->AddImage(nullptr, x, y, 0, 0, 0, &frame_);
}

void Scene::Render() {
  if (!backBuffer_) return;
  SurfaceReplay replay(backBuffer_.get());
  Render(&replay);
}

void Scene::Render(SceneReplay* replay) {
  // While frozen, changes are forgotten rather than kept for later; a pending fill stays pending.
  if (redrawMode_ == REDRAW_FROZEN) {
    dirty_.Clear();
    return;
  }
  // The clear wipes the whole buffer, so the dirty area is widened to all of it before its bounds
  // are taken; otherwise commands outside the old bounds would be wiped and not replayed.
  if (pendingFill_ != 0) {
    dirty_.Set(full_);
    replay->Clear(pendingFill_);
    pendingFill_ = 0;
  }
  const RECT dirty = dirty_.Bounds();
  if (IsRectEmpty(dirty)) return;
  for (std::uint32_t i = 0; i < commands_.size(); ++i) {
    const SceneCommand& c = commands_[i];
    RECT area = dirty;
    if (!IsRectEmpty(c.clip) && !IntersectRect(&area, c.clip, dirty)) continue;
    ReplayCommand(replay, c, area);
  }
}

void Scene::ReplayCommand(SceneReplay* replay, const SceneCommand& c, const RECT& area) const {
  const ScenePoint& p0 = points_[c.firstPoint];
  switch (c.type) {
    case SCMD_IMAGE: ReplayImage(replay, c, area); return;
    case SCMD_TEXT: ReplayText(replay, c, area); return;
    case SCMD_FILL: {
      const ScenePoint& p1 = points_[c.firstPoint + 1];
      RECT cut;
      if (IntersectRect(&cut, Span(p0.x, p0.y, p1.x, p1.y), area)) replay->Fill(cut, p0.colour);
      return;
    }
    case SCMD_RECT: {
      const ScenePoint& p1 = points_[c.firstPoint + 1];
      // Gets the uncut rectangle and the area apart: cutting it first would draw outline edges
      // along the cut.
      replay->Rect(p0.x, p0.y, p1.x, p1.y, p0.colour, area);
      return;
    }
    case SCMD_LINE: {
      const ScenePoint& p1 = points_[c.firstPoint + 1];
      replay->Line(p0.x, p0.y, p1.x, p1.y, p0.colour, area);
      return;
    }
    default:
      // SCMD_SHOW: shows (Flash movies) draw nothing in this port.
      return;
  }
}

void Scene::ReplayImage(SceneReplay* replay, const SceneCommand& c, const RECT& area) const {
  const AnimFrameInfo& f = images_[c.record];
  // The handle is looked up again at each replay, and an image whose texture is not found is
  // skipped.
  const Surface* texture = PoolObject<Surface>(POOL_HTEXTURE, f.texture);
  if (texture == nullptr) return;
  const ScenePoint& p0 = points_[c.firstPoint];
  const ScenePoint& p1 = points_[c.firstPoint + 1];
  RECT cut;
  if (p1.x != 0 && p1.y != 0) {
    if (IntersectRect(&cut, Span(p0.x, p0.y, p1.x, p1.y), area)) {
      replay->Tile(SceneTile{texture, p0.x, p0.y, p1.x, p1.y, f.x, f.y, f.w, f.h, f.alpha, cut});
    }
    return;
  }
  if (!IntersectRect(&cut, Span(p0.x, p0.y, f.w, f.h), area)) return;
  // The source moves by as much as the cut takes off the left and top: with f.x 8, p0.x 10 and
  // cut.left 15 it starts at 13. cut never begins before p0, so the result is not below f.x.
  const std::int64_t srcX = std::int64_t{f.x} + cut.left - p0.x;
  const std::int64_t srcY = std::int64_t{f.y} + cut.top - p0.y;
  // A source position past the int range lies off every texture.
  if (srcX > INT_MAX || srcY > INT_MAX) return;
  replay->Blit(SceneBlit{texture, cut.left, cut.top, static_cast<int>(srcX), static_cast<int>(srcY),
                         cut.right - cut.left, cut.bottom - cut.top, c.blendMode, p0.colour, f.alpha});
}

void Scene::ReplayText(SceneReplay* replay, const SceneCommand& c, const RECT& area) const {
  const SceneText& t = texts_[c.record];
  const ScenePoint& p0 = points_[c.firstPoint];
  const ScenePoint& p1 = points_[c.firstPoint + 1];
  RECT cut;
  if (p1.x < 1 || p1.y < 1 || !IntersectRect(&cut, Span(p0.x, p0.y, p1.x, p1.y), area)) return;
  XFont* font = PoolObject<XFont>(POOL_HXFONT, t.font);
  if (font == nullptr) return;
  // The text keeps its recorded start and only cut limits it. The pointer goes into strings_, so a
  // replay must not hold on to it after the recording changes.
  replay->Text(SceneTextDraw{font, p0.x, p0.y, &strings_[t.offset], p0.colour, c.blendMode, cut});
}

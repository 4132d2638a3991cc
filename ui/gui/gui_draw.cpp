// GUI: the update and draw passes, deferred deletion, invalidation, clipping, the base image
// drawing and hit testing.
#include <algorithm>

#include "engine/anim_player.h"
#include "engine/canvas.h"
#include "engine/painter.h"
#include "ui/gui/gui.h"
#include "ui/gui/gui_data.h"
#include "ui/gui/gui_root_link.h"

namespace {

// An empty operand adds nothing, not even its position. A control that has recorded no drawn area
// yet holds {0, 0, 0, 0}, and joining that with {10, 10, 20, 20} gives {10, 10, 20, 20} instead of
// a rectangle stretched to the origin.
platform::RECT UnionRects(const platform::RECT& a, const platform::RECT& b) {
  if (IsRectEmpty(a)) return b;
  if (IsRectEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool SameRect(const platform::RECT& a, const platform::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An empty rectangle has nothing to repaint (and a null one would mean the whole picture).
void InvalidateOn(Painter* painter, const platform::RECT& r) {
  if (!IsRectEmpty(r)) painter->Invalidate(&r);
}

}  // namespace

// ---- base slots 6 and 7 ----

bool GUI::OnUpdate(float) {
  // Slot 13 below may destroy this control, so the path step is taken only while the watch still
  // holds it.
  GUIWatch self(this);
  AnimPlayer* player = d_->player;
  if (player != nullptr && player->loopsLeft() != 0) {
    player->Tick(IsSoundOff() ? 1 : 0);
    // The count was not zero before the tick, so a zero here means that this very tick ended the
    // playback. A player already at zero is skipped above, which keeps the notification to one per
    // playback.
    if (player->loopsLeft() == 0) OnAnimationEnd();
  }
  if (self) TakePathStep();
  return true;
}

// Where the current image frame lies when the control is drawn at (x, y).
bool GUI::CurrentFrameRect(int x, int y, platform::RECT* out) const {
  const AnimFrameItem* frame = d_->player != nullptr ? d_->player->GetCurrentFrame() : nullptr;
  if (frame == nullptr) return false;
  bool fixed = (d_->flags & GUIF_FIXEDSIZE) != 0;
  out->left = x + frame->offsetX;
  out->top = y + frame->offsetY;
  out->right = out->left + (fixed ? d_->width : frame->w);
  out->bottom = out->top + (fixed ? d_->height : frame->h);
  return true;
}

bool GUI::OnDraw(int x, int y, int, int) {
  platform::RECT rect;
  if (!CurrentFrameRect(x, y, &rect)) return true;
  AnimPlayer* player = d_->player;
  platform::RECT visible;
  // Two frames can share one rectangle, so a changed frame has to force the invalidation. When
  // nothing is visible the changed mark stays set, and the first visible draw still repaints.
  if (!ClipDrawRect(&rect, &visible, player->changed())) return true;
  Painter* painter = GetPainter();
  const AnimFrameItem* frame = player->GetCurrentFrame();
  bool fixed = (d_->flags & GUIF_FIXEDSIZE) != 0;
  std::uint32_t previous = 0;
  // Method 0 keeps the painter's current mode. Values above BLEND_GRAY fall back to BLEND_NORMAL,
  // and the earlier mode is put back after drawing so that later controls don't inherit this one.
  if (frame->method != 0) previous = painter->SetBlendMode(frame->method <= BLEND_GRAY ? frame->method : BLEND_NORMAL);
  platform::RECT clip = {x, y, x + player->width(), y + player->height()};
  painter->DrawImage(player->clip() != 0 ? &clip : nullptr, rect.left, rect.top, fixed ? d_->width : 0,
                     fixed ? d_->height : 0, 0, frame);
  if (frame->method != 0) painter->SetBlendMode(previous);
  player->ClearChanged();
  return true;
}

// ---- passes ----

void GUI::UpdateTree(float seconds) {
  GUIBusyScope busy;
  UpdateNode(seconds);
}

void GUI::UpdateNode(float seconds) {
  GUIWatch self(this);
  // A false result from slot 6 holds back the children only; the drag step below still runs while
  // the control lives.
  if (OnUpdate(seconds) && self) UpdateChildren(seconds);
  if (self) DragStep();
}

void GUI::Render() {
  GUIBusyScope busy;
  RenderNode();
}

void GUI::RenderNode() {
  GUIWatch self(this);
  if (OnDraw(d_->absX, d_->absY, d_->width, d_->height) && self) RenderChildren();
}

// The start of a pass over the children: the draw order follows the children again and the
// deferred deletions run, unless this pass runs inside another one.
bool GUI::BeginChildPass() {
  if (d_->children.empty()) return false;
  // The order is rebuilt only while no pass walks it, since the running loops hold indexes into
  // it. A change made during a pass waits for the next one.
  if (d_->walking == 0 && d_->orderChanges > 0) {
    d_->drawOrder.assign(d_->children.begin(), d_->children.end());
    d_->orderChanges = 0;
  }
  if (d_->walking == 0 && GUIBusyScope::Depth() == 1) FlushDeferred();
  return true;
}

// Asks for the next siblings' data before the pass reaches them: by the next frame the tree
// has mostly left the caches, and a control's data is a chain of pointers.
void GUI::PrefetchSibling(std::size_t i) const {
  const std::deque<GUI*>& order = d_->drawOrder;
  // Step i requests the control at i + 2, so that one step later its d_ pointer can be read
  // without a stall and the first three 64-byte lines of its data requested in turn.
  if (i + 1 < order.size() && order[i + 1] != nullptr) {
    const char* next = reinterpret_cast<const char*>(order[i + 1]->d_);
    for (int line = 0; line < 3; ++line) __builtin_prefetch(next + 64 * line);
  }
  if (i + 2 < order.size()) __builtin_prefetch(order[i + 2]);
}

void GUI::UpdateChildren(float seconds) {
  if (!BeginChildPass()) return;
  GUIWatch self(this);
  ++d_->walking;
  for (std::size_t i = 0; i < d_->drawOrder.size(); ++i) {
    GUI* c = d_->drawOrder[i];
    PrefetchSibling(i);
    // Visibility plays no part here: a hidden control that is active keeps animating and moving.
    if (c != nullptr && (c->d_->flags & GUIF_ACTIVE) != 0) c->UpdateNode(seconds);
    // The counter lives in the data of the destroyed control, so this exit must not touch it.
    if (!self) return;
  }
  --d_->walking;
}

void GUI::RenderChildren() {
  if (!BeginChildPass()) return;
  GUIWatch self(this);
  ++d_->walking;
  for (std::size_t i = 0; i < d_->drawOrder.size(); ++i) {
    GUI* c = d_->drawOrder[i];
    PrefetchSibling(i);
    if (c == nullptr) continue;
    // This comes before the visibility test so that a control hidden while marked dirty still gets
    // its old area repainted.
    if ((c->d_->flags & GUIF_DIRTY) != 0) c->DirtyRedraw();
    if (c->IsVisible()) c->RenderNode();
    if (!self) return;
  }
  --d_->walking;
}

// Invalidates the old area first, then lets ClipDrawRect record and invalidate the present one, so
// a moved control is repainted in both places. The descent follows dirty children only; a dirty
// control below a clean one is left to its own parent's pass.
void GUI::DirtyRedraw() {
  d_->flags = static_cast<std::uint8_t>(d_->flags & ~GUIF_DIRTY);
  if (Painter* painter = GetPainter()) {
    InvalidateOn(painter, d_->drawn);
    platform::RECT rect;
    bool hasFrame = CurrentFrameRect(d_->absX, d_->absY, &rect);
    // Without an image frame the control's whole rectangle stands in for it.
    if (!hasFrame) GetAbsRect(&rect);
    bool force = hasFrame && d_->player->changed();
    platform::RECT visible;
    ClipDrawRect(&rect, &visible, force);
  }
  for (GUI* c : d_->drawOrder) {
    if (c != nullptr && (c->d_->flags & GUIF_DIRTY) != 0) c->DirtyRedraw();
  }
}

// ---- invalidation and clipping ----

platform::RECT* GUI::Invalidate(platform::RECT* out, const platform::RECT* add, bool recursive) {
  // Nothing reaches the painter yet. The area is merged into the drawn rectangle, which
  // DirtyRedraw invalidates when the parent next draws its children.
  if (add != nullptr) d_->drawn = UnionRects(d_->drawn, *add);
  d_->flags |= GUIF_DIRTY;
  if (recursive) {
    for (GUI* c : d_->children) c->Invalidate(nullptr, nullptr, true);
  }
  if (out != nullptr) *out = d_->drawn;
  return out;
}

bool GUI::ClipDrawRect(const platform::RECT* rect, platform::RECT* out, bool force) {
  Painter* painter = GetPainter();
  if (painter == nullptr) return false;
  platform::RECT clip;
  painter->GetClip(&clip);
  platform::RECT clipped = *rect;
  bool visible = true;
  // An empty painter clip means no limit, so the rectangle then passes uncut and counts as
  // visible.
  if (!IsRectEmpty(clip)) visible = IntersectRect(&clipped, *rect, clip);
  if (!visible) clipped = {0, 0, 0, 0};
  // With a clip of {50, 0, 200, 200}, {0, 0, 100, 50} becomes {50, 0, 100, 50}, and if that is
  // already recorded nothing is repainted. A control that leaves the clip gets an empty rectangle,
  // which differs from the recorded one and so clears its old area.
  if (force || !SameRect(clipped, d_->drawn)) {
    InvalidateOn(painter, d_->drawn);
    InvalidateOn(painter, clipped);
    d_->drawn = clipped;
  }
  *out = clipped;
  return visible;
}

platform::RECT* GUI::SetClip(platform::RECT* out, int x, int y, int width, int height) {
  if (Painter* painter = GetPainter()) painter->SetClip(x, y, width, height);
  *out = {x, y, x + width, y + height};
  return out;
}

Painter* GUI::GetPainter() const { return d_->root != nullptr ? d_->root->GetPainter() : nullptr; }

// ---- hit testing ----

GUI* GUI::HitTest(const platform::POINT* absolute) {
  if (d_->root != nullptr && d_->root->IsInputBlocked()) return nullptr;
  // Both edges count: at absX 10 with width 20, x from 10 to 30 hits. A point outside ends the
  // search here, so a child reaching beyond its parent can't be hit there.
  if (absolute->x < d_->absX || absolute->x > d_->absX + d_->width || absolute->y < d_->absY ||
      absolute->y > d_->absY + d_->height) {
    return nullptr;
  }
  // Children are drawn from first to last, so searching backwards finds the topmost one first.
  for (std::size_t i = d_->children.size(); i-- > 0;) {
    GUI* c = d_->children[i];
    // Both bits are required, and a child failing the test takes its whole subtree out of the
    // search.
    if ((c->d_->flags & (GUIF_VISIBLE | GUIF_INPUT)) != (GUIF_VISIBLE | GUIF_INPUT)) continue;
    if (GUI* hit = c->HitTest(absolute)) return hit;
  }
  return this;
}

// GUI: class record, default slots, lifecycle, the tree, geometry and flags.
#include "ui/gui/gui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "engine/anim_player.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "ui/gui/gui_data.h"
#include "ui/gui/gui_root_link.h"

const ClassInfo GUI::kClassInfo = {"GUI", sizeof(GUI), nullptr};

namespace {

// Head of this thread's list of live watches. The links are inside the GUIWatch objects
// themselves, so a watch must end on the thread that created it.
thread_local GUIWatch* g_watches = nullptr;
thread_local int g_busy = 0;

}  // namespace

GUIWatch::GUIWatch(GUI* ctrl) : ctrl_(ctrl), next_(g_watches) { g_watches = this; }

GUIWatch::~GUIWatch() {
  // Searches for its own link instead of popping the head, so watches may end in any order.
  for (GUIWatch** link = &g_watches; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      return;
    }
  }
}

// Clears every watch on the control but leaves them linked, since each one unlinks itself when it
// ends.
void GUIWatch::Forget(const GUI* ctrl) {
  for (GUIWatch* w = g_watches; w != nullptr; w = w->next_) {
    if (w->ctrl_ == ctrl) w->ctrl_ = nullptr;
  }
}

GUIBusyScope::GUIBusyScope() { ++g_busy; }
GUIBusyScope::~GUIBusyScope() { --g_busy; }
int GUIBusyScope::Depth() { return g_busy; }

// A failed allocation ends the program here, so the other methods use d_ without a null check.
GUI::GUI() : d_(new (std::nothrow) GUIData) {
  if (d_ == nullptr) {
    platform::MessageBox(nullptr, "无法构建UI属性系统!", "严重错误", platform::MB_ICONHAND);
    std::exit(-1);
  }
}

// The control leaves everything that points at it before its own subtree goes: parent, deletion
// queue, owner, owned controls, watches. d_ is freed last because each step reads it. The parent
// is told not to queue the control, as it is already being deleted.
GUI::~GUI() {
  if (d_->parent != nullptr) d_->parent->RemoveChild(this, false);
  // A control deleted directly while it waits in a former parent's queue must leave that queue, or
  // FlushDeferred would delete it again.
  if (d_->pendingIn != nullptr) {
    auto& queue = d_->pendingIn->d_->deferred;
    queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
  }
  ClearOwner();
  // Owning is not lifetime: owned controls survive and only lose their pointer. ClearOwner is not
  // used here because it would erase from the list being walked.
  for (GUI* c : d_->owned) c->d_->owner = nullptr;
  d_->owned.clear();
  GUIWatch::Forget(this);
  // Only a window root itself has a root without a parent: its subtree is torn down here,
  // after its own part is gone, so nothing below may call into it.
  if (d_->root != nullptr) SetRoot(nullptr);
  DestroyTree();
  delete d_;
}

void GUI::DestroyTree() {
  FlushDeferred();
  std::deque<GUI*> children;
  // The children are moved to a local queue first, so code run by their teardown can't change the
  // sequence being walked.
  children.swap(d_->children);
  d_->drawOrder.clear();
  for (GUI* c : children) {
    c->OnDetach(true);
    // With the parent cleared, the child's destructor doesn't call back into RemoveChild.
    c->d_->parent = nullptr;
    delete c;
  }
  d_->path.clear();
  delete d_->player;
  d_->player = nullptr;
}

void GUI::FlushDeferred() {
  // Every pass over the children comes here: an empty queue must cost nothing (an empty
  // deque allocates).
  if (d_->deferred.empty()) return;
  std::deque<GUI*> queue;
  queue.swap(d_->deferred);
  for (GUI* c : queue) {
    // Cleared before the delete, so the destructor doesn't look for itself in a queue that has
    // already been swapped away.
    c->d_->pendingIn = nullptr;
    delete c;
  }
}

// ---- default slots ----

const ClassInfo* GUI::GetClassInfo() const { return &kClassInfo; }
GUI* GUI::OnHitTest(int, int) { return this; }
bool GUI::OnInitialize(int width, int height, const GUICreateParams*) { return OnCreate(width, height); }
bool GUI::OnCreate(int, int) { return true; }
// A child must have gone through Create first; otherwise it has no name or size yet. Overrides can
// set their own conditions.
bool GUI::OnAddChild(GUI* child, int, int) { return child != nullptr && (child->d_->flags & GUIF_CREATED) != 0; }
bool GUI::OnMoving(int*, int*) { return true; }
bool GUI::OnSizing(int*, int*) { return true; }
void GUI::OnMove(int, int) {}

void GUI::OnSize(int width, int height) {
  // Goes by index and reads the size again each time, because a child's reaction may add or remove
  // siblings, which would invalidate deque iterators.
  for (std::size_t i = 0; i < d_->children.size(); ++i) d_->children[i]->OnParentSize(width, height);
}

void GUI::OnShow(bool) {}
void GUI::OnDetach(bool) {}
void GUI::OnParentSize(int, int) {}
std::uint32_t GUI::Reserved36(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }

// ---- lifecycle ----

bool GUI::Create(const char* name, int width, int height, GUI* owner, std::uint32_t parameter) {
  // Works once per control and refuses negative sizes, while a zero becomes 1: 0 by 20 gives 1 by
  // 20. Initialisation is separate and happens when the control is attached to a parent.
  if ((d_->flags & GUIF_CREATED) != 0 || name == nullptr || name[0] == '\0' || width < 0 || height < 0) {
    return false;
  }
  SetName(name);
  d_->width = width == 0 ? 1 : width;
  d_->height = height == 0 ? 1 : height;
  SetOwner(owner);
  d_->flags |= GUIF_CREATED;
  d_->params.parameter = parameter;
  return true;
}

const char* GUI::SetName(const char* name) {
  if (name == nullptr || name[0] == '\0') name = GetClassInfo()->name;
  // The limit leaves a byte for the terminator, and the cut falls on a character boundary so that
  // a long name doesn't end in half a double-byte character.
  std::size_t length = platform::gbk::CutAtBoundary(name, kGUINameSize - 1);
  std::memcpy(d_->name, name, length);
  d_->name[length] = '\0';
  return d_->name;
}

const char* GUI::GetName() const { return d_->name; }

bool GUI::Initialize() {
  bool ok = OnInitialize(d_->width, d_->height, &d_->params);
  // The flag is set before OnSize and OnShow run, so their handlers already see an initialised
  // control. A failure clears it and skips both.
  d_->flags = static_cast<std::uint8_t>(ok ? d_->flags | GUIF_INITIALIZED : d_->flags & ~GUIF_INITIALIZED);
  if (!ok) return false;
  OnSize(d_->width, d_->height);
  OnShow((d_->flags & GUIF_VISIBLE) != 0);
  return true;
}

// ---- the tree ----

bool GUI::AcceptChild(GUI* child, int x, int y) {
  // IsDescendantOf(child) is true when child is one of this control's ancestors; adding it would
  // close a loop in the tree.
  if (child == nullptr || child == this || IsDescendantOf(child)) return false;
  // A child must be removed from its old parent first. One that waits for deletion is refused, as
  // the queue would still delete it.
  if (child->d_->parent != nullptr || child->d_->pendingIn != nullptr) return false;
  return OnAddChild(child, x, y);
}

bool GUI::AttachChild(GUI* child, int x, int y) {
  GUIRootLink* oldRoot = child->d_->root;
  // Parent and root come before MoveTo and Initialize: the absolute position adds the parent's,
  // and the child's initialisation may need the window. The child is not in the children queue
  // yet, so a failure only has to undo these links.
  child->d_->parent = this;
  child->SetRoot(d_->root);
  child->MoveTo(x, y);
  if ((child->d_->flags & GUIF_INITIALIZED) != 0 || child->Initialize()) return true;
  // Whatever the failed initialisation registered with the window goes with the child.
  if (d_->root != nullptr) d_->root->DetachControl(child);
  child->d_->parent = nullptr;
  child->SetRoot(oldRoot);
  return false;
}

bool GUI::AddChild(GUI* child, int x, int y) {
  if (!AcceptChild(child, x, y) || !AttachChild(child, x, y)) return false;
  d_->children.push_back(child);
  ++d_->orderChanges;
  return true;
}

bool GUI::InsertChild(GUI* child, int x, int y, GUI* reference, bool after) {
  // Without a usable reference, or when the place is behind the last child, this is a plain
  // append.
  if (reference == nullptr || reference->d_->parent != this || (after && reference == d_->children.back())) {
    return AddChild(child, x, y);
  }
  if (!AcceptChild(child, x, y)) return AddChild(child, x, y);
  if (!AttachChild(child, x, y)) return false;
  // The child's initialisation may have changed the children.
  auto at = std::find(d_->children.begin(), d_->children.end(), reference);
  if (at == d_->children.end()) {
    d_->children.push_back(child);
  } else {
    d_->children.insert(after ? at + 1 : at, child);
  }
  ++d_->orderChanges;
  return true;
}

bool GUI::InsertChildAt(GUI* child, int x, int y, std::uint32_t index, bool after) {
  if (index >= d_->children.size()) return AddChild(child, x, y);
  return InsertChild(child, x, y, d_->children[index], after);
}

// Steps shared by removing one child and removing all: repaint its area, tell it, take it
// out of the window, queue it for deletion. The children queue is the caller's.
void GUI::Detach(GUI* child, bool deferDelete) {
  platform::RECT area;
  child->Invalidate(&area, nullptr, true);
  // The repaint and OnDetach run while the child still has its parent and root; the links are cut
  // only afterwards.
  child->DirtyRedraw();
  child->OnDetach(deferDelete);
  child->d_->parent = nullptr;
  child->ClearOwner();
  if (d_->root != nullptr) d_->root->DetachControl(child);
  child->SetRoot(nullptr);
  // Entries become null instead of being erased, so the other positions in the draw order don't
  // shift under a pass that is walking it.
  std::replace(d_->drawOrder.begin(), d_->drawOrder.end(), child, static_cast<GUI*>(nullptr));
  if (deferDelete) {
    d_->deferred.push_back(child);
    child->d_->pendingIn = this;
  }
}

GUI* GUI::RemoveChild(GUI* child, bool deferDelete) {
  if (child == nullptr || child->d_->parent != this) return nullptr;
  Detach(child, deferDelete);
  // Looked up only now, because OnDetach may have changed the children. With deferDelete false,
  // the caller becomes responsible for the returned child.
  auto at = std::find(d_->children.begin(), d_->children.end(), child);
  if (at != d_->children.end()) d_->children.erase(at);
  ++d_->orderChanges;
  return child;
}

void GUI::RemoveAllChildren(bool deferDelete) {
  // A child's slot 25 may remove or destroy a sibling: only those still here are detached.
  std::deque<GUI*> children = d_->children;
  for (GUI* c : children) {
    if (std::find(d_->children.begin(), d_->children.end(), c) != d_->children.end()) Detach(c, deferDelete);
  }
  d_->children.clear();
  ++d_->orderChanges;
}

void GUI::RemoveFromParent(bool deferDelete) {
  if (d_->parent != nullptr) d_->parent->RemoveChild(this, deferDelete);
}

bool GUI::BringToFront() { return Restack(true); }
bool GUI::SendToBack() { return Restack(false); }

bool GUI::Restack(bool front) {
  if (d_->parent == nullptr) return false;
  // The back of the queue is the front of the stack, which is also where AddChild puts a new
  // child.
  auto& siblings = d_->parent->d_->children;
  auto at = std::find(siblings.begin(), siblings.end(), this);
  if (at != siblings.end()) {
    siblings.erase(at);
    if (front) {
      siblings.push_back(this);
    } else {
      siblings.push_front(this);
    }
    // Counts as two changes, one for the removal and one for the insertion.
    d_->parent->d_->orderChanges += 2;
  }
  platform::RECT area;
  Invalidate(&area, nullptr, true);
  return true;
}

GUI* GUI::GetParent() const { return d_->parent; }
std::uint32_t GUI::GetChildCount() const { return static_cast<std::uint32_t>(d_->children.size()); }

GUI* GUI::GetChild(std::uint32_t index) const {
  return index < d_->children.size() ? d_->children[index] : nullptr;
}

// Null starts the walk. Null comes back after the last child, and also when the given control is
// no longer a child here, so removing it between calls ends the walk.
GUI* GUI::GetNextChild(const GUI* after) const {
  if (d_->children.empty()) return nullptr;
  if (after == nullptr) return d_->children.front();
  auto at = std::find(d_->children.begin(), d_->children.end(), after);
  if (at == d_->children.end() || at + 1 == d_->children.end()) return nullptr;
  return *(at + 1);
}

bool GUI::HasChild(const GUI* c, bool recursive) const {
  for (const GUI* child : d_->children) {
    if (child == c) return true;
    if (recursive && child->HasChild(c, true)) return true;
  }
  return false;
}

bool GUI::IsDescendantOf(const GUI* c) const {
  for (const GUI* p = d_->parent; p != nullptr; p = p->d_->parent) {
    if (p == c) return true;
  }
  return false;
}

// Making a control its own owner is ignored. The answer is the receiver now in force: the owner,
// or the parent when there is none.
GUI* GUI::SetOwner(GUI* owner) {
  if (owner != this) {
    ClearOwner();
    d_->owner = owner;
    if (owner != nullptr) owner->d_->owned.push_back(this);
  }
  return Receiver();
}

void GUI::ClearOwner() {
  if (d_->owner == nullptr) return;
  auto& owned = d_->owner->d_->owned;
  owned.erase(std::remove(owned.begin(), owned.end(), this), owned.end());
  d_->owner = nullptr;
}

GUI* GUI::Receiver() const { return d_->owner != nullptr ? d_->owner : d_->parent; }

void GUI::SetRoot(GUIRootLink* root) {
  d_->root = root;
  for (GUI* c : d_->children) c->SetRoot(root);
}

GUIRootLink* GUI::GetRoot() const { return d_->root; }

AnimPlayer* GUI::GetAnimPlayer() {
  if (d_->player == nullptr) d_->player = new AnimPlayer;
  return d_->player;
}

// ---- geometry ----

void GUI::UpdateAbsolute() {
  // Relies on the parent's absolute position being current, then passes the result down: a parent
  // at 100 and x 20 give 120, and a child at 5 inside gives 125.
  d_->absX = d_->x;
  d_->absY = d_->y;
  if (d_->parent != nullptr) {
    d_->absX += d_->parent->d_->absX;
    d_->absY += d_->parent->d_->absY;
  }
  for (GUI* c : d_->children) c->UpdateAbsolute();
}

bool GUI::MoveTo(int x, int y) {
  // The handler gets pointers, so it can adjust the target as well as refuse the move.
  if (!OnMoving(&x, &y)) return false;
  d_->x = x;
  d_->y = y;
  UpdateAbsolute();
  OnMove(d_->x, d_->y);
  return true;
}

bool GUI::MoveToPoint(const platform::POINT* point) { return MoveTo(point->x, point->y); }

// Turns the absolute target into a relative one by the distance to go: at absolute 120 with x 20,
// a target of 150 gives 150 - 120 + 20 = 50.
bool GUI::MoveToAbs(int x, int y) { return MoveTo(x - d_->absX + d_->x, y - d_->absY + d_->y); }

bool GUI::CenterOn(const GUI* reference, int dx, int dy) {
  if (reference == nullptr && d_->root != nullptr) reference = d_->root->GetRootControl();
  if (reference == nullptr) return false;
  const GUIData& r = *reference->d_;
  // Half the difference in size is the margin: a reference at 100, 200 wide, and a control 50 wide
  // give 100 + 75 = 175 before dx. A larger control gets a negative margin and sticks out on both
  // sides.
  return MoveToAbs(r.absX + (r.width - d_->width) / 2 + dx, r.absY + (r.height - d_->height) / 2 + dy);
}

bool GUI::SetSize(int width, int height) {
  if (!OnSizing(&width, &height)) return false;
  // A value of 0 or less keeps that dimension, so one can be changed alone. OnSize runs in either
  // case with the sizes in force.
  if (width > 0) d_->width = width;
  if (height > 0) d_->height = height;
  OnSize(d_->width, d_->height);
  return true;
}

platform::POINT GUI::GetPos() const { return {d_->x, d_->y}; }
int GUI::GetX() const { return d_->x; }
int GUI::GetY() const { return d_->y; }
platform::POINT GUI::GetAbsPos() const { return {d_->absX, d_->absY}; }
int GUI::GetAbsX() const { return d_->absX; }
int GUI::GetAbsY() const { return d_->absY; }

platform::RECT* GUI::GetAbsRect(platform::RECT* out) const {
  *out = {d_->absX, d_->absY, d_->absX + d_->width, d_->absY + d_->height};
  return out;
}

platform::SIZE GUI::GetSize() const { return {d_->width, d_->height}; }
int GUI::GetWidth() const { return d_->width; }
int GUI::GetHeight() const { return d_->height; }

// ---- flags ----

namespace {

bool SetBit(std::uint8_t* flags, std::uint8_t bit, bool on) {
  *flags = static_cast<std::uint8_t>(on ? *flags | bit : *flags & ~bit);
  return on;
}

}  // namespace

bool GUI::Show(bool visible) {
  if (visible != IsVisible()) {
    SetBit(&d_->flags, GUIF_VISIBLE, visible);
    OnShow(visible);
    platform::RECT area;
    Invalidate(&area, nullptr, true);
  }
  // Read again instead of returning the argument, since OnShow may have changed the visibility
  // itself.
  return IsVisible();
}

bool GUI::IsVisible() const { return (d_->flags & GUIF_VISIBLE) != 0; }

bool GUI::SetActive(bool active) {
  // Repaints only on a real change and, unlike Show, calls no handler.
  if (active != ((d_->flags & GUIF_ACTIVE) != 0)) {
    SetBit(&d_->flags, GUIF_ACTIVE, active);
    platform::RECT area;
    Invalidate(&area, nullptr, true);
  }
  return active;
}

bool GUI::EnableInput(bool enable) { return SetBit(&d_->flags, GUIF_INPUT, enable); }

bool GUI::SetFixedSize(bool fixed) {
  SetBit(&d_->flags, GUIF_FIXEDSIZE, fixed);
  platform::RECT area;
  Invalidate(&area, nullptr, true);
  return fixed;
}

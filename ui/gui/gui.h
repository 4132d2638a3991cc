// The base of every visible element: a node of the control tree under one window root, with
// its geometry, flags, image and movement path, its update and draw passes, hit testing,
// mouse input, roles and notifications.
//
// Derived classes change behaviour only through the virtual operations below, declared in
// slot order (slot numbers in the comments); their own operations follow from slot 40.
// Every control answers slot 0 with its class record instead of run-time type information.
//
// Controls live on the UI thread only.
#pragma once
#include <cstdint>

#include "platform/glyph_font.h"  // SIZE
#include "platform/types.h"
#include "platform/window/window.h"
#include "ui/class_info.h"
#include "ui/gui/gui_input.h"

class AnimPlayer;
struct AnimFrameItem;
class Painter;
class GUIRootLink;
struct GUIData;

// What slot 3 receives besides the size: the last argument of GUI::Create and the image kind.
struct GUICreateParams {
  std::uint32_t parameter;
  std::uint32_t imageKind;  // GUIImageKind
};

enum GUIImageKind : std::uint32_t {
  GUIIMG_NONE = 0,
  GUIIMG_TEXTURE = 1,
  GUIIMG_ANIMATION = 2,
};

class GUI {
 public:
  GUI();
  GUI(const GUI&) = delete;
  GUI& operator=(const GUI&) = delete;

  // GUI's own record {"GUI", size, no base}; the base of the other classes' records.
  static const ClassInfo kClassInfo;

  // ---- virtual operations, in slot order ----
  // slot 0
  virtual const ClassInfo* GetClassInfo() const;
  // slot 1. A control still attached leaves its parent first; its subtree goes with it.
  virtual ~GUI();
  // slot 2: the control under (x, y) relative to this one.
  virtual GUI* OnHitTest(int x, int y);
  // slot 3: runs once, when the control is first added to a parent; calls slot 4.
  virtual bool OnInitialize(int width, int height, const GUICreateParams* params);
  // slot 4: derived classes build their children here.
  virtual bool OnCreate(int width, int height);
  // slot 5: accepts a created child.
  virtual bool OnAddChild(GUI* child, int x, int y);
  // slot 6: animation tick and one path step; the result gates the update of the children.
  virtual bool OnUpdate(float seconds);
  // slot 7: draws the current image frame; the result gates the drawing of the children.
  virtual bool OnDraw(int x, int y, int width, int height);
  // slot 8: may change or refuse (false) a move.
  virtual bool OnMoving(int* x, int* y);
  // slot 9: may change or refuse (false) a resize.
  virtual bool OnSizing(int* width, int* height);
  // slot 10
  virtual void OnMove(int x, int y);
  // slot 11: hands the new size to every child's slot 30.
  virtual void OnSize(int width, int height);
  // slot 12: notifies GUIN_PATHEND.
  virtual void OnPathEnd();
  // slot 13: notifies GUIN_ANIMATIONEND.
  virtual void OnAnimationEnd();
  // slot 14: notifies GUIN_MOUSEENTER.
  virtual void OnMouseEnter();
  // slot 15: notifies GUIN_MOUSELEAVE.
  virtual void OnMouseLeave();
  // slot 16 (x, y relative to the control)
  virtual void OnMouseMove(int x, int y);
  // slot 17: notifies GUIN_LBUTTON.
  virtual void OnLButton(int x, int y, MouseState state);
  // slot 18: notifies GUIN_RBUTTON.
  virtual void OnRButton(int x, int y, MouseState state);
  // slot 19: notifies GUIN_MBUTTON.
  virtual void OnMButton(int x, int y, MouseState state);
  // slot 20: passed to the receiver's slot 20 in the receiver's coordinates.
  virtual void OnMouseWheel(int x, int y, bool up);
  // slot 21: asks the receiver's slot 31, which may change the new absolute position.
  virtual std::uint32_t OnDragging(platform::POINT* position);
  // slot 22: the receiver's slot 32.
  virtual void OnDragged();
  // slot 23: the receiver's slot 33.
  virtual void OnDragEnd();
  // slot 24
  virtual void OnShow(bool visible);
  // slot 25: the control leaves its parent, or is destroyed with it (deferred true).
  virtual void OnDetach(bool deferred);
  // slot 26
  virtual void OnRoleChanged(GUIRole role, bool gained);
  // slot 27: WM_SYSKEYDOWN (down) and WM_SYSKEYUP.
  virtual void OnSysKey(platform::UINT key, platform::LPARAM lParam, bool down);
  // slot 28: WM_KEYDOWN (down) and WM_KEYUP.
  virtual void OnKey(platform::UINT key, platform::LPARAM lParam, bool down);
  // slot 29: WM_CHAR.
  virtual void OnChar(platform::UINT character, platform::LPARAM lParam);
  // slot 30
  virtual void OnParentSize(int width, int height);
  // slot 31
  virtual std::uint32_t OnChildDragging(GUI* child, platform::POINT* position);
  // slot 32
  virtual void OnChildDragged(GUI* child);
  // slot 33
  virtual void OnChildDragEnd(GUI* child);
  // slot 34: the window's active control changed (to the ROLE_ACTIVEWATCH holder).
  virtual void OnActiveChanged(GUI* active);
  // slot 35: a notification from sender; receivers tell senders apart by pointer.
  virtual std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam,
                                 platform::LPARAM lParam);
  // slot 36: kept so that the slots after it keep their places; nothing calls it.
  virtual std::uint32_t Reserved36(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
  // slot 37: the input method's messages.
  virtual platform::LRESULT OnImeMessage(platform::UINT message, platform::WPARAM wParam,
                                         platform::LPARAM lParam);
  // slot 38: the window root's own slot 38; 0 without a root.
  virtual platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                       platform::LPARAM lParam);
  // slot 39: called on the ROLE_MAIN holder when the window is destroyed.
  virtual std::uint32_t OnWindowDestroy();

  // ---- lifecycle and tree ----
  // Fails when already created, for a null or empty name and a negative size; 0 becomes 1.
  bool Create(const char* name, int width, int height, GUI* owner, std::uint32_t parameter);
  // Null or empty: the class record's name. Longer names are cut at a character boundary.
  const char* SetName(const char* name);
  const char* GetName() const;

  // Refused: null, this control, an ancestor, a child that already has a parent or waits for
  // deferred deletion, and what slot 5 refuses. A failed initialisation leaves the child's
  // parent and root as they were.
  bool AddChild(GUI* child, int x, int y);
  bool InsertChild(GUI* child, int x, int y, GUI* reference, bool after);
  bool InsertChildAt(GUI* child, int x, int y, std::uint32_t index, bool after);
  // The removed child leaves the window (roles, hover and buttons forget it and its root is
  // cleared). With deferDelete this control destroys it at its next pass over its children;
  // otherwise the caller owns it.
  GUI* RemoveChild(GUI* child, bool deferDelete);
  void RemoveAllChildren(bool deferDelete);
  void RemoveFromParent(bool deferDelete);
  bool BringToFront();
  bool SendToBack();

  GUI* GetParent() const;
  std::uint32_t GetChildCount() const;
  GUI* GetChild(std::uint32_t index) const;
  GUI* GetNextChild(const GUI* after) const;
  bool HasChild(const GUI* c, bool recursive) const;
  // True when c is the parent or an ancestor of this control.
  bool IsDescendantOf(const GUI* c) const;
  // Answers the effective receiver (owner, else parent); a control cannot own itself.
  GUI* SetOwner(GUI* owner);

  // ---- geometry (moves and sizes answer slot 8's or slot 9's result) ----
  bool MoveTo(int x, int y);
  bool MoveToPoint(const platform::POINT* point);
  bool MoveToAbs(int x, int y);
  // Null reference: the window root.
  bool CenterOn(const GUI* reference, int dx, int dy);
  // A width or height of 0 or less keeps the old one.
  bool SetSize(int width, int height);
  platform::POINT GetPos() const;
  int GetX() const;
  int GetY() const;
  platform::POINT GetAbsPos() const;
  int GetAbsX() const;
  int GetAbsY() const;
  platform::RECT* GetAbsRect(platform::RECT* out) const;
  platform::SIZE GetSize() const;
  int GetWidth() const;
  int GetHeight() const;

  // ---- flags (each answers the flag's new value) ----
  bool Show(bool visible);
  bool IsVisible() const;
  bool SetActive(bool active);
  bool EnableInput(bool enable);
  bool SetFixedSize(bool fixed);

  // ---- drawing ----
  platform::RECT* Invalidate(platform::RECT* out, const platform::RECT* add, bool recursive);
  // Cuts rect to the painter clip, records it as the drawn rectangle and invalidates what
  // changed; false when nothing of it is visible or there is no painter.
  bool ClipDrawRect(const platform::RECT* rect, platform::RECT* out, bool force);
  platform::RECT* SetClip(platform::RECT* out, int x, int y, int width, int height);
  Painter* GetPainter() const;

  // ---- the window ----
  platform::HWND GetWindowHandle() const;
  bool CloseWindow();
  void MinimizeWindow();
  platform::BOOL SetWindowRect(int x, int y, int width, int height, bool clientSize);
  bool BeginWindowDrag();
  bool IsSoundOff() const;
  bool EnableSound(bool on);

  // ---- input, roles and notifications ----
  // Calls slot 35 of the owner, else the parent; 0 without either.
  std::uint32_t Notify(std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam);
  // Turns the root's current mouse message into calls of slots 14 to 20 when its position
  // lies over this control (edges included).
  void DispatchMouseMessage();
  bool EnableDrag(bool enable);
  bool WasDragged() const;
  GUI* GetHover() const;
  GUI* GetPressed() const;
  // Each answers the previous holder; null for a role above 7 or without a root.
  GUI* SetRole(GUIRole role);
  GUI* ClearRole(GUIRole role);
  GUI* GetRoleHolder(GUIRole role) const;

  // ---- movement path: one step per update, GUIN_PATHEND when all are taken ----
  // Queue a movement to (x, y) relative to the parent in that many equal steps, after the
  // queued ones with append. Refused: steps below 1 or above kMaxPathSteps, a path that would
  // grow beyond kMaxPathSteps, and a distance beyond 32 bits.
  bool MoveLinear(int x, int y, int steps, bool append);
  // The same, slowing down: the largest step first.
  bool MoveDecelerate(int x, int y, int steps, bool append);
  void ClearPath();
  bool IsMoving() const;
  static constexpr int kMaxPathSteps = 65536;

  // ---- image and sound ----
  // Frames first .. first + count - 1 of an animation resource (count 0, or above the frame
  // count: all of them); with resize the control takes the image's size.
  bool SetAnimation(const char* animation, int first, int count, bool resize);
  // One frame cut from a texture resource (width or height 0: the texture's own).
  bool SetTextureImage(const char* texture, int x, int y, int width, int height, int offsetX, int offsetY,
                       std::uint8_t alpha, bool resize);
  // Create with an image; refused when the control has had an image before. A width or
  // height below 1 takes the image's.
  bool CreateWithAnimation(const char* name, const char* animation, int first, int count, int width, int height,
                           GUI* owner, std::uint32_t parameter);
  bool CreateFromAnimation(const char* name, const char* animation, int width, int height, GUI* owner,
                           std::uint32_t parameter);
  bool CreateFromTexture(const char* name, const char* texture, int x, int y, int width, int height, GUI* owner,
                         std::uint32_t parameter);
  // Shows one frame; the index wraps (negative ones count from the end).
  void SetFrame(int index, bool silent, bool force);
  // From frame 0: loops 0 stops, a negative count plays without end.
  void PlayAnimation(int loops, int step, bool silent);
  // The same without going back to frame 0.
  void SetAnimationLoop(int loops, int step, bool silent);
  int GetFrame() const;
  std::uint32_t GetFrameCount() const;
  const AnimFrameItem* GetFrameInfo(std::uint32_t index) const;
  int GetImageWidth() const;
  int GetImageHeight() const;
  // The channel, or 0 while the window's sound is off or when the effect is missing.
  std::uint32_t PlaySound(const char* effect, int volume, int pan, float rate, bool loop);

  // ---- called by the window root ----
  void UpdateTree(float seconds);
  void Render();
  GUI* HitTest(const platform::POINT* absolute);
  // The root of this control and of its whole subtree.
  void SetRoot(GUIRootLink* root);
  GUIRootLink* GetRoot() const;

 protected:
  // The passes over the children, for derived update and draw operations.
  void UpdateChildren(float seconds);
  void RenderChildren();
  // The control's image player, made on first use and owned by the control.
  AnimPlayer* GetAnimPlayer();

 private:
  bool AcceptChild(GUI* child, int x, int y);
  bool AttachChild(GUI* child, int x, int y);
  bool Initialize();
  void Detach(GUI* child, bool deferDelete);
  bool Restack(bool front);
  void ClearOwner();
  void UpdateAbsolute();
  void UpdateNode(float seconds);
  void RenderNode();
  bool BeginChildPass();
  void PrefetchSibling(std::size_t i) const;
  void DirtyRedraw();
  bool CurrentFrameRect(int x, int y, platform::RECT* out) const;
  void TakePathStep();
  void DragStep();
  void FlushDeferred();
  void DestroyTree();
  void NotifyButton(std::uint32_t code, int x, int y, MouseState state);
  GUI* Receiver() const;

  GUIData* d_;
};

// A pointer to a control that becomes null when the control is destroyed, for code that
// calls slots which may destroy it. Scoped: watches live on the stack.
class GUIWatch {
 public:
  explicit GUIWatch(GUI* ctrl);
  ~GUIWatch();
  GUIWatch(const GUIWatch&) = delete;
  GUIWatch& operator=(const GUIWatch&) = delete;

  GUI* get() const { return ctrl_; }
  explicit operator bool() const { return ctrl_ != nullptr; }

 private:
  friend class GUI;
  // Clears every watch on ctrl; run by the destructor.
  static void Forget(const GUI* ctrl);

  GUI* ctrl_;
  GUIWatch* next_;
};

// Marks code that runs control slots: the update and draw passes and mouse dispatching hold
// one, and the window root holds one while it routes a message. Deferred deletions run only
// in a pass that is the sole scope alive, since a control that asked for its own deletion
// may still be running further up the stack.
class GUIBusyScope {
 public:
  GUIBusyScope();
  ~GUIBusyScope();
  GUIBusyScope(const GUIBusyScope&) = delete;
  GUIBusyScope& operator=(const GUIBusyScope&) = delete;
  static int Depth();
};

// Stand-ins for the window around a control tree: a root that keeps the holders the way the
// framework window does, a control that records the slots called on it, and a painter that
// records what the controls ask of it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim_player.h"
#include "engine/painter.h"
#include "ui/gui/gui.h"
#include "ui/gui/gui_root_link.h"

namespace guitest {

using namespace platform;

using Log = std::vector<std::string>;

// Records every drawing request that the control base makes.
class RecordingPainter : public Painter {
 public:
  // One DrawImage call. The clip rectangle is copied and means something only when clipped is
  // true; frame is kept as a bare pointer, so it must still be alive if a test reads through it.
  struct Image {
    bool clipped;
    RECT clip;
    int x, y, w, h;
    const AnimFrameInfo* frame;
    // The blend mode in force when the image was drawn, not an argument of the call.
    std::uint32_t blend;
  };

  std::vector<RECT> invalidated;
  std::vector<Image> images;
  // Every mode passed to SetBlendMode in order, including repeats and the calls that restore an
  // earlier mode.
  std::vector<std::uint32_t> blendCalls;
  RECT clip = {0, 0, 0, 0};
  std::uint32_t blend = 0;

  void Clear(ARGB) override {}
  int BeginScene(HSCENE) override { return 1; }
  void EndScene(BOOL) override {}
  int Present(HWND, const POINT*, const RECT*) override { return 1; }
  void DrawScene(HSCENE, int, int, int, int, int, int) override {}
  int Screenshot(const char*, std::uint8_t) override { return 0; }
  int Resize(int, int) override { return 1; }
  int GetWidth() override { return 1024; }
  int GetHeight() override { return 768; }
  void InvalidateAll() override {}
  // A null rectangle is recorded as four times -1, which keeps it apart from a real empty
  // rectangle.
  void Invalidate(const RECT* rect) override { invalidated.push_back(rect != nullptr ? *rect : RECT{-1, -1, -1, -1}); }
  void GetDirtyRect(RECT* out) override { *out = {}; }
  // Turns position and size into edges: 10, 20, 30, 40 becomes left 10, top 20, right 40, bottom
  // 60. A zero width or height gives the all-zero rectangle, whatever the position.
  void SetClip(int x, int y, int w, int h) override { clip = (w == 0 || h == 0) ? RECT{} : RECT{x, y, x + w, y + h}; }
  void GetClip(RECT* out) override { *out = clip; }
  BOOL EnableRedraw(BOOL on) override { return on; }
  // Returns the mode it replaces, so a caller can put it back after drawing.
  std::uint32_t SetBlendMode(std::uint32_t mode) override {
    blendCalls.push_back(mode);
    std::uint32_t previous = blend;
    blend = mode;
    return previous;
  }
  std::uint32_t GetBlendMode() override { return blend; }
  int DrawImage(const RECT* c, int x, int y, int w, int h, ARGB, const AnimFrameInfo* frame) override {
    // Braces follow the member order of Image, so reordering its fields would silently mix up the
    // integers.
    images.push_back({c != nullptr, c != nullptr ? *c : RECT{}, x, y, w, h, frame, blend});
    return 1;
  }
  int DrawShow(const RECT*, int, int, int, int, std::uint32_t, HSHOW) override { return 1; }
  int DrawText(const RECT*, int, int, int, int, ARGB, const char*) override { return 1; }
  int FillRect(const RECT*, int, int, int, int, ARGB) override { return 1; }
  int DrawRect(const RECT*, int, int, int, int, ARGB) override { return 1; }
  int DrawLine(const RECT*, int, int, int, int, ARGB) override { return 1; }
  int Printf(const RECT*, int, int, BOOL, ARGB, const char*, ...) override { return 1; }
  HXFONT SetFont(HXFONT) override { return 0; }
  HXFONT GetDefaultFont() override { return 0; }
  HXFONT GetFont() override { return 0; }
  ParticleSystem* CreateParticleSystem(const void*, std::uint32_t, const AnimFrameInfo*, std::uint32_t,
                                       std::uint32_t) override {
    return nullptr;
  }
  int Init(HWND, int, int) override { return 1; }
  int Shutdown() override { return 1; }
};

// A control that logs "name:slot(arguments)" for the slots the tests follow, with switches
// for the results that gate behaviour.
class RecordingControl : public GUI {
 public:
  // Creates the control at once; a test can add it to a parent without calling Create. The log is
  // not owned and must outlive the control, and a null log turns recording off.
  RecordingControl(Log* log, const char* name, int width = 10, int height = 10, GUI* owner = nullptr);
  ~RecordingControl() override;

  bool OnInitialize(int width, int height, const GUICreateParams* params) override;
  bool OnCreate(int width, int height) override;
  bool OnAddChild(GUI* child, int x, int y) override;
  bool OnUpdate(float seconds) override;
  bool OnDraw(int x, int y, int width, int height) override;
  bool OnMoving(int* x, int* y) override;
  bool OnSizing(int* width, int* height) override;
  void OnMove(int x, int y) override;
  void OnSize(int width, int height) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnLButton(int x, int y, MouseState state) override;
  void OnRButton(int x, int y, MouseState state) override;
  void OnMouseWheel(int x, int y, bool up) override;
  void OnDragEnd() override;
  void OnShow(bool visible) override;
  void OnDetach(bool deferred) override;
  void OnRoleChanged(GUIRole role, bool gained) override;
  void OnParentSize(int width, int height) override;
  std::uint32_t OnChildDragging(GUI* child, POINT* position) override;
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, WPARAM wParam, LPARAM lParam) override;

  using GUI::GetAnimPlayer;

  // Shared by several controls in a test, which is what makes the order of calls between them
  // visible.
  Log* log;
  // Prefix of each entry, copied from the constructor's name; a later SetName does not change it.
  std::string tag;
  // When false, OnAddChild refuses before the base slot sees the child.
  bool acceptChildren = true;
  // This switch and the next two are combined with the base result, so true cannot turn a base
  // failure into success.
  bool initResult = true;
  bool updateResult = true;
  bool drawResult = true;
  // When false, OnMoving still records the wanted position but vetoes the move; allowSize does the
  // same for OnSizing.
  bool allowMove = true;
  bool allowSize = true;
  // Called at the end of OnNotify / OnUpdate when set.
  std::function<void()> onNotify;
  std::function<void()> onUpdate;
  // Runs after the detach entry is logged. It may destroy a sibling, which the removal tests use.
  std::function<void()> onDetach;
  // Keeps a dragged child inside x >= 0 (relative to this control) when set.
  bool clampDrag = false;
  // Counter owned by the test, incremented once by the destructor; null means nobody is counting.
  int* destroyed = nullptr;

 private:
  void Record(const std::string& what);
};

// Gives the text null for a null pointer, so an entry can mention a control that is not there.
std::string NameOf(const GUI* g);

// A window root as far as its controls see it: holders kept and released as the framework
// window does, the current mouse message set by the test.
class TestRoot : public GUI, public GUIRootLink {
 public:
  explicit TestRoot(int width = 200, int height = 200);
  ~TestRoot() override;

  GUI* GetRootControl() override { return this; }
  Painter* GetPainter() override { return painter; }
  HWND GetWindowHandle() override { return nullptr; }
  bool IsInputBlocked() override { return inputBlocked; }
  bool IsMuted() override { return muted; }
  // Stores the opposite of its argument, because the state kept is muted, and returns the
  // requested setting rather than the earlier one.
  bool EnableSound(bool on) override {
    muted = !on;
    return on;
  }
  BOOL MoveWindow(int x, int y, int w, int h, bool, bool) override {
    // Kept as edges, not as a size: x 5 with width 20 is stored as right 25.
    moved = {x, y, x + w, y + h};
    return 1;
  }
  void DetachControl(GUI* c) override;
  GUI* SetFocusCtrl(GUI* c) override;
  GUI* SetMainCtrl(GUI* c) override;
  // Modal, modal popup, popup and key focus also move the input focus to the new holder; the two
  // watch roles below change nothing but their own slot.
  GUI* SetModalCtrl(GUI* c) override { return SetFocusingRole(ROLE_MODAL, c); }
  GUI* SetModalPopupCtrl(GUI* c) override { return SetFocusingRole(ROLE_MODALPOPUP, c); }
  GUI* SetPopupCtrl(GUI* c) override { return SetFocusingRole(ROLE_POPUP, c); }
  GUI* SetActiveWatchCtrl(GUI* c) override { return SetPlainRole(ROLE_ACTIVEWATCH, c); }
  GUI* SetMouseWatchCtrl(GUI* c) override { return SetPlainRole(ROLE_MOUSEWATCH, c); }
  GUI* SetKeyFocusCtrl(GUI* c) override { return SetFocusingRole(ROLE_KEYFOCUS, c); }
  // For ROLE_FOCUS this gives the root itself when no control has the focus.
  GUI* GetRoleHolder(GUIRole role) override { return roles[role]; }
  GUI* SetHoverCtrl(GUI* c) override;
  GUI* SetLButtonCtrl(GUI* c) override { return SetButton(GUIBTN_LEFT, c); }
  GUI* SetRButtonCtrl(GUI* c) override { return SetButton(GUIBTN_RIGHT, c); }
  GUI* SetMButtonCtrl(GUI* c) override { return SetButton(GUIBTN_MIDDLE, c); }
  GUI* GetHoverCtrl() override { return hover; }
  GUI* GetButtonCtrl(GUIButton button) override { return buttons[button]; }
  // Empties the slot and hands back the holder without cancelling the press, for a caller that
  // finishes the press itself.
  GUI* TakeButtonCtrl(GUIButton button) override;
  const GUIMouseMessage& GetMouseMessage() override { return message; }
  POINT GetLastMousePos() override { return lastMouse; }
  HCURSOR GetDefaultCursor() override { return nullptr; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Routes a mouse message as the framework window's tree step does: the control under the
  // point, else the root.
  void Mouse(UINT msg, int x, int y, WPARAM wParam = 0);

  // Null unless a test supplies one; the tree tests render without a painter. It is not owned.
  Painter* painter = nullptr;
  bool inputBlocked = false;
  bool muted = false;
  // The last rectangle asked for through MoveWindow; the root's own position is not changed by it.
  RECT moved = {};
  // Indexed by GUIRole. These pointers do not own their controls, so DetachControl has to clear
  // them before a control goes away.
  GUI* roles[kRoleCount] = {};
  GUI* hover = nullptr;
  // Indexed by GUIButton, one holder for each button, so presses of different buttons can be held
  // by different controls.
  GUI* buttons[3] = {};
  GUIMouseMessage message = {};
  POINT lastMouse = {};
  // Names in the order DetachControl was called, one per call; descendants released along the way
  // are not listed.
  std::vector<std::string> detached;
  std::vector<UINT> windowMessages;

 private:
  GUI* SetFocusingRole(GUIRole role, GUI* c);
  // Shared by all roles but focus and main, which have their own setters because of the root
  // fallback and the missing notifications.
  GUI* SetPlainRole(GUIRole role, GUI* c);
  GUI* SetButton(GUIButton button, GUI* c);
  void CancelButton(GUIButton button, GUI* holder);
};

// A created control of its own, attached nowhere.
inline bool CreateControl(GUI* g, const char* name, int w = 10, int h = 10, GUI* owner = nullptr) {
  return g->Create(name, w, h, owner, 0);
}

}  // namespace guitest

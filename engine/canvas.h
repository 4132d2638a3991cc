// The back buffer of a window's picture: a 32-bit surface with one dirty rectangle (the only
// part repainted; of it only the invalidated parts are copied out), a clip for later draw
// commands, a redraw mode, the blend mode stamped into later commands and a pending fill
// colour.
#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/dirty_region.h"
#include "engine/surface.h"
#include "platform/window/window.h"
#include "platform/window/window_present.h"

using platform::BOOL;
using platform::HWND;
using platform::POINT;

enum RedrawMode : std::uint32_t {
  REDRAW_NORMAL = 0,  // renders replay
  REDRAW_FROZEN = 1,  // renders only drop the dirty rectangle: the window keeps its picture
  REDRAW_LAST = 2,    // the next render still replays, the next present freezes
};

// Formats of Canvas::SaveImage; any other value writes the engine's own format.
inline constexpr std::uint8_t IMGFMT_ZGF = 18;
inline constexpr std::uint8_t IMGFMT_BMP = 19;
inline constexpr std::uint8_t IMGFMT_PNG = 20;
inline constexpr std::uint8_t IMGFMT_JPG = 21;
inline constexpr std::uint8_t IMGFMT_TGA = 22;

// The clip a negative clip size gives: not empty (so it is not "no clip"), and one pixel so
// far outside every picture and control that it meets none of them.
inline constexpr RECT kNowhereClip = {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1};

// Zero width or height (or less).
constexpr bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// False when the two do not meet; out then holds an empty rectangle.
bool IntersectRect(RECT* out, const RECT& a, const RECT& b);

class Canvas {
 public:
  // window: where Present copies the picture; null for a picture that is never shown.
  explicit Canvas(HWND window);
  virtual ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Makes the buffer hold w x h. It never shrinks: one at least that large is kept, so it may
  // be larger than the picture. 0 (the old buffer kept) for a size the engine refuses or no
  // memory.
  int Resize(int w, int h);
  int GetWidth() const { return full_.right; }
  int GetHeight() const { return full_.bottom; }

  // Null makes the whole picture dirty; otherwise the part of r inside the picture joins the
  // one dirty rectangle (the smallest rectangle holding both).
  void Invalidate(const RECT* r);
  void GetDirtyRect(RECT* out) const { *out = dirty_.Bounds(); }
  // The invalidated parts inside the dirty rectangle, which a present copies out.
  std::span<const RECT> GetDirtyParts() const { return dirty_.Parts(); }

  // Null or an empty rectangle removes the clip; a rectangle of negative width or height
  // sets kNowhereClip, so that nothing later is drawn.
  void SetClip(const RECT* r);
  void GetClip(RECT* out) const { *out = clip_; }

  // The next render first clears the whole buffer to colour; 0 = no fill.
  void SetFill(ARGB colour) { pendingFill_ = colour; }
  // FALSE: one more frame is rendered and presented, then the picture freezes. TRUE: normal,
  // with the whole picture dirty. Answers the argument.
  BOOL EnableRedraw(BOOL on);
  std::uint32_t GetRedrawMode() const { return redrawMode_; }

  // 0 to 3 are taken, any other value becomes BLEND_NORMAL; answers the previous mode.
  std::uint32_t SetBlendMode(std::uint32_t mode);
  std::uint32_t GetBlendMode() const { return blendMode_; }

  // Whether (x, y, w, h) touches the back buffer (a zero size reaching to its edge).
  bool IsRectVisible(int x, int y, int w, int h) const;

  // Copies the invalidated parts to the same place of the window and empties the dirty
  // rectangle; after EnableRedraw (FALSE) the first present freezes the picture. Answers
  // whether the window got them.
  bool Present();
  // Copies src (null: the whole picture) of the back buffer to dst (null: src's own corner)
  // of window's client area. 1/0.
  int PresentTo(HWND window, const POINT* dst, const RECT* src) const;

  // Writes the picture to a file (GBK name) as IMGFMT_BMP, _PNG, _JPG, _TGA, or in the
  // engine's own format, zlib-compressed, for any other value. 1/0.
  int SaveImage(const char* file, std::uint8_t format) const;

  // Null before the first successful resize.
  Surface* GetBackBuffer() { return backBuffer_.get(); }
  const Surface* GetBackBuffer() const { return backBuffer_.get(); }

 protected:
  // The picture as the window layer copies it (back buffer present).
  platform::PixelBuffer Buffer() const;

  HWND window_;
  std::unique_ptr<Surface> backBuffer_;
  RECT full_{};
  DirtyRegion dirty_;
  RECT clip_{};
  std::uint32_t redrawMode_ = REDRAW_NORMAL;
  std::uint32_t blendMode_ = BLEND_NORMAL;
  ARGB pendingFill_ = 0;
};

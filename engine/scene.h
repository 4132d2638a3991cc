// A canvas with a display list. Between the start and the end of a frame nothing draws: the
// controls append commands (image, text, fill, show, outline, line), and the end of the frame
// replays, in order, only what meets the dirty rectangle, each command cut to it.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/animation.h"
#include "engine/canvas.h"
#include "engine/handle_pool.h"

class XFont;

enum SceneCommandType : std::uint8_t {
  SCMD_IMAGE = 0,
  SCMD_TEXT = 1,
  SCMD_FILL = 3,
  SCMD_SHOW = 4,
  SCMD_RECT = 5,
  SCMD_LINE = 6,
};

struct SceneCommand {
  std::uint8_t type;       // SceneCommandType
  std::uint8_t blendMode;  // the canvas blend mode when the command was added
  std::uint16_t pointCount;
  std::uint32_t firstPoint;  // 32 bits, so that a long list cannot wrap it
  RECT clip;                 // the effective clip when added; empty = none
  std::uint32_t record;      // index of the image or text record; the HSHOW of SCMD_SHOW
  std::uint32_t recordSize;  // 24 for images, 16 for texts, else 0
};
static_assert(sizeof(SceneCommand) == 32);

// Point 0 and point 1 of a command: image (x, y, tint scaled by the frame alpha) (w, h, tint);
// text (x, y, colour) (measured width, height, colour); fill and outline (x, y, colour)
// (w, h, colour); line (x1, y1, colour) (x2, y2, colour); show (x, y, extra) alone.
struct ScenePoint {
  std::int32_t x;
  std::int32_t y;
  ARGB colour;
};
static_assert(sizeof(ScenePoint) == 12);

struct SceneText {
  HXFONT font;
  std::uint32_t offset;  // of the string in the string bytes
  std::uint32_t size;    // with the terminating zero
  std::uint32_t reserved;
};
static_assert(sizeof(SceneText) == 16);

// Most items one array of a display list holds; an adder that would pass it answers 0.
inline constexpr std::uint32_t kMaxSceneItems = 1u << 22;

// A growable array of a display list: emptied each frame, never shrunk. Space is reserved,
// written, then committed, so an adder that fails half-way leaves the list as it was.
template <typename T, std::uint32_t Block>
class SceneArray {
 public:
  // Room for n items after the committed ones, or null when memory runs out or the array
  // would pass kMaxSceneItems. A new reservation replaces an uncommitted one.
  T* Reserve(std::uint32_t n);
  void Commit() {
    used_ += pending_;
    pending_ = 0;
  }
  void Clear() { used_ = pending_ = 0; }
  std::uint32_t size() const { return used_; }
  const T& operator[](std::uint32_t i) const { return items_[i]; }

 private:
  std::unique_ptr<T[]> items_;
  std::uint32_t capacity_ = 0;
  std::uint32_t used_ = 0;
  std::uint32_t pending_ = 0;
};

// One image of a replay, already cut: source rectangle (srcX, srcY, w, h) to (x, y).
struct SceneBlit {
  const Surface* texture;
  int x, y, srcX, srcY, w, h;
  std::uint32_t blendMode;
  ARGB tint;  // 0: untinted
  std::uint8_t alpha;
};

// A frame repeated over an area, drawn only inside cut.
struct SceneTile {
  const Surface* texture;
  int x, y, w, h;
  int srcX, srcY, srcW, srcH;
  std::uint8_t alpha;
  RECT cut;
};

struct SceneTextDraw {
  XFont* font;
  int x, y;
  const char* text;
  ARGB colour;
  std::uint32_t blendMode;
  RECT cut;
};

// What a replay draws with, every command cut to the part of the picture it may touch. A
// scene replays into its back buffer (SurfaceReplay); tests record the calls instead.
class SceneReplay {
 public:
  virtual ~SceneReplay() = default;
  virtual void Clear(ARGB colour) = 0;  // the whole buffer
  virtual void Blit(const SceneBlit& blit) = 0;
  virtual void Tile(const SceneTile& tile) = 0;
  virtual void Text(const SceneTextDraw& text) = 0;
  virtual void Fill(const RECT& area, ARGB colour) = 0;  // stored, not blended
  // The outline or line as drawn whole on the buffer, but only its pixels inside cut.
  virtual void Rect(int x, int y, int w, int h, ARGB colour, const RECT& cut) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, ARGB colour, const RECT& cut) = 0;
};

class SurfaceReplay final : public SceneReplay {
 public:
  explicit SurfaceReplay(Surface* target) : target_(target) {}
  void Clear(ARGB colour) override;
  void Blit(const SceneBlit& blit) override;
  void Tile(const SceneTile& tile) override;
  void Text(const SceneTextDraw& text) override;
  void Fill(const RECT& area, ARGB colour) override;
  void Rect(int x, int y, int w, int h, ARGB colour, const RECT& cut) override;
  void Line(int x1, int y1, int x2, int y2, ARGB colour, const RECT& cut) override;

 private:
  Surface* target_;
};

class Scene : public Canvas {
 public:
  explicit Scene(HWND window);
  ~Scene() override;

  // Sizes the picture and registers the back buffer in POOL_HTEXTURE again; the whole picture
  // becomes dirty. 0 for a zero size or a failed resize.
  int Resize(int w, int h);
  // Empties the display list and the clip; blend mode, redraw mode, dirty rectangle and a
  // pending fill stay.
  void Reset();

  // Each adder answers 1 when the command was queued or its clip left nothing, and 0 for
  // invalid arguments, a rectangle off the picture or a full list (nothing queued then).
  // w or h 0 draws the frame at its own size; both set tile it over (x, y, w, h). tint 0 is
  // plain; otherwise its colour replaces the frame's and its alpha is weighted by the frame's.
  int AddImage(const RECT* clip, int x, int y, int w, int h, ARGB tint, const AnimFrameInfo* frame);
  // w and h are replaced by the measured extent.
  int AddText(const RECT* clip, int x, int y, int w, int h, ARGB colour, const char* text, HXFONT font);
  int AddFill(const RECT* clip, int x, int y, int w, int h, ARGB colour);
  int AddRect(const RECT* clip, int x, int y, int w, int h, ARGB colour);
  int AddLine(const RECT* clip, int x1, int y1, int x2, int y2, ARGB colour);
  // w, h and extra are kept but not used.
  int AddShow(const RECT* clip, int x, int y, int w, int h, std::uint32_t extra, HSHOW show);

  // Queues the (srcX, srcY, w, h) part of this scene's picture into target at (x, y).
  void DrawInto(Scene* target, int x, int y, int srcX, int srcY, int w, int h);

  // Replays the list into the back buffer.
  void Render();
  // The same through another drawer; the list and the dirty rectangle behave the same.
  void Render(SceneReplay* replay);

  std::uint32_t GetCommandCount() const { return commands_.size(); }
  // The back buffer's handle in POOL_HTEXTURE; 0 when none.
  HTEXTURE GetTexture() const { return frame_.texture; }

 private:
  // The canvas clip combined with clip; false when they leave nothing.
  bool EffectiveClip(const RECT* clip, RECT* out) const;
  // Reserves one command and its points; null on failure.
  SceneCommand* ReserveCommand(SceneCommandType type, std::uint16_t pointCount, const RECT& clip,
                               ScenePoint** points);
  void CommitCommand();
  int AddTwoPoint(SceneCommandType type, const RECT& clip, int x1, int y1, int x2, int y2, ARGB colour);

  void ReplayImage(SceneReplay* replay, const SceneCommand& c, const RECT& area) const;
  void ReplayText(SceneReplay* replay, const SceneCommand& c, const RECT& area) const;
  void ReplayCommand(SceneReplay* replay, const SceneCommand& c, const RECT& area) const;

  AnimFrameInfo frame_{};
  SceneArray<SceneCommand, 1024> commands_;
  SceneArray<ScenePoint, 1024> points_;
  SceneArray<AnimFrameInfo, 1024> images_;
  SceneArray<SceneText, 1024> texts_;
  SceneArray<char, 10240> strings_;
};

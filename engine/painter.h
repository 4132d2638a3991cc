// The drawing interface of one framework window. Drawing operations append commands to the
// display list of the target scene; nothing reaches the window before EndScene, which replays
// the dirty rectangle into the back buffer and copies it out.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/animation.h"
#include "engine/handle_pool.h"
#include "engine/scene.h"

class ParticleSystem;

class Painter {
 public:
  // Slot 0: the next render of the target first fills the whole picture with colour.
  virtual void Clear(ARGB colour) = 0;
  // Slot 1: starts a frame on the live scene named by scene, else on the main scene, and
  // empties its display list. 0 (with a warning) while a frame is begun.
  virtual int BeginScene(HSCENE scene) = 0;
  // Slot 2: renders the target; with present set and the main scene as target, copies the
  // dirty rectangle to the window. The main scene becomes the target again.
  virtual void EndScene(BOOL present) = 0;
  // Slot 3: copies src (null: the whole picture) of the main picture to dst (null: the same
  // place) of window.
  virtual int Present(HWND window, const POINT* dst, const RECT* src) = 0;
  // Slot 4: queues part of a live scene's picture into the main scene.
  virtual void DrawScene(HSCENE scene, int x, int y, int srcX, int srcY, int w, int h) = 0;
  // Slot 5: writes the main picture to file, or to the next free "Shot%03d" name of the work
  // directory when file is null. 1/0.
  virtual int Screenshot(const char* file, std::uint8_t format) = 0;
  // Slot 6: makes the main scene on first use and sizes it.
  virtual int Resize(int w, int h) = 0;
  // Slot 7.
  virtual int GetWidth() = 0;
  // Slot 8.
  virtual int GetHeight() = 0;
  // Slot 9: the whole main picture becomes dirty.
  virtual void InvalidateAll() = 0;
  // Slot 10: of the target; null = all of it.
  virtual void Invalidate(const RECT* rect) = 0;
  // Slot 11.
  virtual void GetDirtyRect(RECT* out) = 0;
  // Slot 12: the target's clip becomes (x, y, x + w, y + h); w or h 0 removes it, a negative
  // size lets nothing through.
  virtual void SetClip(int x, int y, int w, int h) = 0;
  // Slot 13: empty = none.
  virtual void GetClip(RECT* out) = 0;
  // Slot 14.
  virtual BOOL EnableRedraw(BOOL on) = 0;
  // Slot 15: 0 to 3, any other value 0; answers the previous mode.
  virtual std::uint32_t SetBlendMode(std::uint32_t mode) = 0;
  // Slot 16.
  virtual std::uint32_t GetBlendMode() = 0;
  // Slot 17: w or h 0 draws the frame at its own size, both set tile it; tint 0 is plain.
  virtual int DrawImage(const RECT* clip, int x, int y, int w, int h, ARGB tint, const AnimFrameInfo* frame) = 0;
  // Slot 18: w, h and extra are not used.
  virtual int DrawShow(const RECT* clip, int x, int y, int w, int h, std::uint32_t extra, HSHOW show) = 0;
  // Slot 19: in the current font; w and h are replaced by the measured extent.
  virtual int DrawText(const RECT* clip, int x, int y, int w, int h, ARGB colour, const char* text) = 0;
  // Slot 20.
  virtual int FillRect(const RECT* clip, int x, int y, int w, int h, ARGB colour) = 0;
  // Slot 21: an outline.
  virtual int DrawRect(const RECT* clip, int x, int y, int w, int h, ARGB colour) = 0;
  // Slot 22.
  virtual int DrawLine(const RECT* clip, int x1, int y1, int x2, int y2, ARGB colour) = 0;
  // Slot 23: formatted text (at most 10239 bytes); with invalidate set, the measured text box
  // is made dirty first.
  virtual int Printf(const RECT* clip, int x, int y, BOOL invalidate, ARGB colour, const char* format, ...)
      __attribute__((format(printf, 7, 8))) = 0;
  // Slot 24: 0 goes back to the default font; answers the previous current font (0: none).
  virtual HXFONT SetFont(HXFONT font) = 0;
  // Slot 25.
  virtual HXFONT GetDefaultFont() = 0;
  // Slot 26: the current font, or the default one.
  virtual HXFONT GetFont() = 0;
  // Slot 27: a particle system drawing copies of sprite with its hot spot at (a, b); null when the
  // parameters or the sprite cannot be drawn. The caller owns it.
  virtual ParticleSystem* CreateParticleSystem(const void* params, std::uint32_t size, const AnimFrameInfo* sprite,
                                               std::uint32_t a, std::uint32_t b) = 0;
  // Slot 28: 0 for a null window, a zero size, a painter initialised already, or a failure
  // (the painter is then shut down again).
  virtual int Init(HWND window, int w, int h) = 0;
  // Slot 29: releases the main scene and the default font; a second call does nothing. 1.
  virtual int Shutdown() = 0;

  // Not one of the slots: DestroyPainter deletes through the interface.
  virtual ~Painter() = default;
};

// The painter of the program: its drawing goes to the display list of its target scene.
class ScenePainter : public Painter {
 public:
  ScenePainter() = default;
  ~ScenePainter() override;
  ScenePainter(const ScenePainter&) = delete;
  ScenePainter& operator=(const ScenePainter&) = delete;

  void Clear(ARGB colour) override;
  int BeginScene(HSCENE scene) override;
  void EndScene(BOOL present) override;
  int Present(HWND window, const POINT* dst, const RECT* src) override;
  void DrawScene(HSCENE scene, int x, int y, int srcX, int srcY, int w, int h) override;
  int Screenshot(const char* file, std::uint8_t format) override;
  int Resize(int w, int h) override;
  int GetWidth() override;
  int GetHeight() override;
  void InvalidateAll() override;
  void Invalidate(const RECT* rect) override;
  void GetDirtyRect(RECT* out) override;
  void SetClip(int x, int y, int w, int h) override;
  void GetClip(RECT* out) override;
  BOOL EnableRedraw(BOOL on) override;
  std::uint32_t SetBlendMode(std::uint32_t mode) override;
  std::uint32_t GetBlendMode() override;
  int DrawImage(const RECT* clip, int x, int y, int w, int h, ARGB tint, const AnimFrameInfo* frame) override;
  int DrawShow(const RECT* clip, int x, int y, int w, int h, std::uint32_t extra, HSHOW show) override;
  int DrawText(const RECT* clip, int x, int y, int w, int h, ARGB colour, const char* text) override;
  int FillRect(const RECT* clip, int x, int y, int w, int h, ARGB colour) override;
  int DrawRect(const RECT* clip, int x, int y, int w, int h, ARGB colour) override;
  int DrawLine(const RECT* clip, int x1, int y1, int x2, int y2, ARGB colour) override;
  int Printf(const RECT* clip, int x, int y, BOOL invalidate, ARGB colour, const char* format, ...) override
      __attribute__((format(printf, 7, 8)));
  HXFONT SetFont(HXFONT font) override;
  HXFONT GetDefaultFont() override;
  HXFONT GetFont() override;
  ParticleSystem* CreateParticleSystem(const void* params, std::uint32_t size, const AnimFrameInfo* sprite,
                                       std::uint32_t a, std::uint32_t b) override;
  int Init(HWND window, int w, int h) override;
  int Shutdown() override;

  // The main scene (null before the first resize) and where drawing goes now.
  Scene* GetMainScene() { return main_.get(); }
  Scene* GetTargetScene() { return target_; }

 private:
  HWND window_ = nullptr;
  HXFONT defaultFont_ = 0;
  HXFONT currentFont_ = 0;
  std::uint32_t inScene_ = 0;
  std::unique_ptr<Scene> main_;
  Scene* target_ = nullptr;
};

// A new initialised painter for window's w x h client area, or null.
Painter* CreatePainter(HWND window, int w, int h);
// Shuts down and deletes *holder when set, then clears it.
void DestroyPainter(Painter** holder);

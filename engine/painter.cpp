/*
 * Passes drawing calls on to a scene, which collects them until it is rendered. Init stores the
 * window, creates the default font and makes the main scene through Resize. BeginScene then picks
 * the target, the drawing methods add to it, and EndScene renders it and makes the main scene the
 * target again. target_ is a plain pointer to the main scene or to one from the handle pool, and
 * is null before Init and after Shutdown; drawing calls then do nothing or return a neutral value.
 */
#include "engine/painter.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/file_data.h"
#include "engine/particle_system.h"
#include "engine/runtime.h"
#include "engine/xfont_handle.h"
#include "platform/gbk.h"

namespace {

constexpr std::size_t kPrintfBufferSize = 10240;

// An unknown format is also rewritten in the caller's variable, so that the extension and the
// format handed to SaveImage agree.
const char* ShotExtension(std::uint8_t* format) {
  switch (*format) {
    case IMGFMT_BMP: return "BMP";
    case IMGFMT_PNG: return "PNG";
    case IMGFMT_JPG: return "JPG";
    case IMGFMT_TGA: return "TGA";
    default: *format = IMGFMT_ZGF; return "ZGF";
  }
}

// "Shot%03d.<ext>" in the work directory, numbered by the shots already there; empty when the
// name does not fit.
std::string NextShotName(const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "Shot???.%s", extension);
  int count = 0;
  // The first call passes the pattern, and the null calls continue the same search. With Shot000
  // to Shot002 present the count is 3, and the new name is Shot003.
  for (const char* found = FindFile(name); found != nullptr; found = FindFile(nullptr)) ++count;
  std::snprintf(name, sizeof name, "Shot%03d.%s", count, extension);
  const char* resolved = ResolveFileName(name);
  return resolved != nullptr ? std::string(resolved) : std::string();
}

// Adds in 64 bits and holds the result in int range, so a far edge cannot wrap to the other side:
// 2147483000 + 1000 gives 2147483647.
int ClampedEdge(int origin, int size) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{origin} + size, INT_MIN, INT_MAX));
}

}  // namespace

// Frees the main scene through its unique_ptr but not the default font. That is Shutdown's work,
// so it has to run before the delete.
ScenePainter::~ScenePainter() = default;

void ScenePainter::Clear(ARGB colour) {
  if (target_ != nullptr) target_->SetFill(colour);
}

int ScenePainter::BeginScene(HSCENE scene) {
  if (inScene_ != 0) {
    EngineLog(LOG_WARNING, "Can't begin scene!");
    return 0;
  }
  // A handle that yields no scene falls back to the main scene. When that is missing too, inScene_
  // is still 0, so a later call can succeed.
  Scene* named = static_cast<Scene*>(GetHandlePool(POOL_HSCENE).Get(scene));
  target_ = named != nullptr ? named : main_.get();
  if (target_ == nullptr) return 0;
  inScene_ = 1;
  target_->Reset();
  return 1;
}

// Does not look at inScene_: called without BeginScene, it renders the current target. A scene
// from the pool is rendered but never presented from here; DrawScene brings its picture into the
// main scene.
void ScenePainter::EndScene(BOOL present) {
  if (target_ != nullptr) {
    target_->Render();
    if (present != 0 && target_ == main_.get()) main_->Present();
  }
  target_ = main_.get();
  inScene_ = 0;
}

int ScenePainter::Present(HWND window, const POINT* dst, const RECT* src) {
  return main_ ? main_->PresentTo(window, dst, src) : 0;
}

void ScenePainter::DrawScene(HSCENE scene, int x, int y, int srcX, int srcY, int w, int h) {
  Scene* named = static_cast<Scene*>(GetHandlePool(POOL_HSCENE).Get(scene));
  if (named != nullptr) named->DrawInto(main_.get(), x, y, srcX, srcY, w, h);
}

int ScenePainter::Screenshot(const char* file, std::uint8_t format) {
  if (!main_) return 0;
  if (file != nullptr) return main_->SaveImage(file, format);
  // ShotExtension may change format, so it has to run before format is passed to SaveImage below.
  const std::string name = NextShotName(ShotExtension(&format));
  return name.empty() ? 0 : main_->SaveImage(name.c_str(), format);
}

// The scene object is made once and only resized afterwards, so target_ and pointers from
// GetMainScene stay valid across later calls.
int ScenePainter::Resize(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  if (!main_) {
    main_ = std::make_unique<Scene>(window_);
    target_ = main_.get();
  }
  return main_->Resize(w, h);
}

int ScenePainter::GetWidth() { return main_ ? main_->GetWidth() : 0; }

int ScenePainter::GetHeight() { return main_ ? main_->GetHeight() : 0; }

void ScenePainter::InvalidateAll() {
  if (main_) main_->Invalidate(nullptr);
}

void ScenePainter::Invalidate(const RECT* rect) {
  if (target_ != nullptr) target_->Invalidate(rect);
}

void ScenePainter::GetDirtyRect(RECT* out) {
  *out = RECT{};
  if (target_ != nullptr) target_->GetDirtyRect(out);
}

void ScenePainter::SetClip(int x, int y, int w, int h) {
  if (target_ == nullptr) return;
  if (w == 0 || h == 0) {
    target_->SetClip(nullptr);
    return;
  }
  // A negative size is passed on as an inverted rectangle: x 10 with w -5 gives left 10 and right
  // 5.
  const RECT clip{x, y, ClampedEdge(x, w), ClampedEdge(y, h)};
  target_->SetClip(&clip);
}

void ScenePainter::GetClip(RECT* out) {
  *out = RECT{};
  if (target_ != nullptr) target_->GetClip(out);
}

// Without a target, the requested value itself is the answer.
BOOL ScenePainter::EnableRedraw(BOOL on) { return target_ != nullptr ? target_->EnableRedraw(on) : on; }

std::uint32_t ScenePainter::SetBlendMode(std::uint32_t mode) {
  return target_ != nullptr ? target_->SetBlendMode(mode) : BLEND_NORMAL;
}

std::uint32_t ScenePainter::GetBlendMode() { return target_ != nullptr ? target_->GetBlendMode() : BLEND_NORMAL; }

int ScenePainter::DrawImage(const RECT* clip, int x, int y, int w, int h, ARGB tint, const AnimFrameInfo* frame) {
  return target_ != nullptr ? target_->AddImage(clip, x, y, w, h, tint, frame) : 0;
}

int ScenePainter::DrawShow(const RECT* clip, int x, int y, int w, int h, std::uint32_t extra, HSHOW show) {
  return target_ != nullptr ? target_->AddShow(clip, x, y, w, h, extra, show) : 0;
}

// The font handle is looked up now and stored with the command's arguments, so the font has to be
// set before the text is queued.
int ScenePainter::DrawText(const RECT* clip, int x, int y, int w, int h, ARGB colour, const char* text) {
  return target_ != nullptr ? target_->AddText(clip, x, y, w, h, colour, text, GetFont()) : 0;
}

int ScenePainter::FillRect(const RECT* clip, int x, int y, int w, int h, ARGB colour) {
  return target_ != nullptr ? target_->AddFill(clip, x, y, w, h, colour) : 0;
}

int ScenePainter::DrawRect(const RECT* clip, int x, int y, int w, int h, ARGB colour) {
  return target_ != nullptr ? target_->AddRect(clip, x, y, w, h, colour) : 0;
}

int ScenePainter::DrawLine(const RECT* clip, int x1, int y1, int x2, int y2, ARGB colour) {
  return target_ != nullptr ? target_->AddLine(clip, x1, y1, x2, y2, colour) : 0;
}

int ScenePainter::Printf(const RECT* clip, int x, int y, BOOL invalidate, ARGB colour, const char* format, ...) {
  char text[kPrintfBufferSize] = {};
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf reports a cut text by a length beyond the buffer, which is accepted here; only a
  // negative result, a formatting error, ends the call. A GBK character can take two bytes, so the
  // cut may fall inside one.
  if (length < 0) return 0;
  // A cut text ends on a whole character.
  text[platform::gbk::CutAtBoundary(std::string_view(text), sizeof text - 1)] = '\0';
  // The font is needed to measure the text. Without it the call returns before anything is made
  // dirty or queued.
  const XFont* font = static_cast<const XFont*>(GetHandlePool(POOL_HXFONT).Get(GetFont()));
  if (font == nullptr) return 0;
  const platform::SIZE extent = font->GetTextExtent(text);
  if (invalidate != 0) {
    const RECT box{x, y, ClampedEdge(x, extent.cx), ClampedEdge(y, extent.cy)};
    Invalidate(&box);
  }
  return DrawText(clip, x, y, 0, 0, colour, text);
}

// The answer is the raw setting, so 0 comes back while the default font is in use, and passing it
// in again restores that state. The painter does not own this font: Shutdown destroys only the
// default one.
HXFONT ScenePainter::SetFont(HXFONT font) {
  const HXFONT previous = currentFont_;
  currentFont_ = font;
  return previous;
}

HXFONT ScenePainter::GetDefaultFont() { return defaultFont_; }

HXFONT ScenePainter::GetFont() { return currentFont_ != 0 ? currentFont_ : defaultFont_; }

ParticleSystem* ScenePainter::CreateParticleSystem(const void* params, std::uint32_t size, const AnimFrameInfo* sprite,
                                                   std::uint32_t a, std::uint32_t b) {
  if (params == nullptr || size == 0 || sprite == nullptr || sprite->texture == 0 || sprite->w < 1 || sprite->h < 1) {
    return nullptr;
  }
  // a and b are the sprite's hot spot.
  return new ParticleSystem(this, params, size, *sprite, static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
}

int ScenePainter::Init(HWND window, int w, int h) {
  // A painter that is initialised already stays as it is.
  if (window == nullptr || window_ != nullptr || main_) return 0;
  // Set before anything else, because Resize builds the scene with it and Shutdown returns at once
  // while it is null. A size of 0 or less also ends in Shutdown, which clears it and so permits
  // another Init.
  window_ = window;
  if (w > 0 && h > 0) {
    defaultFont_ = CreateXFont("宋体", 12, 0, 0);
    SetFont(0);
    if (defaultFont_ != 0 && Resize(w, h)) return 1;
  }
  Shutdown();
  return 0;
}

int ScenePainter::Shutdown() {
  if (window_ == nullptr) return 1;
  // Cleared before the scene it may point to is freed.
  target_ = nullptr;
  main_.reset();
  DestroyXFont(defaultFont_);
  defaultFont_ = currentFont_ = 0;
  inScene_ = 0;
  // Cleared, so that a second shut-down does nothing.
  window_ = nullptr;
  return 1;
}

Painter* CreatePainter(HWND window, int w, int h) {
  auto* painter = new ScenePainter();
  // A failed Init has already released what it made, so deleting the object is enough.
  if (painter->Init(window, w, h) == 0) {
    delete painter;
    return nullptr;
  }
  return painter;
}

// Goes through the holder so that the caller's pointer is cleared and a repeated call does
// nothing.
void DestroyPainter(Painter** holder) {
  if (holder == nullptr || *holder == nullptr) return;
  (*holder)->Shutdown();
  delete *holder;
  *holder = nullptr;
}

// Presenting to windows on an X server through shared-memory images, on a connection of its
// own. SDL's window surface puts its pixels and then waits for the server's reply on every
// present; here each window has an image in shared memory that mirrors what the window shows,
// only the pixels that changed are copied into it and put, and the server's completion event
// is awaited only before the image is written again, usually long after it came.
//
// Its own connection keeps SDL's untouched, so a present may come from any thread; callers
// hold the SDL lock around every call.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/window/pixel_copy.h"
#include "platform/window/window_present.h"

struct _XDisplay;

namespace platform::detail {

class XShmPresenter {
 public:
  // For the X display SDL's windows are on; null where the server cannot share memory with us.
  // It lives as long as the process (a present may still come while the process ends), and
  // its connection ends with it.
  static XShmPresenter* Open(_XDisplay* sdlDisplay);
  XShmPresenter(const XShmPresenter&) = delete;
  XShmPresenter& operator=(const XShmPresenter&) = delete;

  // Copies what changed of each block (cut to width x height already) into the window's image
  // and puts those parts; with all set every pixel goes out. False when this window cannot
  // be presented here (its visual, no memory), so the caller presents it otherwise.
  bool Present(unsigned long window, int width, int height, const PixelBuffer& buffer,
               std::span<const PixelBlock> blocks, bool all);
  // The window's pixels as last presented, at most *width x *height (cut to its image, which
  // the sizes then tell), alpha 255; false when it has no image here.
  bool Read(unsigned long window, std::vector<std::uint32_t>* pixels, int* width, int* height) const;
  // Frees the window's image before the window goes.
  void Forget(unsigned long window);

 private:
  struct Target;

  XShmPresenter(_XDisplay* display, int completionType);
  // The window's image, at least width x height; fresh tells that it was made just now.
  Target* TargetFor(unsigned long window, int width, int height, bool* fresh);
  std::unique_ptr<Target> MakeTarget(unsigned long window, int width, int height);
  void Release(Target& target);
  void AwaitCompletion(Target& target);

  _XDisplay* display_;
  int completionType_;
  std::map<unsigned long, std::unique_ptr<Target>> targets_;
};

}  // namespace platform::detail

// When a page shows on the screen: one pixel of the X screen read again and again, on a thread
// and a connection of its own, until it has a given colour. The first-page benchmark's programs
// (the client's web view and a bare web engine program) both time their page with it.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace bench {

class PixelWatch {
 public:
  // Starts watching the screen's pixel (x, y) for the colour 0xRRGGBB; time runs from here.
  PixelWatch(int x, int y, std::uint32_t rgb)
      : start_(std::chrono::steady_clock::now()), thread_([this, x, y, rgb] { Watch(x, y, rgb); }) {}
  ~PixelWatch() {
    stop_ = true;
    thread_.join();
  }
  PixelWatch(const PixelWatch&) = delete;
  PixelWatch& operator=(const PixelWatch&) = delete;

  bool Seen() const { return seenMs_.load() >= 0; }
  // Milliseconds from the start to the first sight of the colour; -1 before.
  double SeenMs() const { return seenMs_.load(); }

 private:
  void Watch(int x, int y, std::uint32_t rgb) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    const Window root = DefaultRootWindow(display);
    while (!stop_ && !Seen()) {
      XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
      if (image != nullptr) {
        if ((XGetPixel(image, 0, 0) & 0xFFFFFFu) == rgb) {
          seenMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
        }
        XDestroyImage(image);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    XCloseDisplay(display);
  }

  const std::chrono::steady_clock::time_point start_;
  std::atomic<bool> stop_{false};
  std::atomic<double> seenMs_{-1};
  std::thread thread_;
};

}  // namespace bench

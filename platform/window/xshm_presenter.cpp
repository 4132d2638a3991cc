#include "platform/window/xshm_presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace platform::detail {

struct XShmPresenter::Target {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  GC gc = nullptr;
  bool inFlight = false;  // the server may still be reading the image
};

namespace {

// The server took longer than this to read an image: it is not coming back to it.
constexpr int kCompletionPatienceMs = 250;

// Errors on our connection (a window gone before we heard of it, a segment the server cannot
// attach) stop this way of presenting instead of ending the program; others go on to the
// handler that was there before.
std::atomic<Display*> g_ourDisplay{nullptr};
std::atomic<bool> g_failed{false};
int (*g_previousHandler)(Display*, XErrorEvent*) = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (display == g_ourDisplay.load()) {
    g_failed = true;
    return 0;
  }
  return g_previousHandler != nullptr ? g_previousHandler(display, error) : 0;
}

// 32-bit pixels with red, green and blue where ours have them, in our byte order.
bool MatchesOurPixels(const XWindowAttributes& attributes) {
  const Visual* v = attributes.visual;
  return attributes.depth == 24 && v != nullptr && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
         v->blue_mask == 0xFF;
}

}  // namespace

XShmPresenter* XShmPresenter::Open(Display* sdlDisplay) {
  if (sdlDisplay == nullptr) return nullptr;
  Display* display = XOpenDisplay(DisplayString(sdlDisplay));
  if (display == nullptr) return nullptr;
  if (!XShmQueryExtension(display)) {
    XCloseDisplay(display);
    return nullptr;
  }
  g_ourDisplay = display;
  g_previousHandler = XSetErrorHandler(OnXError);
  return new XShmPresenter(display, XShmGetEventBase(display) + ShmCompletion);
}

XShmPresenter::XShmPresenter(Display* display, int completionType)
    : display_(display), completionType_(completionType) {}

std::unique_ptr<XShmPresenter::Target> XShmPresenter::MakeTarget(unsigned long window, int width, int height) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes) || !MatchesOurPixels(attributes)) return nullptr;
  auto target = std::make_unique<Target>();
  target->image =
      XShmCreateImage(display_, attributes.visual, 24, ZPixmap, nullptr, &target->segment, width, height);
  if (target->image == nullptr) return nullptr;
  if (target->image->bits_per_pixel != 32 || target->image->byte_order != LSBFirst) {
    XDestroyImage(target->image);
    return nullptr;
  }
  const std::size_t bytes = static_cast<std::size_t>(target->image->bytes_per_line) * height;
  target->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* address = target->segment.shmid >= 0 ? shmat(target->segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (address == reinterpret_cast<void*>(-1)) {
    if (target->segment.shmid >= 0) shmctl(target->segment.shmid, IPC_RMID, nullptr);
    XDestroyImage(target->image);
    return nullptr;
  }
  target->segment.shmaddr = target->image->data = static_cast<char*>(address);
  target->segment.readOnly = False;
  const bool attached = XShmAttach(display_, &target->segment) != 0;
  // Once the server holds the segment it may go from the system's list: it ends with us.
  XSync(display_, False);
  shmctl(target->segment.shmid, IPC_RMID, nullptr);
  if (!attached || g_failed) {
    shmdt(address);
    target->image->data = nullptr;
    XDestroyImage(target->image);
    return nullptr;
  }
  target->gc = XCreateGC(display_, window, 0, nullptr);
  return target;
}

void XShmPresenter::Release(Target& target) {
  AwaitCompletion(target);
  XShmDetach(display_, &target.segment);
  XFreeGC(display_, target.gc);
  XFlush(display_);
  shmdt(target.segment.shmaddr);
  target.image->data = nullptr;
  XDestroyImage(target.image);
}

void XShmPresenter::AwaitCompletion(Target& target) {
  XEvent event;
  int waited = 0;
  while (target.inFlight && !g_failed) {
    if (XPending(display_) == 0) {
      if (waited >= kCompletionPatienceMs) break;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 10);
      waited += 10;
      continue;
    }
    XNextEvent(display_, &event);
    if (event.type != completionType_) continue;
    // One put is in flight per window at most: its completion frees the window's image.
    auto found = targets_.find(reinterpret_cast<const XShmCompletionEvent&>(event).drawable);
    if (found != targets_.end()) found->second->inFlight = false;
  }
  target.inFlight = false;
}

XShmPresenter::Target* XShmPresenter::TargetFor(unsigned long window, int width, int height, bool* fresh) {
  auto found = targets_.find(window);
  *fresh = false;
  if (found != targets_.end()) {
    if (found->second->image->width >= width && found->second->image->height >= height) return found->second.get();
    // The window grew: a larger image replaces the old one.
    Release(*found->second);
    targets_.erase(found);
  }
  std::unique_ptr<Target> made = MakeTarget(window, width, height);
  if (!made) return nullptr;
  *fresh = true;
  return targets_.emplace(window, std::move(made)).first->second.get();
}

bool XShmPresenter::Present(unsigned long window, int width, int height, const PixelBuffer& buffer,
                            std::span<const PixelBlock> blocks, bool all) {
  if (g_failed || width <= 0 || height <= 0) return false;
  bool fresh = false;
  Target* target = TargetFor(window, width, height, &fresh);
  if (target == nullptr) return false;
  AwaitCompletion(*target);
  // A new image holds nothing the window shows.
  all = all || fresh;
  XImage* image = target->image;
  std::vector<RECT> puts;
  for (const PixelBlock& b : blocks) {
    auto* to = reinterpret_cast<std::uint32_t*>(image->data + std::ptrdiff_t{b.toY} * image->bytes_per_line) + b.toX;
    const auto* from = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(buffer.pixels) +
                                                              std::ptrdiff_t{b.fromY} * buffer.pitch) +
                       b.fromX;
    const RECT changed = CopyChangedPixels(to, image->bytes_per_line, from, buffer.pitch, b.width, b.height, all);
    if (changed.right > changed.left) {
      puts.push_back(RECT{b.toX + changed.left, b.toY + changed.top, b.toX + changed.right, b.toY + changed.bottom});
    }
  }
  for (std::size_t i = 0; i < puts.size(); ++i) {
    const RECT& r = puts[i];
    // Only the last put asks for the completion event: the server handles them in order.
    XShmPutImage(display_, window, target->gc, image, r.left, r.top, r.left, r.top,
                 static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top), i + 1 == puts.size());
  }
  if (!puts.empty()) {
    target->inFlight = true;
    XFlush(display_);
  }
  return !g_failed;
}

bool XShmPresenter::Read(unsigned long window, std::vector<std::uint32_t>* pixels, int* width, int* height) const {
  auto found = targets_.find(window);
  if (found == targets_.end()) return false;
  const XImage* image = found->second->image;
  *width = std::min(*width, image->width);
  *height = std::min(*height, image->height);
  pixels->assign(static_cast<std::size_t>(*width) * *height, 0);
  for (int y = 0; y < *height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(image->data + std::ptrdiff_t{y} * image->bytes_per_line);
    std::uint32_t* out = pixels->data() + static_cast<std::size_t>(y) * *width;
    for (int x = 0; x < *width; ++x) out[x] = row[x] | 0xFF000000u;
  }
  return true;
}

void XShmPresenter::Forget(unsigned long window) {
  auto found = targets_.find(window);
  if (found == targets_.end()) return;
  Release(*found->second);
  targets_.erase(found);
}

}  // namespace platform::detail

// The first-page benchmark's program: the client's own way to a page from the web. A 400 x 300
// window at the screen's origin holds a web view covering it; from the navigation to the page
// named on the command line (which loads and starts the web engine) until the screen's pixel
// (x, y) shows the colour given, the loop runs as the frame loop does. Prints "shown <ms>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/page/pixel_watch.h"
#include "engine/runtime.h"
#include "engine/web_view.h"
#include "platform/window/window.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  // The engine's module comes from the program folder, as the client loads it.
  SetWorkPath((std::string(argv[5]) + "/").c_str());
  platform::HWND host = platform::CreateWindowEx(0, "static", "page", platform::WS_POPUP | platform::WS_VISIBLE, 0,
                                                 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  WebView* view = nullptr;
  if (host == nullptr || CreateWebView(host, nullptr, &view) == 0) return 1;
  view->Move(0, 0, 400, 300);
  bench::PixelWatch watch(std::atoi(argv[2]), std::atoi(argv[3]),
                          static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 16)));
  view->Navigate(argv[1]);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!watch.Seen() && std::chrono::steady_clock::now() < end) {
    platform::MSG msg;
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
    platform::WaitForMessage(33);
  }
  std::printf("shown %.1f\n", watch.SeenMs());
  return watch.Seen() ? 0 : 1;
}

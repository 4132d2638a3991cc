// The first-page benchmark's reference: a bare web engine program (WebKitGTK with its
// defaults) that starts the toolkit, opens a 400 x 300 window at the screen's origin with a web
// view in it and loads the page named on its command line, until the screen's pixel (x, y)
// shows the colour given; it prints "shown <ms>" from the start of the toolkit and ends.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/page/pixel_watch.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  bench::PixelWatch watch(std::atoi(argv[2]), std::atoi(argv[3]),
                          static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 16)));
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  // The loop sleeps as a toolkit program's does, looking at the watch every few milliseconds.
  g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!watch.Seen() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, TRUE);
  std::printf("shown %.1f\n", watch.SeenMs());
  return watch.Seen() ? 0 : 1;
}

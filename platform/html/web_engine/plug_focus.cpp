#include "platform/html/web_engine/plug_focus.h"

#include <gdk/gdkx.h>
#include <gtk/gtkx.h>

namespace platform {
namespace {

// The XEMBED messages the socket's side sends, and the one detail it uses.
constexpr long kEmbeddedNotify = 0;
constexpr long kWindowActivate = 1;
constexpr long kWindowDeactivate = 2;
constexpr long kFocusIn = 4;
constexpr long kFocusOut = 5;
constexpr long kFocusCurrent = 0;
constexpr long kProtocolVersion = 0;

constexpr auto kKeyEvents = static_cast<GdkEventMask>(GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);

void Send(GdkWindow* plug, long message, long detail = 0, long data1 = 0) {
  GdkDisplay* display = gdk_window_get_display(plug);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = GDK_WINDOW_XID(plug);
  event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_XEMBED");
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = message;
  event.xclient.data.l[2] = detail;
  event.xclient.data.l[3] = data1;
  event.xclient.data.l[4] = kProtocolVersion;
  gdk_x11_display_error_trap_push(display);
  XSendEvent(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(plug), False, NoEventMask, &event);
  gdk_x11_display_error_trap_pop_ignored(display);
}

// The X server gives a key to the window under the pointer when that lies inside the focus
// window: a key typed over the page while our window has the focus would go to the page. The
// plug asks for keys only while it has the focus, so such a key goes on up to our window, as
// on a desktop that gives keys to the focus alone.
void AskForKeys(GdkWindow* plug, bool ask) {
  const GdkEventMask events = gdk_window_get_events(plug);
  gdk_window_set_events(plug, static_cast<GdkEventMask>(ask ? events | kKeyEvents : events & ~kKeyEvents));
}

}  // namespace

void EmbedPlug(GtkWidget* plug) {
  GdkWindow* window = gtk_widget_get_window(plug);
  // The toolkit follows the X focus only of windows that ask for its events, and a plug does
  // not: it would know the focus from the pointer's coming and going alone, and where no window
  // manager runs the page would lose its focus whenever the pointer left it.
  gdk_window_set_events(window, static_cast<GdkEventMask>(gdk_window_get_events(window) | GDK_FOCUS_CHANGE_MASK));
  AskForKeys(window, false);
  GdkWindow* socket = gtk_plug_get_socket_window(GTK_PLUG(plug));
  Send(window, kEmbeddedNotify, 0, socket != nullptr ? static_cast<long>(GDK_WINDOW_XID(socket)) : 0);
}

// The focus follows a press in our own window, so it is set as of now: a window manager that
// activated our window for the same press may have done so after the press's time.
void FocusPlug(GtkWidget* plug) {
  GdkWindow* window = gtk_widget_get_window(plug);
  GdkDisplay* display = gdk_window_get_display(window);
  AskForKeys(window, true);
  gdk_x11_display_error_trap_push(display);
  // Back to our window when the plug is hidden or destroyed while it has the focus.
  XSetInputFocus(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(window), RevertToParent, CurrentTime);
  gdk_x11_display_error_trap_pop_ignored(display);
  Send(window, kWindowActivate);
  Send(window, kFocusIn, kFocusCurrent);
}

void UnfocusPlug(GtkWidget* plug) {
  GdkWindow* window = gtk_widget_get_window(plug);
  GdkDisplay* display = gdk_window_get_display(window);
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  AskForKeys(window, false);
  Send(window, kFocusOut);
  Send(window, kWindowDeactivate);
  // Where another program's window has taken the focus, it keeps it.
  GdkWindow* socket = gtk_plug_get_socket_window(GTK_PLUG(plug));
  Window focus = None;
  int revert = 0;
  gdk_x11_display_error_trap_push(display);
  XGetInputFocus(x, &focus, &revert);
  if (socket != nullptr && focus == GDK_WINDOW_XID(window)) {
    XSetInputFocus(x, GDK_WINDOW_XID(socket), RevertToParent, CurrentTime);
  }
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace platform

// The keyboard focus of a page's plug. A GtkPlug takes keys only when its socket says so in
// XEMBED messages, and our window is no socket: the page plays the socket's part for its own
// plug, following the focus of the page's child window in our window layer.
#pragma once
#include <gtk/gtk.h>

namespace platform {

// Once the plug is realised in the embedder's window: the plug is told it is embedded, and
// asks for no keys until it has the focus.
void EmbedPlug(GtkWidget* plug);
// The X input focus goes to the plug, which is told that its window is active and that it
// has the focus.
void FocusPlug(GtkWidget* plug);
// The plug is told that it lost the focus and that its window is no longer active; the X
// input focus, when the plug still has it, goes back to the embedder's window.
void UnfocusPlug(GtkWidget* plug);

}  // namespace platform

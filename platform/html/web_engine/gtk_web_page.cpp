#include "platform/html/web_engine/gtk_web_page.h"

#include <gdk/gdk.h>
#include <gtk/gtkx.h>

#include <cstdio>
#include <cstring>

#include "platform/html/web_engine/plug_focus.h"

namespace platform {
namespace {

// The page's own scroll bars hidden; the page still scrolls.
constexpr char kNoScrollBarsStyle[] = "::-webkit-scrollbar { width: 0 !important; height: 0 !important; }";
// The body's size, as "width,height".
constexpr char kMeasureScript[] =
    "document.body ? document.body.scrollWidth + ',' + document.body.scrollHeight : '0,0'";
// The world the program's own scripts run in: the page's scripts cannot see or replace what
// they call.
constexpr char kScriptWorld[] = "host";
constexpr char kPageKey[] = "web-engine-page";

// The engine does not say which frame a navigation is for. A top-level one is an address the
// view was sent to (the engine shows it as the view's address at once) or one the user started
// with a click or a key; every other navigation is a frame's own or a script's.
bool IsTopLevel(WebKitWebView* view, WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* url = webkit_uri_request_get_uri(request);
  const char* shown = webkit_web_view_get_uri(view);
  return webkit_navigation_action_is_user_gesture(action) ||
         (url != nullptr && shown != nullptr && std::strcmp(url, shown) == 0);
}

const char* RequestUrl(WebKitNavigationAction* action) {
  const char* url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return url != nullptr ? url : "";
}

// What no page may do inside the program: each request is refused as it comes.
gboolean RefusePermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean RefuseFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
  webkit_file_chooser_request_cancel(request);
  return TRUE;
}

gboolean RefuseCredentials(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
  webkit_authentication_request_cancel(request);
  return TRUE;
}

gboolean RefusePrint(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

}  // namespace

GtkWebPage* GtkWebPage::Create(WebKitWebContext* context, unsigned long parent, WebEnginePageSink* sink) {
  // No developer tools; plug-ins this engine has none of. The page's scripts get no handler of
  // the program's to send messages to: none is registered.
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_fullscreen(settings, FALSE);
  // The program's window is drawn in software; so are its pages (the toolkit's GL is off).
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", content, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  GtkWidget* plug = gtk_plug_new(static_cast<Window>(parent));
  gtk_container_add(GTK_CONTAINER(plug), view);
  auto* page = new GtkWebPage(plug, WEBKIT_WEB_VIEW(view), sink);
  page->Connect();
  // Realised and embedded, but unmapped until the program places it.
  gtk_widget_show_all(plug);
  EmbedPlug(plug);
  return page;
}

GtkWebPage::GtkWebPage(GtkWidget* plug, WebKitWebView* view, WebEnginePageSink* sink)
    : plug_(plug), view_(view), sink_(sink), scripts_(g_cancellable_new()) {}

GtkWebPage* GtkWebPage::OfView(WebKitWebView* view) {
  return view != nullptr ? static_cast<GtkWebPage*>(g_object_get_data(G_OBJECT(view), kPageKey)) : nullptr;
}

void GtkWebPage::Connect() {
  g_object_set_data(G_OBJECT(view_), kPageKey, this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "notify::is-loading", G_CALLBACK(OnLoadingChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateError), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessGone), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(RefusePermission), nullptr);
  g_signal_connect(view_, "run-file-chooser", G_CALLBACK(RefuseFileChooser), nullptr);
  g_signal_connect(view_, "authenticate", G_CALLBACK(RefuseCredentials), nullptr);
  g_signal_connect(view_, "print", G_CALLBACK(RefusePrint), nullptr);
  // The plug goes with its parent window when the program destroys that first.
  g_signal_connect(plug_, "destroy", G_CALLBACK(OnPlugDestroyed), this);
}

void GtkWebPage::Release() {
  g_cancellable_cancel(scripts_);
  g_object_unref(scripts_);
  if (endCheck_ != 0) g_source_remove(endCheck_);
  if (plug_ != nullptr) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(plug_, this);
    g_object_set_data(G_OBJECT(view_), kPageKey, nullptr);
    DropPending();
    // The page's web process serves it alone: it ends now, even when a script keeps it busy.
    webkit_web_view_terminate_web_process(view_);
    GdkDisplay* display = gtk_widget_get_display(plug_);
    gtk_widget_destroy(plug_);
    // The window is gone from the server before the program destroys the parent.
    gdk_display_flush(display);
  }
  delete this;
}

void GtkWebPage::DropPending() {
  for (auto& [id, decision] : pending_) {
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
  }
  pending_.clear();
}

void GtkWebPage::OnPlugDestroyed(GtkWidget*, GtkWebPage* page) {
  page->DropPending();
  page->plug_ = nullptr;
  page->view_ = nullptr;
}

void GtkWebPage::Place(int x, int y, int width, int height, bool visible) {
  if (plug_ == nullptr) return;
  GdkWindow* window = gtk_widget_get_window(plug_);
  if (window == nullptr) return;
  // An X window has at least one pixel each way: an empty place hides the page.
  if (!visible || width <= 0 || height <= 0) {
    gdk_window_hide(window);
  } else {
    // The toolkit sizes the view by what it asks for, not by the window's size alone.
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
    gdk_window_move_resize(window, x, y, width, height);
    gdk_window_show(window);
    MeasureDocument();
  }
  // On the screen now, not at the toolkit's next turn.
  gdk_display_flush(gdk_window_get_display(window));
}

void GtkWebPage::Load(const char* url) {
  if (view_ == nullptr) return;
  gtk_widget_show(GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, url);
}

void GtkWebPage::LoadHtml(const char* html) {
  if (view_ == nullptr) return;
  gtk_widget_show(GTK_WIDGET(view_));
  webkit_web_view_load_html(view_, html, "about:blank");
}

void GtkWebPage::RunScript(const char* script) {
  if (view_ == nullptr) return;
  webkit_web_view_evaluate_javascript(view_, script, -1, kScriptWorld, nullptr, nullptr, nullptr, nullptr);
  MeasureDocument();
}

void GtkWebPage::MeasureDocument() {
  if (view_ == nullptr) return;
  webkit_web_view_evaluate_javascript(view_, kMeasureScript, -1, kScriptWorld, nullptr, scripts_, &OnScriptDone,
                                      this);
}

// Called after Release too (with the answer cancelled): the page is looked at only when the
// answer came.
void GtkWebPage::OnScriptDone(GObject* view, GAsyncResult* result, gpointer data) {
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value == nullptr) return;
  char* text = jsc_value_to_string(value);
  int width = 0;
  int height = 0;
  if (text != nullptr && std::sscanf(text, "%d,%d", &width, &height) == 2) {
    static_cast<GtkWebPage*>(data)->sink_->OnDocSize(width, height);
  }
  g_free(text);
  g_object_unref(value);
}

void GtkWebPage::Decide(std::uint32_t id, bool use) {
  auto found = pending_.find(id);
  if (found == pending_.end()) return;
  WebKitPolicyDecision* decision = found->second;
  pending_.erase(found);
  if (use) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  g_object_unref(decision);
}

void GtkWebPage::Step(int step) {
  if (view_ == nullptr) return;
  if (step < 0) {
    webkit_web_view_go_back(view_);
  } else if (step > 0) {
    webkit_web_view_go_forward(view_);
  } else {
    webkit_web_view_reload(view_);
  }
}

bool GtkWebPage::GoFirst() {
  if (view_ == nullptr) return false;
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
  GList* backItems = webkit_back_forward_list_get_back_list(list);
  const guint back = g_list_length(backItems);
  g_list_free(backItems);
  WebKitBackForwardListItem* first = webkit_back_forward_list_get_nth_item(list, -static_cast<gint>(back));
  if (first == nullptr) return false;
  webkit_web_view_go_to_back_forward_list_item(view_, first);
  return true;
}

void GtkWebPage::Stop() {
  if (view_ != nullptr) webkit_web_view_stop_loading(view_);
}

void GtkWebPage::SetSilent(bool silent) { silent_ = silent; }

void GtkWebPage::SetScrollBars(bool on) {
  if (view_ == nullptr || on == (noScrollBars_ == nullptr)) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  if (on) {
    webkit_user_content_manager_remove_style_sheet(content, noScrollBars_);
    webkit_user_style_sheet_unref(noScrollBars_);
    noScrollBars_ = nullptr;
    return;
  }
  noScrollBars_ = webkit_user_style_sheet_new(kNoScrollBarsStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, noScrollBars_);
}

void GtkWebPage::SetFocus(bool focused) {
  if (plug_ == nullptr) return;
  if (focused) {
    FocusPlug(plug_);
  } else {
    UnfocusPlug(plug_);
  }
}

WebNavigationAnswer GtkWebPage::AskSink(WebKitNavigationPolicyDecision* decision, WebNavigationKind kind) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  std::uint32_t id = nextId_++;
  WebNavigationAnswer answer = sink_->OnNavigation(id, RequestUrl(action), kind);
  if (answer == WebNavigationAnswer::kLater) {
    pending_[id] = WEBKIT_POLICY_DECISION(g_object_ref(decision));
  } else if (answer == WebNavigationAnswer::kUse) {
    webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
  } else {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  }
  return answer;
}

gboolean GtkWebPage::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, GtkWebPage* page) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      WebNavigationKind kind = webkit_navigation_action_is_redirect(action) ? WebNavigationKind::kRedirect
                               : IsTopLevel(view, action)                    ? WebNavigationKind::kTopLevel
                                                                             : WebNavigationKind::kFrame;
      page->AskSink(navigation, kind);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      // The sink may open it elsewhere; never here.
      std::uint32_t id = page->nextId_++;
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      page->sink_->OnNavigation(id, RequestUrl(webkit_navigation_policy_decision_get_navigation_action(navigation)),
                                WebNavigationKind::kNewWindow);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // What the engine cannot show would become a download.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
      webkit_policy_decision_ignore(decision);
      page->sink_->OnProblem(WebPageProblem::kDownload);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void GtkWebPage::RefuseDownload(WebKitDownload* download) {
  webkit_download_cancel(download);
  sink_->OnProblem(WebPageProblem::kDownload);
}

void GtkWebPage::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, GtkWebPage* page) {
  const char* url = webkit_web_view_get_uri(view);
  url = url != nullptr ? url : "";
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      page->loading_ = true;
      page->sink_->OnLoad(WebLoadEvent::kStarted, url);
      break;
    case WEBKIT_LOAD_COMMITTED:
      page->sink_->OnLoad(WebLoadEvent::kCommitted, url);
      break;
    case WEBKIT_LOAD_FINISHED:
      page->loading_ = false;
      page->sink_->OnLoad(WebLoadEvent::kFinished, url);
      page->MeasureDocument();
      break;
    default:
      break;
  }
}

// A load whose redirection or answer was refused stops without ending: once the engine has
// said it no longer loads (just before a load's own end, when there is one), the load ends.
void GtkWebPage::OnLoadingChanged(WebKitWebView* view, GParamSpec*, GtkWebPage* page) {
  if (webkit_web_view_is_loading(view) || !page->loading_ || page->endCheck_ != 0) return;
  page->endCheck_ = g_idle_add(&EndStoppedLoad, page);
}

gboolean GtkWebPage::EndStoppedLoad(gpointer data) {
  auto* page = static_cast<GtkWebPage*>(data);
  page->endCheck_ = 0;
  if (page->loading_ && page->view_ != nullptr && !webkit_web_view_is_loading(page->view_)) {
    page->loading_ = false;
    const char* url = webkit_web_view_get_uri(page->view_);
    page->sink_->OnLoad(WebLoadEvent::kFailed, url != nullptr ? url : "");
    page->sink_->OnLoad(WebLoadEvent::kFinished, url != nullptr ? url : "");
  }
  return G_SOURCE_REMOVE;
}

// A failed load shows no page of the engine's own: the view keeps what it showed.
gboolean GtkWebPage::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* url, GError*, GtkWebPage* page) {
  page->sink_->OnLoad(WebLoadEvent::kFailed, url != nullptr ? url : "");
  return TRUE;
}

gboolean GtkWebPage::OnCertificateError(WebKitWebView*, const char*, GTlsCertificate*, GTlsCertificateFlags,
                                        GtkWebPage* page) {
  page->sink_->OnProblem(WebPageProblem::kCertificate);
  return TRUE;
}

void GtkWebPage::OnProgress(WebKitWebView* view, GParamSpec*, GtkWebPage* page) {
  page->sink_->OnProgress(webkit_web_view_get_estimated_load_progress(view));
}

GtkWidget* GtkWebPage::OnCreate(WebKitWebView*, WebKitNavigationAction*, GtkWebPage*) { return nullptr; }

gboolean GtkWebPage::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, GtkWebPage* page) {
  if (!page->silent_) return FALSE;
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // A page being left is left; a question is answered no.
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM);
  }
  return TRUE;
}

gboolean GtkWebPage::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*,
                                   GtkWebPage* page) {
  gdouble x = 0;
  gdouble y = 0;
  if (event != nullptr) gdk_event_get_coords(event, &x, &y);
  page->sink_->OnContextMenu(static_cast<int>(x), static_cast<int>(y));
  return TRUE;
}

gboolean GtkWebPage::OnButtonPress(GtkWidget*, GdkEventButton* event, GtkWebPage* page) {
  if (event->type == GDK_BUTTON_PRESS) {
    page->sink_->OnButtonDown(static_cast<int>(event->button), static_cast<int>(event->x),
                              static_cast<int>(event->y));
  }
  return FALSE;
}

// The view would go on showing the last picture of the page: the plug's own blank background
// shows instead until the next load starts a new web process.
void GtkWebPage::OnProcessGone(WebKitWebView* view, WebKitWebProcessTerminationReason, GtkWebPage* page) {
  gtk_widget_hide(GTK_WIDGET(view));
  page->sink_->OnProblem(WebPageProblem::kProcessGone);
}

}  // namespace platform

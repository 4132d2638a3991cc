// One page of the web engine module: a WebKitWebView in a GtkPlug whose X window is a child of
// one of the program's X windows. The program places and maps it; the view refuses whatever
// would leave the page (downloads, windows of its own, file choosers, printing, permissions,
// full screen, credentials) and hands navigations to the sink to decide.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>

#include "platform/html/web_engine_module.h"

namespace platform {

class GtkWebPage final : public WebEnginePage {
 public:
  static GtkWebPage* Create(WebKitWebContext* context, unsigned long parent, WebEnginePageSink* sink);

  void Release() override;
  void Place(int x, int y, int width, int height, bool visible) override;
  void Load(const char* url) override;
  void LoadHtml(const char* html) override;
  void RunScript(const char* script) override;
  void Decide(std::uint32_t id, bool use) override;
  void Step(int step) override;
  bool GoFirst() override;
  void Stop() override;
  void SetSilent(bool silent) override;
  void SetScrollBars(bool on) override;
  void SetFocus(bool focused) override;

  // The page a download started from: it is refused there.
  static GtkWebPage* OfView(WebKitWebView* view);
  void RefuseDownload(WebKitDownload* download);

 private:
  GtkWebPage(GtkWidget* plug, WebKitWebView* view, WebEnginePageSink* sink);
  ~GtkWebPage() = default;
  void Connect();
  void MeasureDocument();
  // Ignores and drops the navigations still waiting for an answer.
  void DropPending();

  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 GtkWebPage* page);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, GtkWebPage* page);
  static void OnLoadingChanged(WebKitWebView* view, GParamSpec* property, GtkWebPage* page);
  static gboolean EndStoppedLoad(gpointer data);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* url, GError* error,
                               GtkWebPage* page);
  static gboolean OnCertificateError(WebKitWebView* view, const char* url, GTlsCertificate* certificate,
                                     GTlsCertificateFlags errors, GtkWebPage* page);
  static void OnProgress(WebKitWebView* view, GParamSpec* property, GtkWebPage* page);
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, GtkWebPage* page);
  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, GtkWebPage* page);
  static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                WebKitHitTestResult* hit, GtkWebPage* page);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, GtkWebPage* page);
  static void OnProcessGone(WebKitWebView* view, WebKitWebProcessTerminationReason reason, GtkWebPage* page);
  static void OnPlugDestroyed(GtkWidget* plug, GtkWebPage* page);
  static void OnScriptDone(GObject* view, GAsyncResult* result, gpointer data);

  WebNavigationAnswer AskSink(WebKitNavigationPolicyDecision* decision, WebNavigationKind kind);

  GtkWidget* plug_;
  WebKitWebView* view_;
  WebEnginePageSink* sink_;
  WebKitUserStyleSheet* noScrollBars_ = nullptr;  // set while the page has no scroll bars
  GCancellable* scripts_;                          // cancels the scripts' answers at Release
  bool silent_ = false;
  bool loading_ = false;  // a load started and has not ended
  guint endCheck_ = 0;    // the idle check that ends a stopped load
  std::uint32_t nextId_ = 1;
  std::map<std::uint32_t, WebKitPolicyDecision*> pending_;  // navigations answered later
};

}  // namespace platform

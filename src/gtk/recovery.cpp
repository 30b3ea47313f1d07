// Each window's recovery copy: the page's requests about it answered for the view that asks, and
// a lost web process met by reloading the page in the same window, which takes its copy back. A
// process lost again and again is not reloaded: the window says where the plan is kept.
#include "gtk/host.hpp"

#include "host_texts.hpp"

#include <glib/gstdio.h>

#include <string>
#include <system_error>
#include <vector>

namespace dosiris::gtk {

namespace {

// The pointer leads into the map and is good only until on_view_destroy erases the entry. Null
// means the view is not watched or is already gone.
ViewRecovery* recovery_of(Host& host, WebKitWebView* view) {
  const auto found = host.recovery_views.find(view);
  return found == host.recovery_views.end() ? nullptr : &found->second;
}

// Automation windows share one store and app windows another, each opened when a window of its
// kind first needs it. Null means no folder was found; the window opens all the same and its entry
// carries the null store.
RecoveryStore* store_for(Host& host, WindowKind kind) {
  if (kind == WindowKind::automation) {
    if (!host.scratch_recovery && host.extension != nullptr) {
      if (auto folder = host.extension->automation_recovery_folder()) host.scratch_recovery.emplace(*folder);
    }
    // A failed attempt leaves scratch_recovery unset, so the next automation window tries again
    // with a new folder.
    if (!host.scratch_recovery) {
      host.scratch_folder.emplace();
      if (!host.scratch_folder->path.empty()) host.scratch_recovery.emplace(host.scratch_folder->path);
    }
    return host.scratch_recovery ? &*host.scratch_recovery : nullptr;
  }
  if (!host.recovery_opened) {
    // Set before the attempt, so a failure is not retried and later app windows get null too.
    host.recovery_opened = true;
    if (auto folder = recovery_folder(host.context.identity.identifier)) host.recovery.emplace(*folder);
  }
  return host.recovery ? &*host.recovery : nullptr;
}

// The request's body, at most one byte past the copy limit (the store refuses it then).
std::vector<unsigned char> request_body(WebKitURISchemeRequest* request) {
  std::vector<unsigned char> body;
  const auto stream = adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  body.resize(max_recovery_bytes + 1);
  gsize read = 0;
  // After a failure, read may still count the bytes that came before it. Zeroing it turns a broken
  // body into an empty one, not a cut-off one.
  if (!g_input_stream_read_all(stream.get(), body.data(), body.size(), &read, nullptr, nullptr)) read = 0;
  body.resize(read);
  return body;
}

void on_view_destroy(GtkWidget* view, gpointer data) {
  static_cast<Host*>(data)->recovery_views.erase(WEBKIT_WEB_VIEW(view));
}

// The page cannot be kept alive: the window shows a plain text in its place.
void show_repeated_loss(GtkWindow* window, const ViewRecovery& recovery) {
  // The text is built before the view is removed: dropping the view can run on_view_destroy, which
  // erases the entry that recovery refers to.
  const std::string path = recovery.store != nullptr ? recovery.store->copy_path(recovery.window.key).string() : std::string("-");
  const std::string text = repeated_loss_text(host_language(g_get_language_names()[0]), path);
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_widget_set_margin_start(label, 48);
  gtk_widget_set_margin_end(label, 48);
  // A GtkBin holds one child, so the view has to leave before the label goes in.
  if (GtkWidget* view = gtk_bin_get_child(GTK_BIN(window)); view != nullptr) gtk_container_remove(GTK_CONTAINER(window), view);
  gtk_container_add(GTK_CONTAINER(window), label);
  gtk_widget_show(label);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // Ended on purpose (the view is going away): nothing was lost.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* host = static_cast<Host*>(data);
  ViewRecovery* recovery = recovery_of(*host, view);
  if (recovery == nullptr) return;
  g_warning("the web process was lost (%s)", reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash");
  if (loss_repeats(recovery->losses, std::chrono::steady_clock::now())) {
    if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(window)) {
      show_repeated_loss(GTK_WINDOW(window), *recovery);
    }
    return;
  }
  // Set before the load, so the flag is in place when the new page's requests reach
  // answer_recovery. The key is unchanged, so they concern the same copy.
  recovery->window.restore_after_loss = true;
  webkit_web_view_load_uri(view, host->start_uri().c_str());
}

}  // namespace

ScratchFolder::ScratchFolder() {
  GError* raw = nullptr;
  const GCharPtr made(g_dir_make_tmp("dosiris-recovery-XXXXXX", &raw));
  const GErrorPtr error(raw);
  // On failure path stays empty, which store_for and the destructor both take to mean there is no
  // folder.
  if (made) path = made.get();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

// open_window calls this before it loads the page, so the entry exists by the first request. Both
// kinds take their keys from one counter: from 0, an app window and then an automation window get
// w1 and w2.
void watch_recovery(Host& host, WebKitWebView* view, WindowKind kind) {
  RecoveryStore* store = store_for(host, kind);
  host.recovery_views[view] = ViewRecovery{.window = RecoveryWindow{.key = "w" + std::to_string(++host.window_count)},
                                           .store = store, .losses = {}};
  host.connect(view, "destroy", on_view_destroy);
  host.connect(view, "web-process-terminated", on_web_process_terminated);
}

// An empty result lets on_request go on to the plan and the files; a value ends the request there.
std::optional<PlanResponse> answer_recovery(Host& host, WebKitURISchemeRequest* request) {
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string_view path = raw_path != nullptr ? raw_path : "";
  if (!path.starts_with("/recovery/")) return std::nullopt;
  ViewRecovery* recovery = recovery_of(host, webkit_uri_scheme_request_get_web_view(request));
  if (recovery == nullptr) return PlanResponse{.status = 404, .content_type = "text/plain", .body = {}};
  const char* raw_method = webkit_uri_scheme_request_get_http_method(request);
  const std::string_view method = raw_method != nullptr ? raw_method : "GET";
  const std::vector<unsigned char> body = method == "POST" ? request_body(request) : std::vector<unsigned char>{};
  return answer_recovery_request(recovery->store, recovery->window, HostRequest{.method = method, .path = path, .body = body});
}

// Needs the view still in its window, so callers run it before gtk_widget_destroy.
// close_all_windows does not call it, so a stop signal does not remove copies through here. After
// show_repeated_loss the child is a label, and the copy it names is kept.
void forget_recovery_copy(GtkWindow* window) {
  auto* host = static_cast<Host*>(g_object_get_data(G_OBJECT(window), host_key));
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  if (host == nullptr || child == nullptr || !WEBKIT_IS_WEB_VIEW(child)) return;
  if (ViewRecovery* recovery = recovery_of(*host, WEBKIT_WEB_VIEW(child)); recovery != nullptr && recovery->store != nullptr) {
    recovery->store->remove(recovery->window.key);
  }
}

}  // namespace dosiris::gtk

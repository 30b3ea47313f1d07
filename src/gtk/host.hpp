// What the GTK shell holds while it runs. Every handler that points at it is connected through
// connect(), so it is disconnected before the state goes.
#pragma once

#include "app_context.hpp"
#include "gtk/gobject_handle.hpp"
#include "gtk/shell_gtk.hpp"
#include "recovery_requests.hpp"
#include "recovery_store.hpp"

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dosiris::gtk {

// The recovery copy of one web view's plan.
struct ViewRecovery {
  RecoveryWindow window;
  RecoveryStore* store;  // one of the host's stores; null when none could be named
  std::deque<std::chrono::steady_clock::time_point> losses;  // recent losses of its web process
};

// A folder of the host's own for the copies of WebDriver windows, which keep nothing: removed with
// the host, so no later run ever finds their copies.
struct ScratchFolder {
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  std::filesystem::path path;
};

struct Host final : ShellControl {
  Host(const AppContext& app_context, ShellExtension* shell_extension)
      : context(app_context), extension(shell_extension), pending_plan(app_context.plan_at_start) {}
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host() = default;

  WebKitWebView* open_window(WindowKind kind) override;

  template <typename Callback>
  void connect(gpointer instance, const char* signal, Callback callback,
               GConnectFlags flags = static_cast<GConnectFlags>(0)) {
    connections.emplace_back(instance, signal, G_CALLBACK(callback), this, flags);
  }

  std::string start_uri() const {
    return std::string(context.private_origin) + std::string(context.window.start_document);
  }

  const AppContext& context;
  ShellExtension* extension;  // null in the shipped program
  std::optional<PlanAtStart> pending_plan;  // the start plan until the page has taken it
  Ref<GMainLoop> loop = adopt(g_main_loop_new(nullptr, FALSE));
  Ref<WebKitWebContext> web_context;  // its website data persist in the profile folder
  Ref<WebKitSettings> settings;
  std::vector<GtkWindow*> windows;  // owned by GTK's list of toplevels
  // The recovery copies: of app windows in the user's state folder, of WebDriver windows in a
  // scratch folder. Made with the first window of their kind.
  std::optional<RecoveryStore> recovery;
  bool recovery_opened = false;
  std::optional<ScratchFolder> scratch_folder;
  std::optional<RecoveryStore> scratch_recovery;
  std::map<WebKitWebView*, ViewRecovery> recovery_views;
  int window_count = 0;
  std::vector<SignalConnection> connections;  // last: disconnected first
};

// Each concern registers its own handlers.
void serve_private_scheme(Host& host);                           // private_scheme.cpp
void apply_navigation_policy(Host& host, WebKitWebView* view);   // navigation_policy.cpp
void watch_downloads(Host& host);                                 // downloads.cpp
void watch_printing(Host& host, WebKitWebView* view);            // printing.cpp
void close_all_windows(Host& host);                              // window.cpp
// A plan handed over as a download was written, or failed or was cancelled: a window whose close
// question was answered Save closes once it is written and stays otherwise.
void plan_download_ended(GtkWindow* window, bool written);      // window.cpp
void watch_recovery(Host& host, WebKitWebView* view, WindowKind kind);  // recovery.cpp
// The answer to a recovery request of `request`'s view; nullopt for every other path.
std::optional<PlanResponse> answer_recovery(Host& host, WebKitURISchemeRequest* request);
// Each window's data under this key points at its host.
inline constexpr const char* host_key = "dosiris-host";
// The window is closed with its plan saved or discarded: its copy goes.
void forget_recovery_copy(GtkWindow* window);

}  // namespace dosiris::gtk

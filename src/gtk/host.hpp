// What the GTK shell holds while it runs. Every handler that points at it is connected through
// connect(), so it is disconnected before the state goes.
#pragma once

#include "app_context.hpp"
#include "gtk/gobject_handle.hpp"
#include "gtk/shell_gtk.hpp"

#include <optional>
#include <string>
#include <vector>

namespace dosiris::gtk {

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
  std::vector<SignalConnection> connections;  // last: disconnected first
};

// Each concern registers its own handlers.
void serve_private_scheme(Host& host);                           // private_scheme.cpp
void apply_navigation_policy(Host& host, WebKitWebView* view);   // navigation_policy.cpp
void watch_downloads(Host& host);                                 // downloads.cpp
void watch_printing(Host& host, WebKitWebView* view);            // printing.cpp
void close_all_windows(Host& host);                              // window.cpp

}  // namespace dosiris::gtk

// The window "main" and its web view; the loop ends when the last window is gone.
#include "gtk/host.hpp"

#include <algorithm>
#include <string>

namespace dosiris::gtk {

namespace {

void on_window_destroy(GtkWidget* window, gpointer data) {
  auto* host = static_cast<Host*>(data);
  std::erase(host->windows, GTK_WINDOW(window));
  if (host->windows.empty() && g_main_loop_is_running(host->loop.get())) g_main_loop_quit(host->loop.get());
}

void on_view_close(WebKitWebView* view, gpointer) {
  if (GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view))) gtk_window_destroy(GTK_WINDOW(root));
}

// GTK 4.8 does not reliably hand a named icon to the X11 surface, so the icon found in the
// theme is given to the surface once it exists.
void on_window_realize(GtkWidget* widget, gpointer data) {
  const auto* host = static_cast<const Host*>(data);
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(widget));
  const std::string name(host->context.icon.icon_name);
  GList* textures = nullptr;  // owns one reference per texture
  for (const int size : {32, 128}) {
    const auto icon = adopt(gtk_icon_theme_lookup_icon(theme, name.c_str(), nullptr, size, 1,
                                                       GTK_TEXT_DIR_NONE, static_cast<GtkIconLookupFlags>(0)));
    const auto file = icon ? adopt(gtk_icon_paintable_get_file(icon.get())) : Ref<GFile>();
    if (!file) continue;
    if (GdkTexture* texture = gdk_texture_new_from_file(file.get(), nullptr)) {
      textures = g_list_append(textures, texture);
    }
  }
  if (textures == nullptr) return;
  if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget)); GDK_IS_TOPLEVEL(surface)) {
    gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), textures);
  }
  g_list_free_full(textures, g_object_unref);
}

WebKitNetworkSession* session_for(Host& host, WindowKind kind) {
  if (kind == WindowKind::app) return host.profile_session.get();
  if (!host.automation_session) host.automation_session = adopt(webkit_network_session_new_ephemeral());
  return host.automation_session.get();
}

}  // namespace

WebKitWebView* Host::open_window(WindowKind kind) {
  const auto& config = context.window;
  const auto content = adopt(webkit_user_content_manager_new());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(), "network-session", session_for(*this, kind),
      "settings", settings.get(), "user-content-manager", content.get(), "is-controlled-by-automation",
      kind == WindowKind::automation ? TRUE : FALSE, nullptr));

  // WebKit gives automation views a session of its own, so follow the view's actual session.
  watch_downloads(*this, webkit_web_view_get_network_session(view));
  apply_navigation_policy(*this, view);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);

  auto* window = GTK_WINDOW(gtk_window_new());
  gtk_widget_set_name(GTK_WIDGET(window), std::string(config.label).c_str());
  gtk_window_set_title(window, std::string(config.title).c_str());
  gtk_window_set_default_size(window, config.content_width, config.content_height);
  gtk_window_set_icon_name(window, std::string(context.icon.icon_name).c_str());
  gtk_window_set_child(window, GTK_WIDGET(view));
  connect(window, "destroy", on_window_destroy);
  connect(window, "realize", on_window_realize, G_CONNECT_AFTER);
  windows.push_back(window);
  gtk_window_present(window);

  if (extension != nullptr) extension->view_created(view, kind);
  webkit_web_view_load_uri(view, start_uri().c_str());
  return view;
}

void close_all_windows(Host& host) {
  const auto windows = host.windows;
  for (GtkWindow* window : windows) gtk_window_destroy(window);
}

}  // namespace dosiris::gtk

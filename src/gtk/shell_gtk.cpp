// The GTK 3 + WebKit2GTK 4.1 shell: toolkit start, the web view's profile and settings, the event
// loop and the stop signals.
#include "gtk/shell_gtk.hpp"

#include "gtk/gl_renderer.hpp"
#include "gtk/host.hpp"

#include <glib-unix.h>

#include <csignal>
#include <future>
#include <string>

namespace dosiris {

std::optional<ShellFailure> run_shell(const AppContext& context) { return gtk::run_shell(context, nullptr); }

namespace gtk {

namespace {

std::filesystem::path executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::string display_failure() {
  const char* display = g_getenv("DISPLAY");
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  return std::string("cannot open a display (DISPLAY=") + (display != nullptr ? display : "unset") +
         ", WAYLAND_DISPLAY=" + (wayland != nullptr ? wayland : "unset") + ")";
}

// SIGINT / SIGTERM close the windows the normal way, so the process ends as after a close.
gboolean on_stop_signal(gpointer data) {
  auto* host = static_cast<Host*>(data);
  close_all_windows(*host);
  if (g_main_loop_is_running(host->loop.get())) g_main_loop_quit(host->loop.get());
  return G_SOURCE_CONTINUE;
}

class StopSignals {
 public:
  explicit StopSignals(Host& host)
      : sigint_(g_unix_signal_add(SIGINT, on_stop_signal, &host)),
        sigterm_(g_unix_signal_add(SIGTERM, on_stop_signal, &host)) {}
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() {
    g_source_remove(sigint_);
    g_source_remove(sigterm_);
  }

 private:
  guint sigint_;
  guint sigterm_;
};

Ref<WebKitSettings> shipped_settings(const AppContext& context, const std::optional<std::string>& gl_renderer) {
  auto settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), context.window.dev_tools);
  // WebKit's own choice on a GPU. On a software rasteriser its accelerated path paints the page
  // later and holds more memory than the plain one (see the host benchmark).
  g_debug("OpenGL renderer: %s", gl_renderer ? gl_renderer->c_str() : "none");
  if (is_software_renderer(gl_renderer.value_or(""))) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  return settings;
}

}  // namespace

std::optional<ShellFailure> run_shell(const AppContext& context, ShellExtension* extension) {
  // Loading the GL driver takes a moment: it happens while the toolkit starts.
  auto gl_renderer = std::async(std::launch::async, read_gl_renderer);
  const std::string identifier(context.identity.identifier);
  // WM_CLASS and the desktop entry share the identifier.
  g_set_prgname(identifier.c_str());
  g_set_application_name(std::string(context.window.title).c_str());
  if (!gtk_init_check(nullptr, nullptr)) return ShellFailure{display_failure()};
  // GTK sets the class half of WM_CLASS to the capitalised name while it starts.
  gdk_set_program_class(identifier.c_str());

  Host host(context, extension);

  if (GtkIconTheme* theme = gtk_icon_theme_get_default()) {
    // Installed, the icon comes from the hicolor theme; in the build tree, from beside the binary.
    const auto fallback = executable_dir() / std::string(context.icon.fallback_dir_from_exe);
    gtk_icon_theme_append_search_path(theme, fallback.c_str());
  }

  const GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  const GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  const auto profile = adopt(webkit_website_data_manager_new("base-data-directory", data_dir.get(),
                                                             "base-cache-directory", cache_dir.get(), nullptr));
  if (!profile) return ShellFailure{"cannot create the web view profile"};
  host.web_context = adopt(webkit_web_context_new_with_website_data_manager(profile.get()));
  watch_downloads(host);
  serve_private_scheme(host);
  host.settings = shipped_settings(context, gl_renderer.get());
  if (extension != nullptr) extension->configure(host.web_context.get(), host.settings.get(), host);

  {
    // Before any window exists: a stop request that arrives while the first window is being
    // mapped must still take the clean path.
    const StopSignals stop_signals(host);
    if (extension == nullptr || extension->opens_app_window_at_start()) host.open_window(WindowKind::app);
    g_main_loop_run(host.loop.get());
  }

  if (extension != nullptr) extension->shell_stopping();
  // Close whatever is left so the web processes are told to end before the process exits.
  close_all_windows(host);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  return std::nullopt;
}

}  // namespace gtk

}  // namespace dosiris

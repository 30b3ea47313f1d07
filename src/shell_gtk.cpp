// GTK 4 + WebKitGTK 6.0 backend of the application shell.
//
// WebKitGTK will not let an application handle "http", so the private origin is the custom
// scheme dosiris://localhost/, which it treats as a secure context.

#include "shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dosiris {

namespace {

// ---- RAII over GLib / GObject ---------------------------------------------------------------

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const {
    if (e != nullptr) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct MainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

constexpr std::string_view scheme = "dosiris";

// ---- host state -----------------------------------------------------------------------------

struct Host {
  Host(const AppContext& app_context, const ShellOptions& shell_options)
      : context(app_context), options(shell_options) {}

  const AppContext& context;
  const ShellOptions& options;
  std::unique_ptr<GMainLoop, MainLoopUnref> loop{g_main_loop_new(nullptr, FALSE)};
  GObjectPtr<WebKitWebContext> web_context;
  GObjectPtr<WebKitNetworkSession> profile_session;     // persistent, in the profile folder
  GObjectPtr<WebKitNetworkSession> automation_session;  // ephemeral, for WebDriver windows
  GObjectPtr<WebKitSettings> settings;
  std::vector<GtkWindow*> windows;  // owned by GTK's toplevel list
  bool test_script_started = false;
  bool paint_reported = false;

  std::string start_uri() const {
    return std::string(context.private_origin) + std::string(context.window.start_document);
  }
};

void print_line(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// ---- embedded-file requests -----------------------------------------------------------------

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* host = static_cast<Host*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string_view request_path = path != nullptr ? path : "";
  auto file = host->options.handler ? host->options.handler(request_path)
                                    : serve(host->context.files, request_path);
  if (!file) {
    GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const auto size = file->body.size();
  // GBytes takes the vector over (no copy) and frees it when the stream is done with it.
  auto owned = std::make_unique<std::vector<unsigned char>>(std::move(file->body));
  const auto* data_ptr = owned->data();
  GBytes* bytes = g_bytes_new_with_free_func(
      data_ptr, size, [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); },
      owned.release());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), file->content_type.c_str());
  // fetch() reads the type from the headers, not from the response's content type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file->content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// ---- navigation policy ----------------------------------------------------------------------

bool is_app_uri(const Host& host, std::string_view uri) {
  const std::string_view origin = host.context.private_origin;
  return uri.starts_with(origin) &&
         (uri.size() == origin.size() || uri[origin.size()] == '/' || uri[origin.size()] == '?' ||
          uri[origin.size()] == '#');
}

// Only the app itself may be shown: a dropped file, a link or a script must never replace it
// (the entries would be lost). data: stays allowed because the CSV fallback downloads one;
// WebKit itself refuses to show a data: document in the top frame.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* host = static_cast<Host*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      const std::string_view target = uri != nullptr ? uri : "";
      const bool allowed = is_app_uri(*host, target) || target.starts_with("data:") ||
                           (host->options.automation && target == "about:blank");
      if (allowed) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- downloads ------------------------------------------------------------------------------

// A page-chosen name must stay a plain file name inside the chosen folder.
std::string safe_file_name(const char* suggested) {
  std::string name = suggested != nullptr ? suggested : "";
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (name.empty() || name == "." || name == "..") name = "download";
  return name;
}

void on_save_response(GtkNativeDialog* dialog, int response, gpointer data) {
  GObjectPtr<WebKitDownload> download(static_cast<WebKitDownload*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    GObjectPtr<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
    GCharPtr path(file ? g_file_get_path(file.get()) : nullptr);
    if (path) {
      // The dialog has already asked before replacing an existing file.
      webkit_download_set_allow_overwrite(download.get(), TRUE);
      webkit_download_set_destination(download.get(), path.get());
    } else {
      webkit_download_cancel(download.get());
    }
  } else {
    webkit_download_cancel(download.get());
  }
  g_object_unref(dialog);
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer data) {
  auto* host = static_cast<Host*>(data);
  const std::string name = safe_file_name(suggested);
  if (host->options.download_dir) {
    const auto path = std::filesystem::path(*host->options.download_dir) / name;
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, path.c_str());
    return TRUE;
  }
  GtkWindow* parent = nullptr;
  if (WebKitWebView* view = webkit_download_get_web_view(download)) {
    parent = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view)));
  }
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      host->context.window.title.data(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  GObjectPtr<GFile> folder(g_file_new_for_path(downloads != nullptr ? downloads : g_get_home_dir()));
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.get(), nullptr);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Fichier CSV");
  gtk_file_filter_add_pattern(filter, "*.csv");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  g_object_unref(filter);
  g_signal_connect(chooser, "response", G_CALLBACK(on_save_response), g_object_ref(download));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  return TRUE;
}

// The host has no catalogue; it follows the system language the way the page does at first start.
const char* not_saved_message() {
  const std::string_view language = g_get_language_names()[0];
  if (language.starts_with("fr")) return "Le fichier n’a pas été enregistré.";
  if (language.starts_with("zh")) return "文件未保存。";
  return "The file was not saved.";
}

// WebKit would otherwise let a failed write pass unnoticed: the user believes the report saved.
void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  if (error == nullptr || g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    return;
  }
  std::fprintf(stderr, "download failed: %s\n", error->message);
  GtkWindow* parent = nullptr;
  if (WebKitWebView* view = webkit_download_get_web_view(download)) {
    parent = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view)));
  }
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", not_saved_message());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", error->message);
  gtk_window_set_title(GTK_WINDOW(dialog), "Dosiris");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_window_destroy), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
}

void watch_downloads(Host& host, WebKitNetworkSession* session) {
  if (session == nullptr || g_object_get_data(G_OBJECT(session), "dosiris-downloads") != nullptr) return;
  g_object_set_data(G_OBJECT(session), "dosiris-downloads", GINT_TO_POINTER(1));
  g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), &host);
}

// ---- test and benchmark hooks ---------------------------------------------------------------

void on_test_script_done(GObject* view, GAsyncResult* result, gpointer) {
  GError* raw = nullptr;
  GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  if (!value) {
    print_line(std::string("dosiris-test-error: ") + (error ? error->message : "unknown"));
    return;
  }
  GCharPtr json(jsc_value_to_json(value.get(), 0));
  print_line(std::string("dosiris-test-result: ") + (json ? json.get() : "undefined"));
}

gint64 monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<gint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (host->options.report_timing) print_line("dosiris-timing load " + std::to_string(monotonic_ns()));
  if (host->options.test_script && !host->test_script_started) {
    host->test_script_started = true;
    webkit_web_view_call_async_javascript_function(view, host->options.test_script->c_str(), -1,
                                                   nullptr, nullptr, nullptr, nullptr,
                                                   on_test_script_done, nullptr);
  }
}

void on_paint_message(WebKitUserContentManager*, JSCValue*, gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (host->paint_reported) return;
  host->paint_reported = true;
  print_line("dosiris-timing paint " + std::to_string(monotonic_ns()));
}

// Two animation frames after "load": the frame that shows the loaded page has been drawn.
constexpr const char* paint_probe_script = R"js(
addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() =>
  window.webkit.messageHandlers.dosirisPaint.postMessage('paint'))));
)js";

// ---- windows --------------------------------------------------------------------------------

void quit_when_no_window(Host& host) {
  if (host.windows.empty() && g_main_loop_is_running(host.loop.get())) g_main_loop_quit(host.loop.get());
}

void on_window_destroy(GtkWidget* window, gpointer data) {
  auto* host = static_cast<Host*>(data);
  std::erase(host->windows, GTK_WINDOW(window));
  quit_when_no_window(*host);
}

void on_view_close(WebKitWebView* view, gpointer) {
  if (GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view))) gtk_window_destroy(GTK_WINDOW(root));
}

// WebKitGTK does not zoom on Ctrl + wheel, but the page would still see those events.
gboolean on_scroll_capture(GtkEventControllerScroll* controller, double, double, gpointer) {
  const auto state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
  return (state & GDK_CONTROL_MASK) != 0 ? TRUE : FALSE;
}

// GTK 4.8 does not reliably hand a named icon to the X11 surface, so the icon found in the
// theme is given to the surface once it exists.
void on_window_realize(GtkWidget* widget, gpointer data) {
  const auto* host = static_cast<const Host*>(data);
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(widget));
  const std::string name(host->context.icon.icon_name);
  GList* textures = nullptr;
  for (const int size : {32, 128}) {
    GObjectPtr<GtkIconPaintable> icon(gtk_icon_theme_lookup_icon(
        theme, name.c_str(), nullptr, size, 1, GTK_TEXT_DIR_NONE, static_cast<GtkIconLookupFlags>(0)));
    GObjectPtr<GFile> file(icon ? gtk_icon_paintable_get_file(icon.get()) : nullptr);
    if (!file) continue;
    if (GdkTexture* texture = gdk_texture_new_from_file(file.get(), nullptr)) {
      textures = g_list_append(textures, texture);
    }
  }
  if (textures != nullptr) {
    if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget)); GDK_IS_TOPLEVEL(surface)) {
      gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), textures);
    }
    g_list_free_full(textures, g_object_unref);
  }
}

// Dropped files are taken here and dropped on the floor: the page never sees them, and WebKit
// never navigates to them (which would replace the app and lose the entries).
gboolean on_file_drop(GtkDropTarget*, const GValue*, double, double, gpointer) { return TRUE; }

WebKitWebView* open_window(Host& host, bool for_automation) {
  const auto& config = host.context.window;
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  if (host.options.report_timing && !for_automation) {
    webkit_user_content_manager_register_script_message_handler(content.get(), "dosirisPaint", nullptr);
    g_signal_connect(content.get(), "script-message-received::dosirisPaint",
                     G_CALLBACK(on_paint_message), &host);
    WebKitUserScript* probe = webkit_user_script_new(
        paint_probe_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), probe);
    webkit_user_script_unref(probe);
  }
  auto* session = for_automation ? host.automation_session.get() : host.profile_session.get();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", host.web_context.get(), "network-session", session,
      "settings", host.settings.get(), "user-content-manager", content.get(),
      "is-controlled-by-automation", for_automation ? TRUE : FALSE, nullptr));

  // WebKit gives automation views a session of its own, so follow the view's actual session.
  watch_downloads(host, webkit_web_view_get_network_session(view));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &host);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &host);
  GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
  gtk_event_controller_set_propagation_phase(scroll, GTK_PHASE_CAPTURE);
  g_signal_connect(scroll, "scroll", G_CALLBACK(on_scroll_capture), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(view), scroll);
  if (!config.file_drop) {
    GtkDropTarget* drop = gtk_drop_target_new(
        GDK_TYPE_FILE_LIST, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drop), GTK_PHASE_CAPTURE);
    g_signal_connect(drop, "drop", G_CALLBACK(on_file_drop), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(drop));
  }

  auto* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window, config.title.data());
  gtk_window_set_default_size(window, config.content_width, config.content_height);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_icon_name(window, host.context.icon.icon_name.data());
  gtk_window_set_child(window, GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), &host);
  g_signal_connect_after(window, "realize", G_CALLBACK(on_window_realize), &host);
  host.windows.push_back(window);
  if (config.maximized) gtk_window_maximize(window);
  if (config.visible) gtk_window_present(window);

  webkit_web_view_load_uri(view, host.start_uri().c_str());
  return view;
}

// ---- WebDriver automation -------------------------------------------------------------------

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return open_window(*static_cast<Host*>(data), true);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* host = static_cast<Host*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Dosiris");
  const auto& version = host->context.package.version;
  webkit_application_info_set_version(info, static_cast<guint64>(version.major),
                                      static_cast<guint64>(version.minor),
                                      static_cast<guint64>(version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), host);
}

// ---- signals --------------------------------------------------------------------------------

// SIGINT / SIGTERM close the windows the normal way, so the process ends as after a close.
gboolean on_stop_signal(gpointer data) {
  auto* host = static_cast<Host*>(data);
  const auto windows = host->windows;
  for (GtkWindow* window : windows) gtk_window_destroy(window);
  if (g_main_loop_is_running(host->loop.get())) g_main_loop_quit(host->loop.get());
  return G_SOURCE_CONTINUE;
}

std::filesystem::path executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

WebKitHardwareAccelerationPolicy acceleration_policy(const ShellOptions& options) {
  // Chosen by measurement: see the host benchmark.
  const auto choice = options.hardware_acceleration.value_or(HardwareAcceleration::never);
  return choice == HardwareAcceleration::always ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

}  // namespace

std::expected<void, ShellFailure> run_shell(const AppContext& context, const ShellOptions& options) {
  // WM_CLASS and the desktop entry share the identifier.
  g_set_prgname(context.identity.identifier.data());
  g_set_application_name(context.window.title.data());
  if (!gtk_init_check()) {
    const char* display = g_getenv("DISPLAY");
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    std::string description = "cannot open a display (DISPLAY=";
    description += display != nullptr ? display : "unset";
    description += ", WAYLAND_DISPLAY=";
    description += wayland != nullptr ? wayland : "unset";
    description += ")";
    return std::unexpected(ShellFailure{ShellFailure::Kind::setup, std::move(description)});
  }

  Host host(context, options);

  if (GdkDisplay* display = gdk_display_get_default()) {
    // Installed, the icon comes from the hicolor theme; in the build tree, from beside the binary.
    const auto fallback = executable_dir() / std::string(context.icon.fallback_dir_from_exe);
    gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(display), fallback.c_str());
  }

  const std::string id(context.identity.identifier);
  GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr));
  GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr));
  host.profile_session.reset(webkit_network_session_new(data_dir.get(), cache_dir.get()));
  if (!host.profile_session) {
    return std::unexpected(ShellFailure{ShellFailure::Kind::setup, "cannot create the web view profile"});
  }
  watch_downloads(host, host.profile_session.get());

  host.web_context.reset(webkit_web_context_new());
  webkit_web_context_register_uri_scheme(host.web_context.get(), std::string(scheme).c_str(),
                                         on_scheme_request, &host, nullptr);

  host.settings.reset(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(host.settings.get(), context.window.dev_tools || options.automation);
  webkit_settings_set_enable_write_console_messages_to_stdout(host.settings.get(), options.console_to_stdio);
  webkit_settings_set_hardware_acceleration_policy(host.settings.get(), acceleration_policy(options));
  webkit_settings_set_javascript_can_open_windows_automatically(host.settings.get(), FALSE);

  // Before any window exists: a stop request that arrives while the first window is being
  // mapped must still take the clean path.
  const guint sigint = g_unix_signal_add(SIGINT, on_stop_signal, &host);
  const guint sigterm = g_unix_signal_add(SIGTERM, on_stop_signal, &host);

  if (options.automation) {
    host.automation_session.reset(webkit_network_session_new_ephemeral());
    webkit_web_context_set_automation_allowed(host.web_context.get(), TRUE);
    g_signal_connect(host.web_context.get(), "automation-started", G_CALLBACK(on_automation_started), &host);
  } else {
    open_window(host, false);
  }

  g_main_loop_run(host.loop.get());
  g_source_remove(sigint);
  g_source_remove(sigterm);

  // Close whatever is left so the web processes are told to end before the process exits.
  const auto windows = host.windows;
  for (GtkWindow* window : windows) gtk_window_destroy(window);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  return {};
}

}  // namespace dosiris

#include "gtk/automation/automation_extension.hpp"

#include "dosiris_version.hpp"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace dosiris::automation {

namespace {

using gtk::adopt;

void print_line(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

gint64 monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<gint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

constexpr std::string_view minimal_page =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Dosiris</title></head><body>Dosiris</body></html>\n";

// Two animation frames after "load": the frame that shows the loaded page has been drawn.
constexpr const char* minimal_paint_probe_script = R"js(
addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() =>
  window.webkit.messageHandlers.dosirisPaint.postMessage('paint'))));
)js";

// The app's page: two animation frames after both "load" and the end of its start-up, which has
// drawn the first curves by then. "load" alone can come first, while start-up still waits for its
// catalogue, and its frames then show the page without curves.
constexpr const char* app_paint_probe_script = R"js(
addEventListener('load', () => {
  const root = document.documentElement;
  const twoFrames = () => requestAnimationFrame(() => requestAnimationFrame(() =>
    window.webkit.messageHandlers.dosirisPaint.postMessage('paint')));
  if (root.dataset.appReady === 'true') return twoFrames();
  const observer = new MutationObserver(() => {
    if (root.dataset.appReady !== 'true') return;
    observer.disconnect();
    twoFrames();
  });
  observer.observe(root, { attributes: true, attributeFilter: ['data-app-ready'] });
});
)js";

void on_test_script_done(GObject* view, GAsyncResult* result, gpointer) {
  GError* raw = nullptr;
  const auto value =
      adopt(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  const gtk::GErrorPtr error(raw);
  if (!value) {
    print_line(std::string("dosiris-test-error: ") + (error ? error->message : "unknown"));
    return;
  }
  const gtk::GCharPtr json(jsc_value_to_json(value.get(), 0));
  print_line(std::string("dosiris-test-result: ") + (json ? json.get() : "undefined"));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<AutomationExtension*>(data)->on_load_finished(view);
}

void on_paint_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  static_cast<AutomationExtension*>(data)->on_first_paint();
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* control = static_cast<AutomationExtension*>(data)->control();
  return control != nullptr ? control->open_window(gtk::WindowKind::automation) : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto info = adopt(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "Dosiris");
  webkit_application_info_set_version(info.get(), version::major, version::minor, version::patch);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

// The collector module is built into test-web-extensions/ beside the test build's executable.
std::string collector_folder() {
  const gtk::GCharPtr executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) return "test-web-extensions";
  const gtk::GCharPtr folder(g_path_get_dirname(executable.get()));
  const gtk::GCharPtr collector(g_build_filename(folder.get(), "test-web-extensions", nullptr));
  return collector.get();
}

}  // namespace

void AutomationExtension::configure(WebKitWebContext* context, WebKitSettings* settings,
                                    gtk::ShellControl& control) {
  control_ = &control;
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  if (options_.acceleration) webkit_settings_set_hardware_acceleration_policy(settings, *options_.acceleration);
  if (options_.reduced_motion) g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  if (options_.forced_collection) webkit_web_context_set_web_extensions_directory(context, collector_folder().c_str());
  if (options_.webdriver) {
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    webkit_web_context_set_automation_allowed(context, TRUE);
    connections_.emplace_back(context, "automation-started", G_CALLBACK(on_automation_started), this);
  }
}

void AutomationExtension::view_created(WebKitWebView* view, gtk::WindowKind kind) {
  if (pdf_printer_) pdf_printer_->accept_print_messages(view);
  if (kind != gtk::WindowKind::app) return;
  connections_.emplace_back(view, "load-changed", G_CALLBACK(on_load_changed), this);
  if (!options_.report_timing) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler(content, "dosirisPaint");
  connections_.emplace_back(content, "script-message-received::dosirisPaint", G_CALLBACK(on_paint_message), this);
  const char* probe_script = options_.minimal_page ? minimal_paint_probe_script : app_paint_probe_script;
  const auto probe = adopt(webkit_user_script_new(probe_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, probe.get());
}

std::optional<ServedFile> AutomationExtension::serve(std::string_view) {
  if (!options_.minimal_page) return std::nullopt;
  return ServedFile{"/index.html", "text/html", std::vector<unsigned char>(minimal_page.begin(), minimal_page.end())};
}

bool AutomationExtension::print_without_dialog(WebKitPrintOperation* operation) {
  if (!pdf_printer_) return false;
  pdf_printer_->print(operation);
  return true;
}

void AutomationExtension::shell_stopping() {
  connections_.clear();
  pdf_printer_.reset();
  control_ = nullptr;
}

void AutomationExtension::on_load_finished(WebKitWebView* view) {
  if (options_.report_timing) print_line("dosiris-timing load " + std::to_string(monotonic_ns()));
  if (!options_.test_script || (test_script_started_ && !options_.test_script_every_load)) return;
  test_script_started_ = true;
  webkit_web_view_call_async_javascript_function(view, options_.test_script->c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_test_script_done, nullptr);
}

void AutomationExtension::on_first_paint() {
  if (paint_reported_) return;
  paint_reported_ = true;
  print_line("dosiris-timing paint " + std::to_string(monotonic_ns()));
}

}  // namespace dosiris::automation

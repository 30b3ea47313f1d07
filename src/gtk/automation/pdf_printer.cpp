#include "gtk/automation/pdf_printer.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

namespace dosiris::automation {

namespace {

using gtk::adopt;

std::filesystem::path partial_path(const std::filesystem::path& output) {
  return std::filesystem::path(output).concat(".part");
}

std::filesystem::path failure_path(const std::filesystem::path& output) {
  return std::filesystem::path(output).concat(".failed");
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  const auto* output = static_cast<const std::filesystem::path*>(data);
  const char* message = error != nullptr ? error->message : "unknown";
  std::fprintf(stderr, "printing failed: %s\n", message);
  std::ofstream(failure_path(*output)) << message << '\n';
}

void on_finished(WebKitPrintOperation* operation, gpointer data) {
  static_cast<PdfPrinter*>(data)->finish(operation);
}

constexpr const char* view_key = "dosiris-print-view";

// The content manager points back at its view without keeping it alive.
void drop_view_ref(gpointer data) {
  const std::unique_ptr<GWeakRef> view(static_cast<GWeakRef*>(data));
  g_weak_ref_clear(view.get());
}

// The request goes through the view's "print" signal, so the shipped page setup applies and the
// print lands in PdfPrinter::print like one from window.print().
void on_print_message(WebKitUserContentManager* content, WebKitJavascriptResult*, gpointer) {
  auto* weak_view = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(content), view_key));
  const auto view = adopt(weak_view != nullptr ? static_cast<WebKitWebView*>(g_weak_ref_get(weak_view)) : nullptr);
  if (!view) return;
  const auto operation = adopt(webkit_print_operation_new(view.get()));
  gboolean handled = FALSE;
  g_signal_emit_by_name(view.get(), "print", operation.get(), &handled);
  if (handled == FALSE) std::fprintf(stderr, "printing: the print request was not taken\n");
}

}  // namespace

void PdfPrinter::accept_print_messages(WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  auto weak_view = std::make_unique<GWeakRef>();
  g_weak_ref_init(weak_view.get(), view);
  g_object_set_data_full(G_OBJECT(content), view_key, weak_view.release(), drop_view_ref);
  webkit_user_content_manager_register_script_message_handler(content, "dosirisPrint");
  message_connections_.emplace_back(content, "script-message-received::dosirisPrint", G_CALLBACK(on_print_message),
                                    nullptr);
}

void PdfPrinter::print(WebKitPrintOperation* operation) {
  std::error_code ignored;
  std::filesystem::remove(output_, ignored);
  std::filesystem::remove(failure_path(output_), ignored);
  const gtk::GCharPtr uri(g_filename_to_uri(partial_path(output_).c_str(), nullptr, nullptr));
  // The operation arrives with the shipped page setup; only where it goes changes.
  const auto settings = adopt(gtk_print_settings_copy(webkit_print_operation_get_print_settings(operation)));
  // GTK's file printer goes by its translated name.
  gtk_print_settings_set_printer(settings.get(), g_dgettext("gtk30", "Print to File"));
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings.get());

  auto job = std::make_unique<Job>();
  job->operation = gtk::Ref<WebKitPrintOperation>::retain(operation);
  job->connections.emplace_back(operation, "failed", G_CALLBACK(on_failed), &output_);
  job->connections.emplace_back(operation, "finished", G_CALLBACK(on_finished), this);
  jobs_.push_back(std::move(job));
  webkit_print_operation_print(operation);
}

void PdfPrinter::finish(WebKitPrintOperation* operation) {
  std::error_code error;
  if (!std::filesystem::exists(failure_path(output_))) {
    std::filesystem::rename(partial_path(output_), output_, error);
    if (error) std::ofstream(failure_path(output_)) << "the printed file is missing: " << error.message() << '\n';
  }
  // The emission holds its own reference, so dropping the job's one here is safe.
  std::erase_if(jobs_, [operation](const auto& job) { return job->operation.get() == operation; });
}

}  // namespace dosiris::automation

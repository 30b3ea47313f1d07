// Downloads (the report's fallback hands its file to the web view as one): a native save dialog
// in the Downloads folder, and a visible message when a file cannot be written.
#include "gtk/host.hpp"

#include "host_texts.hpp"
#include "page_contract.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace dosiris::gtk {

namespace {

// A page-chosen name must stay a plain file name inside the chosen folder.
std::string safe_file_name(const char* suggested) {
  std::string name = suggested != nullptr ? suggested : "";
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (name.empty() || name == "." || name == "..") name = "download";
  return name;
}

GtkWindow* window_of(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWidget* window = view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  return window != nullptr && GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr;
}

// Owns the dialog and the download reference handed over when the dialog opened.
void on_save_response(GtkNativeDialog* dialog, int response, gpointer data) {
  const auto chooser = adopt(dialog);
  const auto download = adopt(static_cast<WebKitDownload*>(data));
  const GCharPtr path(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser.get()))
                                                     : nullptr);
  if (!path) {
    webkit_download_cancel(download.get());
    return;
  }
  // The dialog has already asked before replacing an existing file (do_overwrite_confirmation).
  webkit_download_set_allow_overwrite(download.get(), TRUE);
  webkit_download_set_destination(download.get(), path.get());
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer data) {
  const auto* host = static_cast<const Host*>(data);
  const std::string name = safe_file_name(suggested);
  if (host->extension != nullptr) {
    if (const auto folder = host->extension->download_folder()) {
      webkit_download_set_allow_overwrite(download, TRUE);
      webkit_download_set_destination(download, (*folder / name).c_str());
      return TRUE;
    }
  }
  const std::string title(host->context.window.title);
  auto chooser = adopt(gtk_file_chooser_native_new(title.c_str(), window_of(download),
                                                   GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser.get()), downloads != nullptr ? downloads : g_get_home_dir());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser.get()), name.c_str());
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser.get()), TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser sinks it
  // French in every language, like the report's own picker filter in the page. The page saves
  // two kinds of file: the report and the plan.
  const bool plan = std::string_view(name).ends_with(".dosiris");
  gtk_file_filter_set_name(filter, plan ? "Plan Dosiris" : "Fichier CSV");
  gtk_file_filter_add_pattern(filter, plan ? "*.dosiris" : "*.csv");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser.get()), filter);
  g_signal_connect(chooser.get(), "response", G_CALLBACK(on_save_response),
                   Ref<WebKitDownload>::retain(download).release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser.get()));
  chooser.release();  // the response handler drops the dialog and the download
  return TRUE;
}

std::string not_saved_message() { return std::string(file_not_saved_text(host_language(g_get_language_names()[0]))); }

// WebKit would otherwise let a failed write pass unnoticed: the user believes the report saved.
void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  if (error == nullptr || g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    return;
  }
  std::fprintf(stderr, "download failed: %s\n", error->message);
  GtkWidget* dialog = gtk_message_dialog_new(
      window_of(download), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", not_saved_message().c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", error->message);
  gtk_window_set_title(GTK_WINDOW(dialog), "Dosiris");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

constexpr const char* download_failed_mark = "dosiris-download-failed";

void mark_download_failed(WebKitDownload* download, GError*, gpointer) {
  g_object_set_data(G_OBJECT(download), download_failed_mark, GINT_TO_POINTER(1));
}

// The page cannot see whether the save dialog wrote a plan it handed over as a download, so it
// would take a cancelled save for a saved plan and later close without asking: tell it once the
// file is written.
void on_plan_download_finished(WebKitDownload* download, gpointer) {
  const bool written = g_object_get_data(G_OBJECT(download), download_failed_mark) == nullptr;
  if (WebKitWebView* view = webkit_download_get_web_view(download); view != nullptr && written) {
    webkit_web_view_evaluate_javascript(view, dispatch_script(PageEvent::plan_downloaded).c_str(), -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  plan_download_ended(window_of(download), written);
}

bool is_plan_download(WebKitDownload* download) {
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  return uri != nullptr && std::string_view(uri).starts_with("data:" + std::string(plan_media_type));
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  static_cast<Host*>(data)->connect(download, "decide-destination", on_decide_destination);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  if (is_plan_download(download)) {
    g_signal_connect(download, "failed", G_CALLBACK(mark_download_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_plan_download_finished), nullptr);
  }
}

}  // namespace

// Every view's downloads, WebDriver's ephemeral ones included, pass through the one context.
void watch_downloads(Host& host) { host.connect(host.web_context.get(), "download-started", on_download_started); }

}  // namespace dosiris::gtk

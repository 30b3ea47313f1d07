// Printing the page (window.print(), the page's Print button and Ctrl+P): GTK's print dialog,
// opened on the report's page setup: landscape, on the paper size of the user's locale (A4 or
// Letter). A test build may print without the dialog instead; both print the same pages.
// A print that fails, or whose file comes out without a mark on it, is told to the page.
#include "gtk/host.hpp"
#include "page_contract.hpp"
#include "printed_document.hpp"

#include <gtk/gtkunixprint.h>

#include <memory>
#include <string>

namespace dosiris::gtk {

namespace {

using PaperSizePtr = std::unique_ptr<GtkPaperSize, FreeWith<gtk_paper_size_free>>;

Ref<GtkPageSetup> report_page_setup() {
  auto setup = adopt(gtk_page_setup_new());
  const PaperSizePtr paper(gtk_paper_size_new(gtk_paper_size_get_default()));
  gtk_page_setup_set_paper_size_and_default_margins(setup.get(), paper.get());
  gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_LANDSCAPE);
  return setup;
}

// WebKit turns a landscape page when the printer's backend asks for it, and then draws it off a
// page that is already landscape: GTK's file printer asks whenever the settings name no output
// format, which its dialog never does, and every page comes out blank. The same page set upright
// on turned paper has nothing to turn, whatever the printer.
Ref<GtkPageSetup> upright_page_setup(GtkPageSetup* setup) {
  const auto orientation = gtk_page_setup_get_orientation(setup);
  if (orientation != GTK_PAGE_ORIENTATION_LANDSCAPE && orientation != GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE) {
    return Ref<GtkPageSetup>::retain(setup);
  }
  GtkPaperSize* paper = gtk_page_setup_get_paper_size(setup);
  const std::string name = std::string(gtk_paper_size_get_name(paper)) + "-turned";
  // The page's width and height as the orientation shows them.
  const PaperSizePtr turned(gtk_paper_size_new_custom(name.c_str(), gtk_paper_size_get_display_name(paper),
                                                      gtk_page_setup_get_paper_width(setup, GTK_UNIT_MM),
                                                      gtk_page_setup_get_paper_height(setup, GTK_UNIT_MM), GTK_UNIT_MM));
  auto upright = adopt(gtk_page_setup_new());
  gtk_page_setup_set_paper_size(upright.get(), turned.get());
  gtk_page_setup_set_orientation(upright.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(upright.get(), gtk_page_setup_get_top_margin(setup, GTK_UNIT_MM), GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(upright.get(), gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_MM), GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(upright.get(), gtk_page_setup_get_left_margin(setup, GTK_UNIT_MM), GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(upright.get(), gtk_page_setup_get_right_margin(setup, GTK_UNIT_MM), GTK_UNIT_MM);
  return upright;
}

// The settings say the same as the page setup: pages are laid out from both.
void turn_upright(WebKitPrintOperation* operation) {
  const auto upright = upright_page_setup(webkit_print_operation_get_page_setup(operation));
  webkit_print_operation_set_page_setup(operation, upright.get());
  GtkPrintSettings* chosen = webkit_print_operation_get_print_settings(operation);
  if (chosen == nullptr) return;
  const auto settings = adopt(gtk_print_settings_copy(chosen));
  gtk_print_settings_set_orientation(settings.get(), gtk_page_setup_get_orientation(upright.get()));
  gtk_print_settings_set_paper_size(settings.get(), gtk_page_setup_get_paper_size(upright.get()));
  webkit_print_operation_set_print_settings(operation, settings.get());
}

constexpr const char* failed_key = "dosiris-print-failed";
constexpr const char* view_key = "dosiris-print-view";

// The operation points back at its view without keeping it alive.
void drop_view_ref(gpointer data) {
  const std::unique_ptr<GWeakRef> view(static_cast<GWeakRef*>(data));
  g_weak_ref_clear(view.get());
}

void remember_view(WebKitPrintOperation* operation, WebKitWebView* view) {
  auto weak_view = std::make_unique<GWeakRef>();
  g_weak_ref_init(weak_view.get(), view);
  g_object_set_data_full(G_OBJECT(operation), view_key, weak_view.release(), drop_view_ref);
}

void on_print_failed(WebKitPrintOperation* operation, GError* error, gpointer) {
  g_warning("printing failed: %s", error != nullptr ? error->message : "unknown");
  g_object_set_data(G_OBJECT(operation), failed_key, GINT_TO_POINTER(1));
}

// A file printed without a mark on it is a failure too: only a file can be looked at.
bool printed_file_is_blank(WebKitPrintOperation* operation) {
  GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
  const char* uri = settings != nullptr ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
  if (uri == nullptr) return false;
  const GCharPtr path(g_filename_from_uri(uri, nullptr, nullptr));
  if (!path) return false;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.get(), &contents, &length, nullptr)) return true;
  const GCharPtr owned(contents);
  return length == 0 || !pdf_draws_anything(std::string_view(contents, length));
}

// Holds the operation, which WebKit drops once the signal is handled, until it has finished.
void on_print_finished(WebKitPrintOperation* operation, gpointer) {
  const auto held = adopt(operation);
  const bool failed = g_object_get_data(G_OBJECT(operation), failed_key) != nullptr || printed_file_is_blank(operation);
  auto* weak_view = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(operation), view_key));
  const auto view = adopt(weak_view != nullptr ? static_cast<WebKitWebView*>(g_weak_ref_get(weak_view)) : nullptr);
  if (failed && view) {
    webkit_web_view_evaluate_javascript(view.get(), dispatch_script(PageEvent::print_failed).c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

// GTK's dialog, run as WebKit runs it (it draws several pages on a sheet, copies and scale
// itself), with the pages printed upright once the user has chosen.
void print_through_dialog(WebKitWebView* view, WebKitPrintOperation* operation) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
  auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_print_unix_dialog_set_manual_capabilities(
      print_dialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                                                      GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                                                      GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                                      GTK_PRINT_CAPABILITY_SCALE));
  gtk_print_unix_dialog_set_settings(print_dialog, webkit_print_operation_get_print_settings(operation));
  gtk_print_unix_dialog_set_page_setup(print_dialog, webkit_print_operation_get_page_setup(operation));
  gtk_print_unix_dialog_set_embed_page_setup(print_dialog, TRUE);
  const bool accepted = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (accepted) {
    const auto settings = adopt(gtk_print_unix_dialog_get_settings(print_dialog));
    webkit_print_operation_set_print_settings(operation, settings.get());
    webkit_print_operation_set_page_setup(operation, gtk_print_unix_dialog_get_page_setup(print_dialog));
  }
  gtk_widget_destroy(dialog);
  if (!accepted) return;
  turn_upright(operation);
  remember_view(operation, view);
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), nullptr);
  g_signal_connect(g_object_ref(operation), "finished", G_CALLBACK(on_print_finished), nullptr);
  webkit_print_operation_print(operation);
}

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  const auto* host = static_cast<const Host*>(data);
  const auto setup = report_page_setup();
  webkit_print_operation_set_page_setup(operation, setup.get());
  // The dialog takes its orientation from the print settings as well as from the page setup.
  const auto settings = adopt(gtk_print_settings_new());
  gtk_print_settings_set_orientation(settings.get(), GTK_PAGE_ORIENTATION_LANDSCAPE);
  gtk_print_settings_set_paper_size(settings.get(), gtk_page_setup_get_paper_size(setup.get()));
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME, "dosiris");
  webkit_print_operation_set_print_settings(operation, settings.get());
  if (host->extension != nullptr) {
    turn_upright(operation);
    if (host->extension->print_without_dialog(operation)) return TRUE;
    webkit_print_operation_set_page_setup(operation, setup.get());
    webkit_print_operation_set_print_settings(operation, settings.get());
  }
  print_through_dialog(view, operation);
  return TRUE;
}

}  // namespace

void watch_printing(Host& host, WebKitWebView* view) {
  host.connect(view, "print", on_print);
}

}  // namespace dosiris::gtk

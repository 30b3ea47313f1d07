// Printing the page (window.print(), the page's Print button and Ctrl+P): WebKit's own GTK print
// dialog, opened on the report's page setup: landscape, on the paper size of the user's locale
// (A4 or Letter). A test build may print without the dialog instead.
#include "gtk/host.hpp"

#include <memory>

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

gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  const auto* host = static_cast<const Host*>(data);
  const auto setup = report_page_setup();
  webkit_print_operation_set_page_setup(operation, setup.get());
  // The dialog takes its orientation from the print settings as well as from the page setup.
  const auto settings = adopt(gtk_print_settings_new());
  gtk_print_settings_set_orientation(settings.get(), GTK_PAGE_ORIENTATION_LANDSCAPE);
  gtk_print_settings_set_paper_size(settings.get(), gtk_page_setup_get_paper_size(setup.get()));
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME, "dosiris");
  webkit_print_operation_set_print_settings(operation, settings.get());
  if (host->extension != nullptr && host->extension->print_without_dialog(operation)) return TRUE;
  return FALSE;  // WebKit's default handler shows the print dialog
}

}  // namespace

void watch_printing(Host& host, WebKitWebView* view) {
  host.connect(view, "print", on_print);
}

}  // namespace dosiris::gtk

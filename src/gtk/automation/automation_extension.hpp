// The test build's hooks into the GTK shell: WebDriver sessions, a script run after the first
// load, load and paint times, a download folder, printing into a PDF file, a one-line page, the
// acceleration policy, the desktop's reduced-motion preference and forced garbage collections.
#pragma once

#include "gtk/automation/pdf_printer.hpp"
#include "gtk/gobject_handle.hpp"
#include "gtk/shell_gtk.hpp"

#include <optional>
#include <string>
#include <vector>

namespace dosiris::automation {

struct AutomationOptions {
  bool webdriver = false;                          // accept WebDriver sessions
  std::optional<std::filesystem::path> download_folder;
  std::optional<std::filesystem::path> print_pdf;  // every print goes into this file, no dialog
  std::optional<std::string> test_script;          // async function body
  bool test_script_every_load = false;             // run again after each load (a reloaded page)
  std::optional<std::filesystem::path> recovery_folder;  // WebDriver windows' recovery copies
  bool report_timing = false;
  bool minimal_page = false;
  std::optional<WebKitHardwareAccelerationPolicy> acceleration;
  bool reduced_motion = false;                     // GTK animations off, as a desktop may set it
  bool forced_collection = false;                  // the page gets dosirisCollectGarbage()
};

class AutomationExtension final : public gtk::ShellExtension {
 public:
  explicit AutomationExtension(AutomationOptions options) : options_(std::move(options)) {
    if (options_.print_pdf) pdf_printer_.emplace(*options_.print_pdf);
  }

  void configure(WebKitWebContext* context, WebKitSettings* settings, gtk::ShellControl& control) override;
  bool opens_app_window_at_start() const override { return !options_.webdriver; }
  void view_created(WebKitWebView* view, gtk::WindowKind kind) override;
  std::optional<ServedFile> serve(std::string_view path) override;
  std::optional<std::filesystem::path> download_folder() const override { return options_.download_folder; }
  std::optional<std::filesystem::path> automation_recovery_folder() const override { return options_.recovery_folder; }
  bool print_without_dialog(WebKitPrintOperation* operation) override;
  bool allows_blank_page() const override { return options_.webdriver; }
  void shell_stopping() override;

  gtk::ShellControl* control() const { return control_; }
  void on_load_finished(WebKitWebView* view);
  void on_first_paint();

 private:
  AutomationOptions options_;
  gtk::ShellControl* control_ = nullptr;
  std::optional<PdfPrinter> pdf_printer_;
  bool test_script_started_ = false;
  bool paint_reported_ = false;
  std::vector<gtk::SignalConnection> connections_;
};

}  // namespace dosiris::automation

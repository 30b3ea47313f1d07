// The GTK 3 + WebKit2GTK 4.1 shell, and the one place a test build may hook into it. The shipped
// program runs it with no extension.
#pragma once

#include "shell.hpp"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace dosiris::gtk {

enum class WindowKind {
  app,         // the window the program opens at start
  automation,  // a window a WebDriver session asked for (ephemeral storage)
};

// What the shell offers an extension.
class ShellControl {
 public:
  virtual WebKitWebView* open_window(WindowKind kind) = 0;

 protected:
  ~ShellControl() = default;
};

// Test and benchmark hooks, compiled into the test build only. Each default leaves the shell as
// it ships.
class ShellExtension {
 public:
  virtual ~ShellExtension() = default;
  // Before any window: settings, automation, what the extension needs of the shell.
  virtual void configure(WebKitWebContext*, WebKitSettings*, ShellControl&) {}
  virtual bool opens_app_window_at_start() const { return true; }
  // A view exists and has not loaded anything yet.
  virtual void view_created(WebKitWebView*, WindowKind) {}
  // Answers a request instead of the embedded table.
  virtual std::optional<ServedFile> serve(std::string_view) { return std::nullopt; }
  // Where WebDriver windows keep their recovery copies, for a test to read (else a scratch folder).
  virtual std::optional<std::filesystem::path> automation_recovery_folder() const { return std::nullopt; }
  // Saves every download here, without asking.
  virtual std::optional<std::filesystem::path> download_folder() const { return std::nullopt; }
  // Prints the page's print request itself, without a dialog; false leaves it to the dialog.
  virtual bool print_without_dialog(WebKitPrintOperation*) { return false; }
  // WebDriver navigates its windows to about:blank first.
  virtual bool allows_blank_page() const { return false; }
  // The loop has ended: drop every handler that points at the shell.
  virtual void shell_stopping() {}
};

std::optional<ShellFailure> run_shell(const AppContext& context, ShellExtension* extension);

}  // namespace dosiris::gtk

// Test build only: prints the page's print requests straight into one PDF file, without a dialog,
// so that a test can read what the printed report holds. WebKit ignores window.print() in a page
// that WebDriver controls, so such a page asks with
// window.webkit.messageHandlers.dosirisPrint.postMessage(null) instead, which prints the way
// window.print() does.
#pragma once

#include "gtk/gobject_handle.hpp"

#include <filesystem>
#include <memory>
#include <vector>

namespace dosiris::automation {

class PdfPrinter {
 public:
  // Each print replaces `output`. The file appears there only once it is complete (written
  // beside it, then renamed); a print that fails leaves `output` absent and writes the error
  // into `output` + ".failed".
  explicit PdfPrinter(std::filesystem::path output) : output_(std::move(output)) {}

  void print(WebKitPrintOperation* operation);
  // Lets the page of `view` ask for a print through the message handler "dosirisPrint".
  void accept_print_messages(WebKitWebView* view);
  void finish(WebKitPrintOperation* operation);

 private:
  struct Job {
    gtk::Ref<WebKitPrintOperation> operation;
    std::vector<gtk::SignalConnection> connections;
  };

  std::filesystem::path output_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::vector<gtk::SignalConnection> message_connections_;
};

}  // namespace dosiris::automation

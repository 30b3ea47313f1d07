// The application shell: opens the configured window with its web view, answers the web view's
// requests to the private origin, and runs the event loop until the last window closes.
// One backend per platform sits behind this header (shell_gtk.cpp: GTK 4 + WebKitGTK).
#pragma once

#include "app_context.hpp"
#include "embedded_files.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dosiris {

struct ShellFailure {
  enum class Kind {
    setup,  // the window or its web view could not be created
    run,    // the shell failed while building or running the application
  };
  Kind kind;
  std::string description;
};

using RequestHandler = std::function<std::optional<ServedFile>(std::string_view path)>;

enum class HardwareAcceleration { never, always };

// Everything but the defaults exists for tests and benchmarks; the shipped program passes {}.
struct ShellOptions {
  bool automation = false;         // accept WebDriver sessions; their windows are ephemeral
  bool console_to_stdio = false;   // page console lines on the host's standard streams
  std::optional<std::string> download_dir;  // save every download here, without asking
  RequestHandler handler;          // empty: serve the context's embedded files
  std::optional<std::string> test_script;   // async function body run after the first load
  bool report_timing = false;      // print load and first-paint times on standard output
  std::optional<HardwareAcceleration> hardware_acceleration;  // override the shipped choice
};

std::expected<void, ShellFailure> run_shell(const AppContext& context, const ShellOptions& options);

}  // namespace dosiris

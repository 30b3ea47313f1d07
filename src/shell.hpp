// The application shell: opens the configured window with its web view, answers the web view's
// requests to the private origin, and runs the event loop until the last window closes.
// One backend per platform implements it: gtk/ (GTK 3 + WebKit2GTK) on Linux, win/ (Win32 +
// WebView2) on Windows; the program links exactly one.
#pragma once

#include "app_context.hpp"

#include <optional>
#include <string>

namespace dosiris {

// The window or its web view could not be created; reported as "Failed to setup app: ...".
struct ShellFailure {
  std::string description;
};

// Runs until the last window has closed. Returns the failure that kept the shell from starting,
// if any (not std::expected: the sanitized build's clang lacks it).
std::optional<ShellFailure> run_shell(const AppContext& context);

}  // namespace dosiris

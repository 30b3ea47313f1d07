// The application shell: opens the configured window with its web view, answers the web view's
// requests to the private origin, and runs the event loop until the last window closes.
// One backend per platform implements it (gtk/: GTK 4 + WebKitGTK).
#pragma once

#include "app_context.hpp"

#include <expected>
#include <string>

namespace dosiris {

// The window or its web view could not be created; reported as "Failed to setup app: ...".
struct ShellFailure {
  std::string description;
};

std::expected<void, ShellFailure> run_shell(const AppContext& context);

}  // namespace dosiris

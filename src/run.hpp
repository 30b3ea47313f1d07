// The start routine: builds the application context on its worker thread, hands it to the
// shell, and turns every failure into its report and exit status.
#pragma once

#include "shell.hpp"

#include <functional>

namespace dosiris {

inline constexpr int exit_failure_status = 101;

using ShellRunner = std::function<std::expected<void, ShellFailure>(const AppContext&)>;

// Returns the process exit status: 0 after a normal run, 101 after a failure.
int run(const ShellRunner& run_shell);

}  // namespace dosiris

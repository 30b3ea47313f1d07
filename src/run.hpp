// The start routine: builds the application context on its worker thread, hands it to the
// shell, and turns every failure into its report and exit status.
#pragma once

#include "shell.hpp"

namespace dosiris {

inline constexpr int exit_failure_status = 101;

// Returns the process exit status: 0 after a normal run, 101 after a failure.
int run();
int run(const ShellOptions& options);

}  // namespace dosiris

// The start routine: builds the application context on its worker thread, hands it to the
// shell, and turns every failure into its report and exit status.
#pragma once

#include "plan_at_start.hpp"
#include "shell.hpp"

#include <functional>
#include <optional>

namespace dosiris {

inline constexpr int exit_failure_status = 101;

using ShellRunner = std::function<std::optional<ShellFailure>(const AppContext&)>;

// Returns the process exit status: 0 after a normal run, 101 after a failure.
int run(const ShellRunner& run_shell, std::optional<PlanAtStart> plan_at_start = std::nullopt);

}  // namespace dosiris

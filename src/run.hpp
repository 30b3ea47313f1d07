// The start routine: builds the application context on its worker thread, hands it to the
// shell, and turns every failure into its report and exit status.
#pragma once

#include "shell.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>

namespace dosiris {

inline constexpr int exit_failure_status = 101;

using ShellRunner = std::function<std::expected<void, ShellFailure>(const AppContext&)>;

// Reads one plan file: only a regular file, and of it no more than one byte past the plan size
// limit; bytes nullopt when it cannot be read.
PlanAtStart read_plan_file(const std::filesystem::path& path);

// Reads the plan file named by the first of the program's arguments (those after its name);
// any further argument is ignored. nullopt without arguments. Only a regular file is read, and
// of it no more than one byte past the plan size limit.
std::optional<PlanAtStart> read_plan_argument(std::span<const char* const> arguments);
// The same for wide arguments: on Windows only these spell every file name (the narrow ones are
// in the ANSI code page).
std::optional<PlanAtStart> read_plan_argument(std::span<const wchar_t* const> arguments);

// Returns the process exit status: 0 after a normal run, 101 after a failure.
int run(const ShellRunner& run_shell, std::optional<PlanAtStart> plan_at_start = std::nullopt);

}  // namespace dosiris

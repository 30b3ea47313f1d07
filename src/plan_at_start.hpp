// The plan handed to the page once: read from the file named on the command line (or dropped on
// the window) and answered at its own path of the private origin.
#pragma once

#include "page_contract.hpp"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dosiris {

struct PlanAtStart {
  // The file's first bytes, at most one more than the limit so that the page can tell a file
  // too large; nullopt when the file could not be read.
  std::optional<std::vector<unsigned char>> bytes;
};

// Reads one plan file: only a regular file, and of it no more than one byte past the plan size
// limit; bytes nullopt when it cannot be read.
PlanAtStart read_plan_file(const std::filesystem::path& path);

// Reads the plan file named by the first of the program's arguments (those after its name);
// any further argument is ignored. nullopt without arguments.
std::optional<PlanAtStart> read_plan_argument(std::span<const char* const> arguments);
// The same for wide arguments: on Windows only these spell every file name (the narrow ones are
// in the ANSI code page).
std::optional<PlanAtStart> read_plan_argument(std::span<const wchar_t* const> arguments);

struct PlanResponse {
  int status;  // 200 with the bytes, 500 when the file was unreadable, 404 when there is none
  std::string content_type;
  std::vector<unsigned char> body;
};

// Answers the plan path, taking the plan out of `pending`, so a second request finds none;
// nullopt for every other path, which serve() answers.
std::optional<PlanResponse> answer_plan_request(std::string_view path, std::optional<PlanAtStart>& pending);

}  // namespace dosiris

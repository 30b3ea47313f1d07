/*
 * Reads a plan file into memory and hands it out over one request path. The argument readers give
 * nullopt when no file was named, and a PlanAtStart without bytes when reading failed;
 * answer_plan_request turns that difference into 404 or 500.
 */
#include "plan_at_start.hpp"

#include <fstream>
#include <system_error>
#include <utility>

namespace dosiris {

PlanAtStart read_plan_file(const std::filesystem::path& path) {
  std::error_code error;
  // A directory, a pipe or a device is no plan, and reading one could block or never end.
  if (!std::filesystem::is_regular_file(path, error)) return PlanAtStart{};
  std::ifstream file(path, std::ios::binary);
  if (!file) return PlanAtStart{};
  std::vector<unsigned char> bytes(max_plan_bytes + 1);
  // A file shorter than the buffer sets eof and fail but not bad, so it passes the check below;
  // gcount gives its real size.
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return PlanAtStart{};
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return PlanAtStart{.bytes = std::move(bytes)};
}

namespace {

template <typename Char>
std::optional<PlanAtStart> read_first_argument(std::span<const Char* const> arguments) {
  if (arguments.empty() || arguments.front() == nullptr) return std::nullopt;
  return read_plan_file(std::filesystem::path(arguments.front()));
}

}  // namespace

std::optional<PlanAtStart> read_plan_argument(std::span<const char* const> arguments) {
  return read_first_argument(arguments);
}

std::optional<PlanAtStart> read_plan_argument(std::span<const wchar_t* const> arguments) {
  return read_first_argument(arguments);
}

std::optional<PlanResponse> answer_plan_request(std::string_view path, std::optional<PlanAtStart>& pending) {
  if (path != plan_at_start_path) return std::nullopt;
  if (!pending) return PlanResponse{.status = 404, .content_type = "text/plain", .body = {}};
  PlanAtStart plan = std::move(*pending);
  // Moving from the optional leaves it engaged, so this reset is what makes the next request a
  // 404. It comes before bytes is looked at: an unreadable plan answers 500 just once.
  pending.reset();
  if (!plan.bytes) return PlanResponse{.status = 500, .content_type = std::string(plan_media_type), .body = {}};
  return PlanResponse{.status = 200, .content_type = std::string(plan_media_type), .body = std::move(*plan.bytes)};
}

}  // namespace dosiris

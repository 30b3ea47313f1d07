/*
 * Compares addresses as plain text, case included; the views returned point into the caller's
 * text, save for the literal "/".
 */
#include "private_origin.hpp"

namespace dosiris {

std::string_view origin_scheme(std::string_view origin) { return origin.substr(0, origin.find(':')); }

bool is_under_origin(std::string_view origin, std::string_view address) {
  if (origin.empty() || !address.starts_with(origin)) return false;
  const auto rest = address.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::optional<std::string_view> path_under_origin(std::string_view origin, std::string_view address) {
  if (!is_under_origin(origin, address)) return std::nullopt;
  auto path = address.substr(origin.size());
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty()) return "/";
  return path;
}

}  // namespace dosiris

#include "web_resources.hpp"

#include "navigation.hpp"
#include "wide_text.hpp"

namespace dosiris::win {

std::optional<std::string> request_path(std::wstring_view uri) {
  if (!navigation_allowed(uri)) return std::nullopt;
  auto path = uri.substr(private_origin.size());
  path = path.substr(0, path.find_first_of(L"?#"));
  if (path.empty()) return std::string("/");
  return narrow(path);
}

WebResponse respond(std::span<const EmbeddedFile> table, std::wstring_view uri) {
  const auto path = request_path(uri);
  auto file = path ? serve(table, *path) : std::nullopt;
  if (!file) return {.status = 404, .reason = L"Not Found", .headers = L"", .body = {}};
  return {
      .status = 200,
      .reason = L"OK",
      .headers = L"Content-Type: " + widen(file->content_type),
      .body = std::move(file->body),
  };
}

}  // namespace dosiris::win

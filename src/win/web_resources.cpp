#include "web_resources.hpp"

#include "private_origin.hpp"
#include "wide_text.hpp"

namespace dosiris::win {

std::optional<std::string> request_path(std::string_view origin, std::wstring_view uri) {
  const std::string address = narrow(uri);
  const auto path = path_under_origin(origin, address);
  if (!path) return std::nullopt;
  return std::string(*path);
}

namespace {

std::wstring reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 404:
      return L"Not Found";
    default:
      return L"Internal Server Error";
  }
}

}  // namespace

WebResponse respond(std::span<const EmbeddedFile> table, std::string_view origin,
                    std::optional<PlanAtStart>& pending_plan, std::wstring_view uri) {
  const auto path = request_path(origin, uri);
  if (path) {
    if (auto plan = answer_plan_request(*path, pending_plan)) {
      return {
          .status = plan->status,
          .reason = reason_phrase(plan->status),
          .headers = L"Content-Type: " + widen(plan->content_type),
          .body = std::move(plan->body),
      };
    }
  }
  auto file = path ? serve(table, *path) : std::nullopt;
  if (!file) return {.status = 404, .reason = reason_phrase(404), .headers = L"", .body = {}};
  return {
      .status = 200,
      .reason = reason_phrase(200),
      .headers = L"Content-Type: " + widen(file->content_type),
      .body = std::move(file->body),
  };
}

}  // namespace dosiris::win

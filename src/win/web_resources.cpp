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
    case 204:
      return L"No Content";
    case 404:
      return L"Not Found";
    case 405:
      return L"Method Not Allowed";
    case 507:
      return L"Insufficient Storage";
    default:
      return L"Internal Server Error";
  }
}

}  // namespace

std::optional<WebResponse> respond_recovery(RecoveryStore* store, RecoveryWindow& window, std::string_view origin,
                                            std::wstring_view uri, std::string_view method,
                                            std::span<const unsigned char> body) {
  const auto path = request_path(origin, uri);
  if (!path) return std::nullopt;
  auto answer = answer_recovery_request(store, window, HostRequest{.method = method, .path = *path, .body = body});
  if (!answer) return std::nullopt;
  return WebResponse{
      .status = answer->status,
      .reason = reason_phrase(answer->status),
      .headers = L"Content-Type: " + widen(answer->content_type),
      .body = std::move(answer->body),
  };
}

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

// Requests to the private origin answered from the embedded-file table. The host sends the
// decompressed bytes: WebView2 does not decode a Content-Encoding on responses it intercepts.
#pragma once

#include "embedded_files.hpp"
#include "plan_at_start.hpp"
#include "recovery_requests.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dosiris::win {

// The path part of an address under the private origin ("/locales/fr.json"), without query or
// fragment; nullopt for an address outside the origin.
std::optional<std::string> request_path(std::string_view origin, std::wstring_view uri);

struct WebResponse {
  int status;
  std::wstring reason;
  std::wstring headers;  // "Name: value" lines separated by CRLF
  std::vector<unsigned char> body;
};

// The plan named at start, once, at its own path (taking it out of `pending_plan`); otherwise
// 200 with the file and its content type (and no content-security header), or 404 when nothing
// answers, so that an unanswered request never goes out to the network.
WebResponse respond(std::span<const EmbeddedFile> table, std::string_view origin,
                    std::optional<PlanAtStart>& pending_plan, std::wstring_view uri);

// The page's recovery requests (recovery_requests.hpp) for the window's copy; nullopt for every
// other address, which respond() answers.
std::optional<WebResponse> respond_recovery(RecoveryStore* store, RecoveryWindow& window, std::string_view origin,
                                            std::wstring_view uri, std::string_view method,
                                            std::span<const unsigned char> body);

}  // namespace dosiris::win

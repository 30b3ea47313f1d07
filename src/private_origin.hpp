// Addresses of the private origin the page is served from (AppContext::private_origin): which
// ones belong to it, and the request path they name.
#pragma once

#include <optional>
#include <string_view>

namespace dosiris {

// The origin's scheme: "dosiris" of "dosiris://localhost".
std::string_view origin_scheme(std::string_view origin);

// The address is the origin itself or a document under it. The origin must end where the
// address's authority ends: "http://dosiris.localhost.example/", "http://dosiris.localhost:8080/"
// and "http://dosiris.localhost@example/" are other places.
bool is_under_origin(std::string_view origin, std::string_view address);

// The path an address under the origin names, without query or fragment ("/" for the origin
// itself); nullopt for an address elsewhere.
std::optional<std::string_view> path_under_origin(std::string_view origin, std::string_view address);

}  // namespace dosiris

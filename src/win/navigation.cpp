#include "navigation.hpp"

namespace dosiris::win {

std::wstring private_origin_filter() { return std::wstring(private_origin) + L"/*"; }

std::wstring start_address(const WindowConfig& window) {
  std::wstring address(private_origin);
  if (!window.start_document.starts_with('/')) address += L'/';
  for (const char c : window.start_document) address += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return address;
}

bool navigation_allowed(std::wstring_view uri) {
  if (!uri.starts_with(private_origin)) return false;
  // The origin must end where the address's authority ends: "http://dosiris.localhost.example/",
  // "http://dosiris.localhost:8080/" and "http://dosiris.localhost@example/" are other places.
  const auto rest = uri.substr(private_origin.size());
  return rest.empty() || rest.front() == L'/';
}

WebViewSettings settings_for(const WindowConfig& window) {
  return {
      .zoom_control = window.zoom_keys,
      .external_drop = window.file_drop,
      .dev_tools = window.dev_tools,
  };
}

}  // namespace dosiris::win

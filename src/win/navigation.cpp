#include "navigation.hpp"

#include "private_origin.hpp"
#include "wide_text.hpp"

namespace dosiris::win {

std::wstring private_origin_filter(std::string_view origin) { return widen(origin) + L"/*"; }

std::wstring start_address(std::string_view origin, const WindowConfig& window) {
  std::string address(origin);
  if (!window.start_document.starts_with('/')) address += '/';
  address += window.start_document;
  return widen(address);
}

bool navigation_allowed(std::string_view origin, std::wstring_view uri) { return is_under_origin(origin, narrow(uri)); }

WebViewSettings settings_for(const WindowConfig& window) {
  return {
      .zoom_control = window.zoom_keys,
      .external_drop = window.file_drop,
      .dev_tools = window.dev_tools,
  };
}

}  // namespace dosiris::win

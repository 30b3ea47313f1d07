// What the web view may do: the private origin it stays on and the settings that refuse new
// windows' targets, dropped files and zoom. Plain functions, decided without the runtime.
#pragma once

#include "app_context.hpp"

#include <string>
#include <string_view>

namespace dosiris::win {

// The filter WebView2 matches requests against before asking the host.
std::wstring private_origin_filter(std::string_view origin);

// The address of the start document under the private origin.
std::wstring start_address(std::string_view origin, const WindowConfig& window);

// Only documents of the private origin may be shown; everything else (other sites, file: from a
// drop, data:, javascript:, about:) is cancelled.
bool navigation_allowed(std::string_view origin, std::wstring_view uri);

struct WebViewSettings {
  bool zoom_control;   // Ctrl + wheel, Ctrl + plus/minus/0
  bool external_drop;  // files dragged in from outside the window
  bool dev_tools;
};

WebViewSettings settings_for(const WindowConfig& window);

}  // namespace dosiris::win

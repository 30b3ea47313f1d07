// The WebView2 environment, controller and web view inside the main window: created
// asynchronously on the UI thread, configured, and pointed at the private origin.
#pragma once

#include "app_context.hpp"
#include "com_ptr.hpp"
#include "shell.hpp"
#include "webview2_loader.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace dosiris::win {

struct WebViewHost {
  const AppContext* context = nullptr;
  HWND window = nullptr;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webview;
  std::optional<PlanAtStart> pending_plan;  // the plan named at start until the page has taken it
  // Set by a completion handler that failed; the message loop is then ended.
  std::optional<ShellFailure> failure;
  bool runtime_missing = false;
  bool close_pending = false;  // the page is answering whether its plan is unsaved
};

// The web view's profile: the folder named by the identifier under the user's local
// application-data folder.
std::filesystem::path profile_folder(const std::filesystem::path& local_app_data, std::string_view identifier);
std::expected<std::filesystem::path, std::string> user_profile_folder(std::string_view identifier);

// Starts creating the web view; the rest happens in the message loop. `host` must stay where it
// is until close_webview.
HRESULT start_webview(WebViewHost& host, const WebView2Loader& loader, const std::filesystem::path& profile);

// Fits the web view to the window's client area.
void fit_webview(const WebViewHost& host);

void close_webview(WebViewHost& host);

}  // namespace dosiris::win

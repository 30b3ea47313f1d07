// The WebView2 environment, controller and web view inside the main window: created
// asynchronously on the UI thread, configured, and pointed at the private origin.
#pragma once

#include "app_context.hpp"
#include "com_ptr.hpp"
#include "recovery_requests.hpp"
#include "recovery_store.hpp"
#include "shell.hpp"
#include "web_resources.hpp"
#include "webview2_loader.hpp"
#include "webview2_sdk.hpp"

#include <chrono>
#include <deque>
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
  // The window's recovery copy (recovery.cpp): the store, made at the first request, and the
  // recent losses of the page's process.
  std::optional<RecoveryStore> recovery;
  bool recovery_opened = false;
  RecoveryWindow recovery_window{.key = "w1"};
  std::deque<std::chrono::steady_clock::time_point> losses;
};

// The window's recovery store; null when the environment names no folder.
RecoveryStore* recovery_store(WebViewHost& host);
// The page's recovery request, answered; nullopt for every other request.
std::optional<WebResponse> answer_recovery(WebViewHost& host, ICoreWebView2WebResourceRequest* request,
                                           std::wstring_view uri);
// A lost render process reloads the page, which takes its copy back; a lost browser process, or
// three losses within a minute, leave a message naming where the plan is kept.
HRESULT watch_process_failures(WebViewHost& host);
// The window closes with its plan saved or discarded: its copy goes.
void forget_recovery_copy(WebViewHost& host);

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

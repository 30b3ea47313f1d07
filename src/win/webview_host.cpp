#include "webview_host.hpp"

#include "navigation.hpp"
#include "web_resources.hpp"
#include "wide_text.hpp"

#include <shlobj.h>
#include <shlwapi.h>

namespace dosiris::win {

namespace {

using EnvironmentCompleted =
    Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerCompleted =
    Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using ResourceRequested = Callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                   ICoreWebView2WebResourceRequestedEventArgs*>;
using NavigationStarting = Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                    ICoreWebView2NavigationStartingEventArgs*>;
using NewWindowRequested = Callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                    ICoreWebView2NewWindowRequestedEventArgs*>;
using WindowCloseRequested = Callback<ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>;

void fail(WebViewHost& host, std::string what, HRESULT result) {
  if (means_runtime_missing(result)) host.runtime_missing = true;
  host.failure = ShellFailure{what + ": " + describe_hresult(result)};
  PostQuitMessage(0);
}

HRESULT answer_request(WebViewHost& host, ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (HRESULT result = args->get_Request(request.put()); FAILED(result)) return result;
  wchar_t* raw_uri = nullptr;
  const HRESULT got_uri = request->get_Uri(&raw_uri);
  const CoTaskString uri(raw_uri);
  if (FAILED(got_uri)) return got_uri;

  const WebResponse answer = [&] {
    if (auto recovery = answer_recovery(host, request.get(), uri.get())) return std::move(*recovery);
    return respond(host.context->files, host.context->private_origin, host.pending_plan, uri.get());
  }();
  const auto size = static_cast<UINT>(answer.body.size());
  const auto stream = ComPtr<IStream>::adopt(SHCreateMemStream(answer.body.data(), size));
  if (!stream) return E_OUTOFMEMORY;
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (HRESULT result = host.environment->CreateWebResourceResponse(
          stream.get(), answer.status, answer.reason.c_str(), answer.headers.c_str(), response.put());
      FAILED(result)) {
    return result;
  }
  return args->put_Response(response.get());
}

HRESULT refuse_foreign_navigation(const WebViewHost& host, ICoreWebView2NavigationStartingEventArgs* args) {
  wchar_t* raw_uri = nullptr;
  const HRESULT got_uri = args->get_Uri(&raw_uri);
  const CoTaskString uri(raw_uri);
  if (FAILED(got_uri) || !navigation_allowed(host.context->private_origin, uri.get())) return args->put_Cancel(TRUE);
  return S_OK;
}

HRESULT configure(WebViewHost& host) {
  const WebViewSettings wanted = settings_for(host.context->window);
  ComPtr<ICoreWebView2Settings> settings;
  if (HRESULT result = host.webview->get_Settings(settings.put()); FAILED(result)) return result;
  settings->put_IsZoomControlEnabled(wanted.zoom_control ? TRUE : FALSE);
  settings->put_AreDevToolsEnabled(wanted.dev_tools ? TRUE : FALSE);
  // Older runtimes lack the drop setting; their drops still end in a refused navigation.
  if (const auto controller4 = host.controller.query<ICoreWebView2Controller4>()) {
    controller4->put_AllowExternalDrop(wanted.external_drop ? TRUE : FALSE);
  }

  EventRegistrationToken token{};
  const std::wstring filter = private_origin_filter(host.context->private_origin);
  HRESULT result = host.webview->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  if (SUCCEEDED(result)) {
    result = host.webview->add_WebResourceRequested(
        ResourceRequested::make([&host](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
          return answer_request(host, args);
        }).get(),
        &token);
  }
  if (SUCCEEDED(result)) {
    result = host.webview->add_NavigationStarting(
        NavigationStarting::make([&host](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          return refuse_foreign_navigation(host, args);
        }).get(),
        &token);
  }
  if (SUCCEEDED(result)) {
    // Handled without a new web view: window.open gets null and nothing opens.
    result = host.webview->add_NewWindowRequested(
        NewWindowRequested::make([](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
          return args->put_Handled(TRUE);
        }).get(),
        &token);
  }
  if (SUCCEEDED(result)) {
    // The page closes its window itself only after the close question was answered Save and its
    // plan was written.
    result = host.webview->add_WindowCloseRequested(WindowCloseRequested::make([&host](ICoreWebView2*, IUnknown*) {
                                                      forget_recovery_copy(host);
                                                      DestroyWindow(host.window);
                                                      return S_OK;
                                                    }).get(),
                                                    &token);
  }
  if (SUCCEEDED(result)) result = watch_process_failures(host);
  return result;
}

HRESULT on_controller_created(WebViewHost& host, HRESULT created, ICoreWebView2Controller* controller) {
  if (FAILED(created) || controller == nullptr) {
    fail(host, "the web view could not be created", FAILED(created) ? created : E_POINTER);
    return S_OK;
  }
  host.controller = ComPtr<ICoreWebView2Controller>::retain(controller);
  if (HRESULT result = host.controller->get_CoreWebView2(host.webview.put()); FAILED(result)) {
    fail(host, "the web view could not be reached", result);
    return S_OK;
  }
  if (HRESULT result = configure(host); FAILED(result)) {
    fail(host, "the web view could not be configured", result);
    return S_OK;
  }
  fit_webview(host);
  const std::wstring address = start_address(host.context->private_origin, host.context->window);
  if (HRESULT result = host.webview->Navigate(address.c_str()); FAILED(result)) {
    fail(host, "the start document could not be opened", result);
  }
  return S_OK;
}

HRESULT on_environment_created(WebViewHost& host, HRESULT created, ICoreWebView2Environment* environment) {
  if (FAILED(created) || environment == nullptr) {
    fail(host, "the WebView2 environment could not be created", FAILED(created) ? created : E_POINTER);
    return S_OK;
  }
  host.environment = ComPtr<ICoreWebView2Environment>::retain(environment);
  const HRESULT result = host.environment->CreateCoreWebView2Controller(
      host.window, ControllerCompleted::make([&host](HRESULT done, ICoreWebView2Controller* controller) {
                     return on_controller_created(host, done, controller);
                   }).get());
  if (FAILED(result)) fail(host, "the web view could not be created", result);
  return S_OK;
}

}  // namespace

std::filesystem::path profile_folder(const std::filesystem::path& local_app_data, std::string_view identifier) {
  return local_app_data / widen(identifier);
}

std::expected<std::filesystem::path, std::string> user_profile_folder(std::string_view identifier) {
  wchar_t* raw_folder = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &raw_folder);
  const CoTaskString folder(raw_folder);
  if (FAILED(result)) {
    return std::unexpected("the local application-data folder is unknown: " + describe_hresult(result));
  }
  return profile_folder(folder.get(), identifier);
}

HRESULT start_webview(WebViewHost& host, const WebView2Loader& loader, const std::filesystem::path& profile) {
  return loader.create_environment(
      nullptr, profile.c_str(), nullptr,
      EnvironmentCompleted::make([&host](HRESULT done, ICoreWebView2Environment* environment) {
        return on_environment_created(host, done, environment);
      }).get());
}

void fit_webview(const WebViewHost& host) {
  if (!host.controller) return;
  RECT bounds{};
  GetClientRect(host.window, &bounds);
  host.controller->put_Bounds(bounds);
}

void close_webview(WebViewHost& host) {
  if (host.controller) host.controller->Close();
  host.webview.reset();
  host.controller.reset();
  host.environment.reset();
}

}  // namespace dosiris::win

// The window's recovery copy on Windows: the page's requests about it answered with their method
// and body, and a lost process of the web view met as on Linux: the page reloaded, taking its copy
// back; a lost browser process, or losses again and again, leave a message naming the copy.
#include "webview_host.hpp"

#include "close_question.hpp"
#include "wide_text.hpp"

#include <string>
#include <vector>

namespace dosiris::win {

namespace {

using ProcessFailed = Callback<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;

// The request's body, at most one byte past the copy limit (the store refuses it then).
std::vector<unsigned char> request_body(ICoreWebView2WebResourceRequest* request) {
  std::vector<unsigned char> body;
  ComPtr<IStream> content;
  if (FAILED(request->get_Content(content.put())) || !content) return body;
  std::vector<unsigned char> chunk(64 * 1024);
  while (body.size() <= max_recovery_bytes) {
    ULONG read = 0;
    const HRESULT result = content->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &read);
    if (FAILED(result) || read == 0) break;
    body.insert(body.end(), chunk.begin(), chunk.begin() + read);
  }
  return body;
}

std::wstring copy_path_text(WebViewHost& host) {
  RecoveryStore* store = recovery_store(host);
  return store != nullptr ? store->copy_path(host.recovery_window.key).wstring() : std::wstring(L"-");
}

void tell(WebViewHost& host, const std::string& text) {
  MessageBoxW(host.window, widen(text).c_str(), L"Dosiris", MB_OK | MB_ICONERROR);
}

HRESULT on_process_failed(WebViewHost& host, ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (HRESULT result = args->get_ProcessFailedKind(&kind); FAILED(result)) return result;
  const HostLanguage language = host_language_of(GetUserDefaultUILanguage());
  const std::string path = narrow(copy_path_text(host));
  if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
    tell(host, lost_view_text(language, path));
    return S_OK;
  }
  // Only the page's own process: a frame's or a utility process's loss leaves the page running.
  if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED &&
      kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
    return S_OK;
  }
  if (loss_repeats(host.losses, std::chrono::steady_clock::now())) {
    tell(host, repeated_loss_text(language, path));
    return S_OK;
  }
  host.recovery_window.restore_after_loss = true;
  return host.webview->Reload();
}

}  // namespace

RecoveryStore* recovery_store(WebViewHost& host) {
  if (!host.recovery_opened) {
    host.recovery_opened = true;
    if (auto folder = recovery_folder(host.context->identity.identifier)) host.recovery.emplace(*folder);
  }
  return host.recovery ? &*host.recovery : nullptr;
}

std::optional<WebResponse> answer_recovery(WebViewHost& host, ICoreWebView2WebResourceRequest* request,
                                           std::wstring_view uri) {
  if (uri.find(L"/recovery/") == std::wstring_view::npos) return std::nullopt;
  wchar_t* raw_method = nullptr;
  const HRESULT got_method = request->get_Method(&raw_method);
  const CoTaskString method_text(raw_method);
  const std::string method = SUCCEEDED(got_method) && method_text ? narrow(method_text.get()) : std::string("GET");
  const std::vector<unsigned char> body = method == "POST" ? request_body(request) : std::vector<unsigned char>{};
  return respond_recovery(recovery_store(host), host.recovery_window, host.context->private_origin, uri, method, body);
}

void forget_recovery_copy(WebViewHost& host) {
  if (RecoveryStore* store = recovery_store(host)) store->remove(host.recovery_window.key);
}

HRESULT watch_process_failures(WebViewHost& host) {
  EventRegistrationToken token{};
  return host.webview->add_ProcessFailed(
      ProcessFailed::make([&host](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) { return on_process_failed(host, args); }).get(),
      &token);
}

}  // namespace dosiris::win

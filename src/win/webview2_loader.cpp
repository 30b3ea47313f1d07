#include "webview2_loader.hpp"

#include "wide_text.hpp"

#include <vector>

namespace dosiris::win {

namespace {

std::string last_error_text() { return describe_hresult(HRESULT_FROM_WIN32(GetLastError())); }

}  // namespace

std::filesystem::path executable_folder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
    buffer.resize(buffer.size() * 2);
  }
}

std::expected<WebView2Loader, std::string> load_webview2_loader(const std::filesystem::path& folder) {
  const auto path = folder / loader_dll_name;
  // A full path, so that the search order never picks up a loader from another folder.
  ModuleHandle module(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) {
    return std::unexpected("the WebView2 loader " + narrow(path.wstring()) + " could not be loaded: " +
                           last_error_text());
  }
  const auto symbol = [&](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module.get(), name));
  };
  auto* get_version = symbol("GetAvailableCoreWebView2BrowserVersionString");
  auto* create_environment = symbol("CreateCoreWebView2EnvironmentWithOptions");
  if (get_version == nullptr || create_environment == nullptr) {
    return std::unexpected("the WebView2 loader " + narrow(path.wstring()) +
                           " lacks the functions this program calls");
  }
  return WebView2Loader{
      .module = std::move(module),
      .get_browser_version = reinterpret_cast<GetBrowserVersionFunction>(get_version),
      .create_environment = reinterpret_cast<CreateEnvironmentFunction>(create_environment),
  };
}

std::expected<std::wstring, std::string> installed_runtime_version(GetBrowserVersionFunction get_version) {
  wchar_t* raw_version = nullptr;
  const HRESULT result = get_version(nullptr, &raw_version);
  const CoTaskString version(raw_version);
  if (FAILED(result)) {
    return std::unexpected("could not find the WebView2 runtime: " + describe_hresult(result));
  }
  if (!version || *version == L'\0') return std::unexpected(std::string("could not find the WebView2 runtime"));
  return std::wstring(version.get());
}

bool means_runtime_missing(HRESULT result) { return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); }

}  // namespace dosiris::win

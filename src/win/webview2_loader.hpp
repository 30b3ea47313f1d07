// WebView2Loader.dll, loaded at run time from the executable's folder (mingw cannot link
// Microsoft's static loader library), and the check that a WebView2 runtime is installed.
#pragma once

#include "webview2_sdk.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace dosiris::win {

inline constexpr std::wstring_view loader_dll_name = L"WebView2Loader.dll";

using GetBrowserVersionFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
using CreateEnvironmentFunction = HRESULT(STDAPICALLTYPE*)(
    PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

struct WebView2Loader {
  ModuleHandle module;
  GetBrowserVersionFunction get_browser_version;
  CreateEnvironmentFunction create_environment;
};

// The loader from `folder`; the error is a complete sentence for the failure report.
std::expected<WebView2Loader, std::string> load_webview2_loader(const std::filesystem::path& folder);

// The folder holding the running executable.
std::filesystem::path executable_folder();

// The installed runtime's version; the error describes why none can be used.
std::expected<std::wstring, std::string> installed_runtime_version(GetBrowserVersionFunction get_version);

// Whether a failure to create the environment means that no runtime is installed.
bool means_runtime_missing(HRESULT result);

}  // namespace dosiris::win

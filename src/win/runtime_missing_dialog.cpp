#include "runtime_missing_dialog.hpp"

#include <shellapi.h>

namespace dosiris::win {

std::wstring runtime_missing_title() { return L"Error"; }

std::wstring runtime_missing_content() {
  const std::wstring address(runtime_download_page);
  return L"Could not find the WebView2 Runtime.\n\n"
         L"Make sure it is installed or download it from <A HREF=\"" +
         address + L"\">" + address +
         L"</A>\n\n"
         L"You may have it installed on another user account, but it is not available for this one.";
}

void open_in_default_browser(std::wstring_view address) {
  const std::wstring target(address);
  ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

HRESULT CALLBACK runtime_missing_dialog_callback(HWND, UINT notification, WPARAM, LPARAM lparam,
                                                 LONG_PTR data) {
  if (notification == TDN_HYPERLINK_CLICKED && data != 0 && lparam != 0) {
    const auto& opener = *reinterpret_cast<const LinkOpener*>(data);
    opener(reinterpret_cast<const wchar_t*>(lparam));
  }
  return S_OK;
}

TASKDIALOGCONFIG runtime_missing_dialog_config(const std::wstring& title, const std::wstring& content,
                                               const LinkOpener& opener) {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = content.c_str();
  config.pfCallback = &runtime_missing_dialog_callback;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&opener);
  return config;
}

void show_runtime_missing_dialog() {
  const auto title = runtime_missing_title();
  const auto content = runtime_missing_content();
  const LinkOpener opener = &open_in_default_browser;
  const auto config = runtime_missing_dialog_config(title, content, opener);
  // Whatever the user chose (OK, Esc, the close box) or if the dialog could not be shown, the
  // start has failed all the same; the caller reports it.
  TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace dosiris::win

// The task dialog shown when no WebView2 runtime can be found for the current user.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <string_view>

namespace dosiris::win {

inline constexpr std::wstring_view runtime_download_page =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/#download-section";

// The dialog's texts; the link is task-dialog markup around the download page's address.
std::wstring runtime_missing_title();
std::wstring runtime_missing_content();

// Opens an address with the system's default handler (the default browser).
using LinkOpener = std::function<void(std::wstring_view address)>;
void open_in_default_browser(std::wstring_view address);

// The dialog's notification callback: a link click goes to the opener found in `data` (a
// LinkOpener) and leaves the dialog open.
HRESULT CALLBACK runtime_missing_dialog_callback(HWND dialog, UINT notification, WPARAM wparam,
                                                 LPARAM lparam, LONG_PTR data);

// Everything but the callback's data, filled in: one OK button, the error icon, cancellable.
TASKDIALOGCONFIG runtime_missing_dialog_config(const std::wstring& title, const std::wstring& content,
                                               const LinkOpener& opener);

// Shows the dialog modally and returns when the user has closed it.
void show_runtime_missing_dialog();

}  // namespace dosiris::win

#include "close_question.hpp"

#include "com_ptr.hpp"
#include "page_contract.hpp"
#include "wide_text.hpp"

#include <commctrl.h>

#include <optional>
#include <string>

namespace dosiris::win {

namespace {

using ScriptCompleted = Callback<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;

constexpr int close_button = 101;
constexpr int go_back_button = 102;

// True when the user chose to close without saving; Esc, the close box and Enter keep the plan.
bool user_closes_without_saving(HWND owner) {
  const CloseQuestionTexts texts = close_question_texts(host_language_of(GetUserDefaultUILanguage()));
  const std::wstring question = widen(texts.question);
  const std::wstring detail = widen(texts.detail);
  // Task dialog buttons here carry no access key.
  const std::wstring go_back = widen(without_access_key(texts.go_back));
  const std::wstring close = widen(without_access_key(texts.close));
  const TASKDIALOG_BUTTON buttons[] = {{go_back_button, go_back.c_str()}, {close_button, close.c_str()}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = L"Dosiris";
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszMainInstruction = question.c_str();
  config.pszContent = detail.c_str();
  config.cButtons = static_cast<UINT>(std::size(buttons));
  config.pButtons = buttons;
  config.nDefaultButton = go_back_button;
  int chosen = 0;
  if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) return false;
  return chosen == close_button;
}

void close_after_question(WebViewHost& host, bool ask) {
  if (ask && !user_closes_without_saving(host.window)) return;
  DestroyWindow(host.window);
}

}  // namespace

HostLanguage host_language_of(LANGID ui_language) {
  switch (PRIMARYLANGID(ui_language)) {
    case LANG_FRENCH:
      return HostLanguage::french;
    case LANG_CHINESE:
      return HostLanguage::chinese;
    default:
      return HostLanguage::english;
  }
}

bool page_answer_needs_question(HRESULT result, std::wstring_view json) {
  return close_needs_question(SUCCEEDED(result) ? std::optional<std::string>(narrow(json)) : std::nullopt);
}

void request_close(WebViewHost& host) {
  if (!host.webview) {
    // No page yet, so no plan.
    DestroyWindow(host.window);
    return;
  }
  if (host.close_pending) return;
  host.close_pending = true;
  const std::wstring query = widen(unsaved_plan_query());
  const HRESULT asked = host.webview->ExecuteScript(
      query.c_str(), ScriptCompleted::make([&host](HRESULT result, LPCWSTR json) {
                            host.close_pending = false;
                            close_after_question(host, page_answer_needs_question(result, json ? json : L""));
                            return S_OK;
                          }).get());
  if (FAILED(asked)) {
    host.close_pending = false;
    close_after_question(host, true);
  }
}

}  // namespace dosiris::win

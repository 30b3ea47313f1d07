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
constexpr int save_button = 103;

enum class CloseAnswer { go_back, close, save };

// Esc, the close box and Enter keep the plan.
CloseAnswer ask_user(HWND owner, HostLanguage language) {
  const CloseQuestionTexts texts = close_question_texts(language);
  const std::wstring question = widen(texts.question);
  const std::wstring detail = widen(texts.detail);
  // Task dialog buttons here carry no access key.
  const std::wstring go_back = widen(without_access_key(texts.go_back));
  const std::wstring close = widen(without_access_key(texts.close));
  const std::wstring save = widen(without_access_key(texts.save));
  const TASKDIALOG_BUTTON buttons[] = {
      {go_back_button, go_back.c_str()}, {close_button, close.c_str()}, {save_button, save.c_str()}};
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
  if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) return CloseAnswer::go_back;
  if (chosen == close_button) return CloseAnswer::close;
  return chosen == save_button ? CloseAnswer::save : CloseAnswer::go_back;
}

void close_after_question(WebViewHost& host, bool ask, HostLanguage language) {
  if (ask) {
    const CloseAnswer answer = ask_user(host.window, language);
    if (answer == CloseAnswer::save && host.webview) {
      // The page's window.close() once its file is written ends in WindowCloseRequested.
      const std::wstring script = widen(save_plan_script());
      host.webview->ExecuteScript(script.c_str(), nullptr);
    }
    if (answer != CloseAnswer::close) return;
  }
  // Saved or discarded: nothing is left to recover.
  forget_recovery_copy(host);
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

HostLanguage question_language(HRESULT result, std::wstring_view json, LANGID ui_language) {
  const auto tag = SUCCEEDED(result) ? page_language_in(narrow(json)) : std::nullopt;
  return tag ? host_language(*tag) : host_language_of(ui_language);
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
                            const std::wstring_view answer = json ? json : L"";
                            close_after_question(host, page_answer_needs_question(result, answer),
                                                 question_language(result, answer, GetUserDefaultUILanguage()));
                            return S_OK;
                          }).get());
  if (FAILED(asked)) {
    host.close_pending = false;
    close_after_question(host, true, host_language_of(GetUserDefaultUILanguage()));
  }
}

}  // namespace dosiris::win

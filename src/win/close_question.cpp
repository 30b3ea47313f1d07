#include "close_question.hpp"

#include "com_ptr.hpp"

#include <commctrl.h>

namespace dosiris::win {

namespace {

using ScriptCompleted = Callback<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;

// Defined by the page; the page answers true while its plan has changes not saved.
constexpr wchar_t unsaved_plan_query[] =
    L"typeof window.dosirisPlanUnsaved === 'function' ? window.dosirisPlanUnsaved() === true : false";

constexpr int close_button = 101;
constexpr int go_back_button = 102;

// True when the user chose to close without saving; Esc, the close box and Enter keep the plan.
bool user_closes_without_saving(HWND owner) {
  const CloseQuestionTexts texts = close_question_texts(GetUserDefaultUILanguage());
  const TASKDIALOG_BUTTON buttons[] = {{go_back_button, texts.go_back.c_str()}, {close_button, texts.close.c_str()}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = L"Dosiris";
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszMainInstruction = texts.question.c_str();
  config.pszContent = texts.detail.c_str();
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

CloseQuestionTexts close_question_texts(LANGID ui_language) {
  switch (PRIMARYLANGID(ui_language)) {
    case LANG_FRENCH:
      return {L"Fermer sans enregistrer le plan ?",
              L"Les modifications faites depuis le dernier enregistrement ou la dernière ouverture du plan seront perdues.",
              L"Fermer sans enregistrer", L"Revenir au plan"};
    case LANG_CHINESE:
      return {L"不保存方案就关闭？", L"自上次保存或打开方案以来的更改将丢失。", L"不保存并关闭", L"返回方案"};
    default:
      return {L"Close without saving the plan?",
              L"The changes made since the plan was last saved or opened will be lost.", L"Close without saving",
              L"Go back to the plan"};
  }
}

bool page_answer_needs_question(HRESULT result, std::wstring_view json) {
  return FAILED(result) || json != L"false";
}

void request_close(WebViewHost& host) {
  if (!host.webview) {
    // No page yet, so no plan.
    DestroyWindow(host.window);
    return;
  }
  if (host.close_pending) return;
  host.close_pending = true;
  const HRESULT asked = host.webview->ExecuteScript(
      unsaved_plan_query, ScriptCompleted::make([&host](HRESULT result, LPCWSTR json) {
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

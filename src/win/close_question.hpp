// Closing the window with a plan not saved: the page is asked, and when its plan is unsaved (or
// it cannot answer) the user chooses between saving it (the page's save; the page closes the
// window once the file is written), closing without saving and going back to the plan.
#pragma once

#include "host_texts.hpp"
#include "webview_host.hpp"

#include <windows.h>

#include <string_view>

namespace dosiris::win {

// The user's interface language as the host's texts know it.
HostLanguage host_language_of(LANGID ui_language);

// What the page's answer to the unsaved-plan script means: only a plain "false" lets the window
// close at once; a failure or any other answer asks.
bool page_answer_needs_question(HRESULT result, std::wstring_view json);

// The language the question speaks: the page's, from its answer, else the interface's.
HostLanguage question_language(HRESULT result, std::wstring_view json, LANGID ui_language);

// Handles the window's close: asks the page, then closes the window or asks the user first.
// A close while the page is still answering waits for that answer.
void request_close(WebViewHost& host);

}  // namespace dosiris::win

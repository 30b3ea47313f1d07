// The few texts the host shows itself, in the page's three languages. The host has no catalogue:
// it follows the system language the way the page does at first start.
#pragma once

#include <string>
#include <string_view>

namespace dosiris {

enum class HostLanguage { english, french, chinese };

// From a POSIX locale name or a language tag ("fr_FR.UTF-8", "zh-Hans", "C"): French, Chinese,
// else English.
HostLanguage host_language(std::string_view locale_name);

// The question before closing a plan not saved. A button label marks its access key with "_"
// before the letter, or ends with "(_X)" where the label has no such letter.
struct CloseQuestionTexts {
  std::string_view question;
  std::string_view detail;
  std::string_view close;    // closes without saving
  std::string_view go_back;  // keeps the plan (the default)
  std::string_view save;     // saves the plan, then closes
};

CloseQuestionTexts close_question_texts(HostLanguage language);

// A file the page handed over could not be written.
std::string_view file_not_saved_text(HostLanguage language);

// A label as shown where no access key is marked: "_Close" is "Close", "返回方案(_G)" is "返回方案".
std::string without_access_key(std::string_view label);

}  // namespace dosiris

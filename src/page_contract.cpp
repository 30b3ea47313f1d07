/*
 * Builds the JavaScript the host evaluates in the page and interprets what comes back. The JSON
 * answer to unsaved_plan_query is read twice: close_needs_question decides whether to ask, and
 * page_language_in takes the language of the question from it.
 */
#include "page_contract.hpp"

namespace dosiris {

std::string unsaved_plan_query() {
  const std::string function = "window." + std::string(unsaved_plan_function);
  // An empty lang falls back to plain true, which still asks but names no language.
  return "typeof " + function + " === 'function' ? (" + function +
         "() === true ? (document.documentElement.lang || true) : false) : false";
}

bool close_needs_question(std::optional<std::string_view> answer_json) {
  // nullopt compares unequal to "false", so it asks too.
  return answer_json != "false";
}

std::optional<std::string> page_language_in(std::optional<std::string_view> answer_json) {
  // Sizes count both quotes: 3 to 37 leaves a tag of 1 to 35 characters.
  if (!answer_json || answer_json->size() < 3 || answer_json->size() > 37) return std::nullopt;
  if (answer_json->front() != '"' || answer_json->back() != '"') return std::nullopt;
  const std::string_view tag = answer_json->substr(1, answer_json->size() - 2);
  // A language tag: letters, digits and hyphens only (no escapes to decode).
  for (const char c : tag) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!allowed) return std::nullopt;
  }
  return std::string(tag);
}

std::string save_plan_script() {
  const std::string function = "window." + std::string(save_plan_function);
  return "typeof " + function + " === 'function' && " + function + "()";
}

std::string_view event_name(PageEvent event) {
  switch (event) {
    case PageEvent::plan_dropped:
      return "dosiris-plan-dropped";
    case PageEvent::plan_downloaded:
      return "dosiris-plan-downloaded";
    case PageEvent::print_failed:
      return "dosiris-print-failed";
  }
  return {};
}

std::string dispatch_script(PageEvent event) {
  return "window.dispatchEvent(new Event('" + std::string(event_name(event)) + "'))";
}

}  // namespace dosiris

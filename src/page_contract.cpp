#include "page_contract.hpp"

namespace dosiris {

std::string unsaved_plan_query() {
  const std::string function = "window." + std::string(unsaved_plan_function);
  return "typeof " + function + " === 'function' ? " + function + "() === true : false";
}

bool close_needs_question(std::optional<std::string_view> answer_json) {
  return answer_json != "false";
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

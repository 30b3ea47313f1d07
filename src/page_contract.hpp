// What the host and the page say to each other besides serving files: the question the host asks
// before closing, the events it sends the page, and where the page fetches the plan handed over at
// start. The page writes the same names as literals (plan/planSession.js, plan/planFile.js); a
// host unit test reads them there, so the two sides cannot drift apart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dosiris {

// The page's function that answers true while its plan has changes not saved.
inline constexpr std::string_view unsaved_plan_function = "dosirisPlanUnsaved";

// The script the host evaluates when the window is asked to close: false when nothing is unsaved,
// else the page's language tag (its document's lang, so that the question speaks the page's
// language), never an exception from a page that has not defined the function yet.
std::string unsaved_plan_query();

// Whether closing must ask the user first, from the page's answer as JSON (nullopt when the page
// could not be asked or its script failed). Only a plain false lets the window close at once: a
// page that cannot answer cannot say its plan was saved.
bool close_needs_question(std::optional<std::string_view> answer_json);

// The page's language tag in its answer ("fr", "zh-Hans"), when the answer is one.
std::optional<std::string> page_language_in(std::optional<std::string_view> answer_json);

// The page's function that saves its plan when the close question is answered Save. Where the page
// writes the file itself (its own save dialog) it closes its window once the file is written; a
// plan handed to the host as a download is written by the host, which closes the window then.
inline constexpr std::string_view save_plan_function = "dosirisSavePlanToClose";

// The script that runs it; it does nothing on a page without it.
std::string save_plan_script();

// Events the host dispatches on the page's window.
enum class PageEvent {
  plan_dropped,     // a file was dropped on the window: fetch it at plan_at_start_path
  plan_downloaded,  // the plan handed over as a download was written where the user chose
  print_failed,     // a print failed, or its file came out blank
};

std::string_view event_name(PageEvent event);

// The script that dispatches `event` on the page's window.
std::string dispatch_script(PageEvent event);

// The plan named on the command line (or dropped on the window), handed to the page once: the
// page fetches it at this path and opens it as if the user had chosen it.
inline constexpr std::string_view plan_at_start_path = "/plan-at-start";
inline constexpr std::string_view plan_media_type = "application/x-dosiris-plan";
inline constexpr std::size_t max_plan_bytes = 1024 * 1024;

// The recovery copy of each window's plan, kept by the host (recovery_requests.hpp). The page
// posts its copy to recovery_own_path and removes it at recovery_own_remove_path; a GET of
// recovery_own_path answers the window's own copy once after its web process was lost. Copies
// left by windows that no longer run are listed at recovery_left_path (a JSON array of names,
// newest first), each read at recovery_left_path + "/" + name and answered with
// recovery_discard_action (restored or discarded) or recovery_set_aside_action (refused).
inline constexpr std::string_view recovery_own_path = "/recovery/own";
inline constexpr std::string_view recovery_own_remove_path = "/recovery/own/remove";
inline constexpr std::string_view recovery_left_path = "/recovery/left";
inline constexpr std::string_view recovery_discard_action = "/discard";
inline constexpr std::string_view recovery_set_aside_action = "/set-aside";

}  // namespace dosiris

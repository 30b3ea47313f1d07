// The page's requests about its recovery copy, answered the same way by every host (the GTK and
// WebView2 windows and dosiris-serve): plain request -> response, the store does the files.
#pragma once

#include "host_texts.hpp"
#include "plan_at_start.hpp"
#include "recovery_store.hpp"

#include <chrono>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dosiris {

// What a host knows of the window that asks.
struct RecoveryWindow {
  std::string key;  // names the window's copy: a short word of letters and digits
  // Set when the window's web process was lost: the reloaded page takes its own copy back once.
  bool restore_after_loss = false;
};

struct HostRequest {
  std::string_view method;  // "GET" or "POST"
  std::string_view path;    // the request's path, without query
  std::span<const unsigned char> body;
};

// The answer to a recovery path, or nullopt for every other path. `store` is null when the
// environment names no folder for the copies: writes then fail with a reason.
std::optional<PlanResponse> answer_recovery_request(RecoveryStore* store, RecoveryWindow& window,
                                                    const HostRequest& request);

// A window's web process was lost at `now`; `losses` keeps the recent ones. True when this is the
// third loss within a minute: the page is not reloaded again, the window says why instead.
bool loss_repeats(std::deque<std::chrono::steady_clock::time_point>& losses, std::chrono::steady_clock::time_point now);

// What the window says in place of the page after repeated losses, naming where the plan is kept.
std::string repeated_loss_text(HostLanguage language, std::string_view copy_path);
// The same when the whole web view is gone (WebView2's browser process): only a new start shows it.
std::string lost_view_text(HostLanguage language, std::string_view copy_path);

}  // namespace dosiris

/*
 * Routes the recovery paths to the store and turns its results into HTTP-like responses; it also
 * words the messages for a lost view and counts the losses. answer_recovery_request handles the
 * window's own copy itself and passes the copies left by other windows to answer_left, which
 * checks names before the store sees them. The only state changed here is the caller's: the
 * window's restore flag and the deque of losses.
 */
#include "recovery_requests.hpp"

#include <utility>
#include <vector>

namespace dosiris {

namespace {

PlanResponse text_response(int status, std::string_view text) {
  return PlanResponse{.status = status, .content_type = "text/plain; charset=utf-8",
                      .body = std::vector<unsigned char>(text.begin(), text.end())};
}

// Takes the store's optional as it is, so a copy that is gone, unreadable or refused by the store
// gives the same 404.
PlanResponse bytes_response(std::optional<std::vector<unsigned char>> bytes) {
  if (!bytes) return text_response(404, "no copy");
  return PlanResponse{.status = 200, .content_type = "application/json", .body = std::move(*bytes)};
}

PlanResponse done(bool ok) { return ok ? text_response(200, "") : text_response(404, "no copy"); }

PlanResponse list_response(const std::vector<std::string>& names) {
  // The names are the store's own (letters, digits, dashes and dots): nothing to escape.
  std::string json = "[";
  for (const auto& name : names) {
    // More than the opening bracket means a name is already in the list.
    if (json.size() > 1) json += ",";
    json += "\"" + name + "\"";
  }
  json += "]";
  return PlanResponse{.status = 200, .content_type = "application/json",
                      .body = std::vector<unsigned char>(json.begin(), json.end())};
}

PlanResponse answer_left(RecoveryStore* store, const HostRequest& request, std::string_view rest) {
  if (rest.empty()) {
    if (request.method != "GET") return text_response(405, "");
    // Without a store the list is empty rather than an error, so the page needs no special case.
    return list_response(store != nullptr ? store->left_copies() : std::vector<std::string>{});
  }
  if (!rest.starts_with('/') || store == nullptr) return text_response(404, "no copy");
  rest.remove_prefix(1);
  // The bare path with a trailing slash leaves an empty name here, which is_copy_name refuses:
  // 404, not the list.
  if (request.method == "GET") return bytes_response(is_copy_name(rest) ? store->read_left(rest) : std::nullopt);
  if (request.method != "POST") return text_response(405, "");
  // The action is cut from the end and what precedes it is the name:
  // "7-ab-w1.dosiris-recovery/discard" discards "7-ab-w1.dosiris-recovery". A POST that ends in
  // neither action falls through to the 404 below.
  for (const auto& [action, discard] : {std::pair{recovery_discard_action, true}, std::pair{recovery_set_aside_action, false}}) {
    if (!rest.ends_with(action)) continue;
    const std::string_view name = rest.substr(0, rest.size() - action.size());
    if (!is_copy_name(name)) return text_response(404, "no copy");
    return done(discard ? store->discard_left(name) : store->set_aside_left(name));
  }
  return text_response(404, "no copy");
}

}  // namespace

std::optional<PlanResponse> answer_recovery_request(RecoveryStore* store, RecoveryWindow& window,
                                                    const HostRequest& request) {
  const std::string_view path = request.path;
  if (path == recovery_own_path) {
    if (request.method == "GET") {
      // Every start asks; "nothing to give back" is an answer, not a missing resource, so the
      // page's console stays clean.
      if (!window.restore_after_loss || store == nullptr) return text_response(204, "");
      // Cleared before the read, so the one chance is used up even if no copy is found; later
      // requests get 204 until the flag is set again.
      window.restore_after_loss = false;
      auto bytes = store->read_own(window.key);
      if (!bytes) return text_response(204, "");
      return bytes_response(std::move(bytes));
    }
    if (request.method != "POST") return text_response(405, "");
    if (store == nullptr) return text_response(507, "no folder is named for recovery copies");
    // write returns a reason on failure and nullopt on success; the reason becomes the body of the
    // 507.
    if (auto failure = store->write(window.key, request.body)) return text_response(507, *failure);
    return text_response(200, "");
  }
  if (path == recovery_own_remove_path) {
    if (request.method != "POST") return text_response(405, "");
    // The result is not reported: removing a copy that does not exist answers 200 as well.
    if (store != nullptr) store->remove(window.key);
    return text_response(200, "");
  }
  if (path == recovery_left_path) return answer_left(store, request, {});
  // Indexing past the prefix stays in range because the exact path was answered just above, so at
  // least one more character follows. A path such as "/recovery/leftover" is not a recovery path.
  if (path.starts_with(recovery_left_path) && path[recovery_left_path.size()] == '/')
    return answer_left(store, request, path.substr(recovery_left_path.size()));
  return std::nullopt;
}

bool loss_repeats(std::deque<std::chrono::steady_clock::time_point>& losses, std::chrono::steady_clock::time_point now) {
  constexpr auto window = std::chrono::minutes(1);
  constexpr std::size_t repeated = 3;
  while (!losses.empty() && now - losses.front() >= window) losses.pop_front();
  // Counted after the old ones are dropped, so the present loss is included. Losses at 0, 20 and
  // 59 seconds give true; at 0, 20 and 60 the first is dropped, two remain and the answer is
  // false.
  losses.push_back(now);
  return losses.size() >= repeated;
}

std::string repeated_loss_text(HostLanguage language, std::string_view copy_path) {
  const std::string path(copy_path);
  switch (language) {
    case HostLanguage::french:
      return "L'affichage de Dosiris s'est arrêté trois fois en une minute ; il n'est pas relancé. "
             "Le plan est conservé dans " + path + " ; fermez Dosiris et relancez-le pour le restaurer.";
    case HostLanguage::chinese:
      return "Dosiris 的显示在一分钟内停止了三次，不再重新启动。方案保存在 " + path + "；请关闭 Dosiris 并重新启动以恢复它。";
    case HostLanguage::english:
      // English is the text after the switch, which also serves a value outside the enumerators.
      break;
  }
  return "The display of Dosiris stopped three times within a minute; it is not started again. The plan is "
         "kept in " + path + "; close Dosiris and start it again to restore it.";
}

std::string lost_view_text(HostLanguage language, std::string_view copy_path) {
  const std::string path(copy_path);
  switch (language) {
    case HostLanguage::french:
      return "L'affichage de Dosiris s'est arrêté. Le plan est conservé dans " + path +
             " ; fermez Dosiris et relancez-le pour le restaurer.";
    case HostLanguage::chinese:
      return "Dosiris 的显示已停止。方案保存在 " + path + "；请关闭 Dosiris 并重新启动以恢复它。";
    case HostLanguage::english:
      break;
  }
  return "The display of Dosiris stopped. The plan is kept in " + path + "; close Dosiris and start it again to restore it.";
}

}  // namespace dosiris

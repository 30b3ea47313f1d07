// What the page may not do to the window: navigate away from the app (a dropped file included),
// open other windows, or see Ctrl + wheel; and how a dropped file reaches it.
#include "gtk/host.hpp"

#include "page_contract.hpp"
#include "plan_at_start.hpp"
#include "private_origin.hpp"

#include <string>
#include <string_view>

namespace dosiris::gtk {

namespace {

// Only the app itself may be shown: a dropped file, a link or a script must never replace it
// (the entries would be lost). data: stays allowed because the report's fallback downloads one;
// WebKit itself refuses to show a data: document in the top frame.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto* host = static_cast<const Host*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      const std::string_view target = uri != nullptr ? uri : "";
      const bool blank_allowed = host->extension != nullptr && host->extension->allows_blank_page();
      const bool allowed = is_under_origin(host->context.private_origin, target) ||
                           target.starts_with("data:") || (blank_allowed && target == "about:blank");
      if (allowed) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// WebKitGTK does not zoom on Ctrl + wheel, but the page would still see those events.
gboolean on_scroll_capture(GtkEventControllerScroll* controller, double, double, gpointer) {
  const auto state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
  return (state & GDK_CONTROL_MASK) != 0 ? TRUE : FALSE;
}

// WebKitGTK hands a page neither the bytes nor the name of a dropped file, so the window takes
// the drop itself: with file drops on, the first file becomes the plan the page is told to fetch
// (as at start, through the private origin); with them off, it is dropped on the floor. Either
// way WebKit never sees it and never navigates to it (which would replace the app and lose the
// entries).
gboolean on_file_drop(GtkDropTarget* target, const GValue* value, double, double, gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (!host->context.window.file_drop || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return TRUE;
  GSList* files = gdk_file_list_get_files(static_cast<GdkFileList*>(g_value_get_boxed(value)));
  GFile* first = files != nullptr ? G_FILE(files->data) : nullptr;
  const GCharPtr path(first != nullptr ? g_file_get_path(first) : nullptr);
  g_slist_free(files);  // the list only; the files belong to the value
  host->pending_plan = path ? read_plan_file(path.get()) : PlanAtStart{};
  auto* view = WEBKIT_WEB_VIEW(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(target)));
  webkit_web_view_evaluate_javascript(view, dispatch_script(PageEvent::plan_dropped).c_str(), -1,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

}  // namespace

void apply_navigation_policy(Host& host, WebKitWebView* view) {
  host.connect(view, "decide-policy", on_decide_policy);
  const auto& config = host.context.window;
  if (!config.zoom_keys) {
    GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    gtk_event_controller_set_propagation_phase(scroll, GTK_PHASE_CAPTURE);
    g_signal_connect(scroll, "scroll", G_CALLBACK(on_scroll_capture), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(view), scroll);  // takes the controller
  }
  GtkDropTarget* drop = gtk_drop_target_new(
      GDK_TYPE_FILE_LIST, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drop), GTK_PHASE_CAPTURE);
  host.connect(drop, "drop", on_file_drop);
  gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(drop));  // takes the target
}

}  // namespace dosiris::gtk

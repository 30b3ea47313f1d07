// What the page may not do to the window: navigate away from the app (a dropped file included),
// open other windows, receive dropped files when the configuration says so, or see Ctrl + wheel.
#include "gtk/host.hpp"

#include <string_view>

namespace dosiris::gtk {

namespace {

bool is_app_uri(std::string_view origin, std::string_view uri) {
  return uri.starts_with(origin) &&
         (uri.size() == origin.size() || uri[origin.size()] == '/' || uri[origin.size()] == '?' ||
          uri[origin.size()] == '#');
}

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
      const bool allowed = is_app_uri(host->context.private_origin, target) ||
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

// With file drops off, dropped files are taken here and dropped on the floor: the page never sees
// them. With them on, the page receives the drop; should it not take it, WebKit's attempt to show
// the file is a navigation that on_decide_policy refuses, so the entries are never lost.
gboolean on_file_drop(GtkDropTarget*, const GValue*, double, double, gpointer) { return TRUE; }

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
  if (!config.file_drop) {
    GtkDropTarget* drop = gtk_drop_target_new(
        GDK_TYPE_FILE_LIST, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drop), GTK_PHASE_CAPTURE);
    g_signal_connect(drop, "drop", G_CALLBACK(on_file_drop), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(drop));  // takes the target
  }
}

}  // namespace dosiris::gtk

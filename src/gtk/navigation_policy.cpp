// What the page may not do to the window: navigate away from the app (a dropped file included),
// open other windows, or see Ctrl + wheel; and how a dropped file reaches it.
#include "gtk/host.hpp"

#include "page_contract.hpp"
#include "plan_at_start.hpp"
#include "private_origin.hpp"

#include <memory>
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

// WebKitGTK does not zoom on Ctrl + wheel, but the page would still see those events. Stopping
// the emission here keeps them from the web view's own handler.
gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) != 0 ? TRUE : FALSE;
}

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offers_files(GdkDragContext* context) {
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list()) return true;
  }
  return false;
}

// WebKitGTK hands a page neither the bytes nor the name of a dropped file, so the view's handlers
// take a file drag before WebKit's own ones do: with file drops on, the first file becomes the
// plan the page is told to fetch (as at start, through the private origin); with them off, it is
// dropped on the floor. Either way WebKit never sees it and never navigates to it (which would
// replace the app and lose the entries). Any other drag (text) stays WebKit's.
gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, int, int, guint time, gpointer) {
  if (!offers_files(context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_drag_leave(GtkWidget* view, GdkDragContext* context, guint, gpointer) {
  if (offers_files(context)) g_signal_stop_emission_by_name(view, "drag-leave");
}

gboolean on_drag_drop(GtkWidget* view, GdkDragContext* context, int, int, guint time, gpointer data) {
  if (!offers_files(context)) return FALSE;
  if (static_cast<const Host*>(data)->context.window.file_drop) {
    gtk_drag_get_data(view, context, uri_list(), time);  // answered in on_drag_data_received
  } else {
    gtk_drag_finish(context, FALSE, FALSE, time);
  }
  return TRUE;
}

void on_drag_data_received(GtkWidget* view, GdkDragContext* context, int, int, GtkSelectionData* selection, guint,
                           guint time, gpointer data) {
  if (gtk_selection_data_get_target(selection) != uri_list()) return;
  g_signal_stop_emission_by_name(view, "drag-data-received");
  auto* host = static_cast<Host*>(data);
  const std::unique_ptr<char*, FreeWith<g_strfreev>> uris(gtk_selection_data_get_uris(selection));
  const char* first = uris && uris.get()[0] != nullptr ? uris.get()[0] : nullptr;
  // A link that is no local file has no path: the page is told, and says it could not read it.
  const GCharPtr path(first != nullptr ? g_filename_from_uri(first, nullptr, nullptr) : nullptr);
  host->pending_plan = path ? read_plan_file(path.get()) : PlanAtStart{};
  gtk_drag_finish(context, TRUE, FALSE, time);
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), dispatch_script(PageEvent::plan_dropped).c_str(), -1,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void apply_navigation_policy(Host& host, WebKitWebView* view) {
  host.connect(view, "decide-policy", on_decide_policy);
  if (!host.context.window.zoom_keys) g_signal_connect(view, "scroll-event", G_CALLBACK(on_scroll), nullptr);
  // Connected before WebKit's class handlers run (they run last), so a file drag never reaches them.
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), nullptr);
  host.connect(view, "drag-drop", on_drag_drop);
  host.connect(view, "drag-data-received", on_drag_data_received);
}

}  // namespace dosiris::gtk

// The window "main" and its web view, and the question before closing a plan not saved; the
// loop ends when the last window is gone.
#include "gtk/host.hpp"

#include "host_texts.hpp"
#include "page_contract.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace dosiris::gtk {

namespace {

void on_window_destroy(GtkWidget* window, gpointer data) {
  auto* host = static_cast<Host*>(data);
  std::erase(host->windows, GTK_WINDOW(window));
  if (host->windows.empty() && g_main_loop_is_running(host->loop.get())) g_main_loop_quit(host->loop.get());
}

// The page closes its window itself only once its plan is written: its recovery copy goes.
void on_view_close(WebKitWebView* view, gpointer) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (!GTK_IS_WINDOW(window)) return;
  forget_recovery_copy(GTK_WINDOW(window));
  gtk_widget_destroy(window);
}

// The page's language tag, as its last answer to the close check gave it.
constexpr const char* page_language_key = "dosiris-page-language";
// The close question was answered Save: the page's plan download decides whether the window goes.
constexpr const char* saving_to_close_key = "dosiris-saving-to-close";

// The host has no catalogue: the question speaks the page's language once the page has told it,
// and until then the system's, the way the page chooses its own at first start.
CloseQuestionTexts close_question(GtkWindow* window) {
  const auto* tag = static_cast<const char*>(g_object_get_data(G_OBJECT(window), page_language_key));
  return close_question_texts(host_language(tag != nullptr ? tag : g_get_language_names()[0]));
}

// Owns the question and the page's dialog reference taken when the question opened.
void on_close_answer(GtkDialog* ask, int response, gpointer data) {
  const auto dialog = adopt(static_cast<WebKitScriptDialog*>(data));
  webkit_script_dialog_confirm_set_confirmed(dialog.get(), response == GTK_RESPONSE_ACCEPT ? TRUE : FALSE);
  webkit_script_dialog_close(dialog.get());
  gtk_widget_destroy(GTK_WIDGET(ask));
}

// `offer_save`: a page that can still answer can save its plan first.
GtkWidget* ask_before_closing(GtkWindow* parent, bool offer_save) {
  const CloseQuestionTexts texts = close_question(parent);
  const std::string question(texts.question);
  const std::string detail(texts.detail);
  GtkWidget* ask = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(ask), "%s", detail.c_str());
  // GTK marks an access key with "_", as the texts do.
  gtk_dialog_add_button(GTK_DIALOG(ask), std::string(texts.go_back).c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(ask), std::string(texts.close).c_str(), GTK_RESPONSE_ACCEPT);
  if (offer_save) gtk_dialog_add_button(GTK_DIALOG(ask), std::string(texts.save).c_str(), GTK_RESPONSE_APPLY);
  // Enter, Escape and closing the question all keep the plan.
  gtk_dialog_set_default_response(GTK_DIALOG(ask), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(ask), "Dosiris");
  return ask;
}

// The page's before-unload confirmation, asked natively. Every other dialog keeps WebKit's own
// handling.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  GtkWidget* ask = ask_before_closing(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))), false);
  g_signal_connect(ask, "response", G_CALLBACK(on_close_answer), Ref<WebKitScriptDialog>::retain(dialog).release());
  gtk_window_present(GTK_WINDOW(ask));
  return TRUE;
}

// The page saves as its Save button does; the window closes once the file is written
// (plan_download_ended, or the page's own close where it writes the file itself).
void save_then_close(GtkWindow* window) {
  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  if (view == nullptr) return;
  g_object_set_data(G_OBJECT(window), saving_to_close_key, GINT_TO_POINTER(1));
  webkit_web_view_evaluate_javascript(view, save_plan_script().c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_unanswered_close_answer(GtkDialog* ask, int response, gpointer data) {
  auto* window = static_cast<GtkWindow*>(data);
  gtk_widget_destroy(GTK_WIDGET(ask));
  if (response == GTK_RESPONSE_APPLY) {
    save_then_close(window);
    return;
  }
  if (response != GTK_RESPONSE_ACCEPT) return;
  forget_recovery_copy(window);
  gtk_widget_destroy(GTK_WIDGET(window));
}

void ask_then_close(GtkWindow* window, bool offer_save) {
  GtkWidget* ask = ask_before_closing(window, offer_save);
  // The question is destroyed with its parent, so the window outlives it.
  g_signal_connect(ask, "response", G_CALLBACK(on_unanswered_close_answer), window);
  gtk_window_present(GTK_WINDOW(ask));
}

constexpr const char* close_check_pending = "dosiris-close-check-pending";

// Owns the reference on the window taken when the page was asked.
void on_unsaved_plan_answer(GObject* view, GAsyncResult* result, gpointer data) {
  const auto window = adopt(static_cast<GtkWindow*>(data));
  g_object_set_data(G_OBJECT(window.get()), close_check_pending, nullptr);
  GError* raw = nullptr;
  const auto unsaved = adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  const GErrorPtr error(raw);
  // Gone meanwhile (the process was told to end).
  if (!gtk_widget_get_realized(GTK_WIDGET(window.get()))) return;
  const GCharPtr json(unsaved ? jsc_value_to_json(unsaved.get(), 0) : nullptr);
  const auto answer = json ? std::optional<std::string_view>(json.get()) : std::nullopt;
  if (const auto tag = page_language_in(answer)) {
    g_object_set_data_full(G_OBJECT(window.get()), page_language_key, g_strdup(tag->c_str()), g_free);
  }
  if (close_needs_question(answer)) {
    ask_then_close(window.get(), true);
    return;
  }
  forget_recovery_copy(window.get());
  gtk_widget_destroy(GTK_WIDGET(window.get()));
}

// The page says itself whether its plan is unsaved. WebKit's own route, try_close() and the
// page's before-unload check, closes a page that has not answered within 50 ms whatever it would
// have said: a page busy drawing on a slow machine would lose its plan unasked.
// A page that does not answer at all (hung) is not waited for: the question is asked without it,
// so the window can always be closed and a plan is never dropped unasked.
gboolean on_delete_event(GtkWidget* widget, GdkEvent*, gpointer) {
  auto* window = GTK_WINDOW(widget);
  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  if (view == nullptr) return FALSE;
  if (!webkit_web_view_get_is_web_process_responsive(view)) {
    ask_then_close(window, false);
    return TRUE;
  }
  // A second close while the page is still answering the first waits for that answer.
  if (g_object_get_data(G_OBJECT(window), close_check_pending) != nullptr) return TRUE;
  g_object_set_data(G_OBJECT(window), close_check_pending, GINT_TO_POINTER(1));
  webkit_web_view_evaluate_javascript(view, unsaved_plan_query().c_str(), -1, nullptr, nullptr, nullptr, on_unsaved_plan_answer,
                                      Ref<GtkWindow>::retain(window).release());
  return TRUE;
}

}  // namespace

WebKitWebView* Host::open_window(WindowKind kind) {
  const auto& config = context.window;
  const auto content = adopt(webkit_user_content_manager_new());
  // A WebDriver window keeps nothing: its storage is its own and goes with it.
  const gboolean automation = kind == WindowKind::automation ? TRUE : FALSE;
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(), "is-ephemeral",
                                            automation, "settings", settings.get(), "user-content-manager",
                                            content.get(), "is-controlled-by-automation", automation, nullptr));

  apply_navigation_policy(*this, view);
  watch_printing(*this, view);
  watch_recovery(*this, view, kind);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);
  // A WebDriver session answers the page's dialogs itself.
  if (kind == WindowKind::app) g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);

  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_widget_set_name(GTK_WIDGET(window), std::string(config.label).c_str());
  gtk_window_set_title(window, std::string(config.title).c_str());
  gtk_window_set_default_size(window, config.content_width, config.content_height);
  gtk_window_set_icon_name(window, std::string(context.icon.icon_name).c_str());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_object_set_data(G_OBJECT(window), host_key, this);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), nullptr);
  connect(window, "destroy", on_window_destroy);
  windows.push_back(window);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);

  if (extension != nullptr) extension->view_created(view, kind);
  webkit_web_view_load_uri(view, start_uri().c_str());
  return view;
}

void plan_download_ended(GtkWindow* window, bool written) {
  if (window == nullptr || g_object_get_data(G_OBJECT(window), saving_to_close_key) == nullptr) return;
  g_object_set_data(G_OBJECT(window), saving_to_close_key, nullptr);
  if (!written) return;
  forget_recovery_copy(window);
  gtk_widget_destroy(GTK_WIDGET(window));
}

void close_all_windows(Host& host) {
  const auto windows = host.windows;
  for (GtkWindow* window : windows) gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace dosiris::gtk

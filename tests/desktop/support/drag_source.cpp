// Test helper: a small window titled "drag-source" whose label can be dragged, offering the one
// file named as the first argument, as a file manager offers a file. Runs until killed.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

GdkContentProvider* on_prepare(GtkDragSource*, double, double, gpointer path) {
  GFile* file = g_file_new_for_path(static_cast<const char*>(path));
  GdkFileList* list = gdk_file_list_new_from_array(&file, 1);
  GdkContentProvider* provider = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
  g_boxed_free(GDK_TYPE_FILE_LIST, list);  // the provider keeps its own copy
  g_object_unref(file);
  return provider;
}

// Each step of the drag on its own line, so that the test moves on when the drag has begun and
// releases only once the window under the pointer has accepted it (releasing earlier cancels
// the drop).
void say(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void on_selected_action(GdkDrag* drag, GParamSpec*, gpointer) {
  if (gdk_drag_get_selected_action(drag) != 0) say("drag-accepted");
}

void on_drag_begin(GtkDragSource*, GdkDrag* drag, gpointer) {
  g_signal_connect(drag, "notify::selected-action", G_CALLBACK(on_selected_action), nullptr);
  say("drag-begin");
}

void on_drag_end(GtkDragSource*, GdkDrag*, gboolean, gpointer) {
  say("drag-end");
}

gboolean on_drag_cancel(GtkDragSource*, GdkDrag*, GdkDragCancelReason reason, gpointer) {
  std::fprintf(stdout, "drag-cancel %d\n", static_cast<int>(reason));
  std::fflush(stdout);
  return FALSE;
}

void on_activate(GtkApplication* app, gpointer path) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* label = gtk_label_new("drag me");
  GtkDragSource* source = gtk_drag_source_new();
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  g_signal_connect(source, "prepare", G_CALLBACK(on_prepare), path);
  g_signal_connect(source, "drag-begin", G_CALLBACK(on_drag_begin), nullptr);
  g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), nullptr);
  g_signal_connect(source, "drag-cancel", G_CALLBACK(on_drag_cancel), nullptr);
  gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
  gtk_window_set_child(GTK_WINDOW(window), label);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  GtkApplication* app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), argv[1]);
  char* own_arguments[] = {argv[0], nullptr};
  const int status = g_application_run(G_APPLICATION(app), 1, own_arguments);
  g_object_unref(app);
  return status;
}

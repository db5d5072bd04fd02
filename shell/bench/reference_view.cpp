// zenmora-reference-view PAGE: the weight benchmark's yardstick for the windows: a bare GTK window
// (940 × 780, role "main") holding one WebKitGTK 4.1 view that shows a static page, the page file
// named on the command line; shown at once. Nothing else: no bridge, no status item.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv) || argc != 2) {
        std::fprintf(stderr, "usage: zenmora-reference-view PAGE (with a display)\n");
        return 2;
    }
    GFile* page = g_file_new_for_commandline_arg(argv[1]);
    char* uri = g_file_get_uri(page);
    g_object_unref(page);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Zenmora");
    gtk_window_set_role(GTK_WINDOW(window), "main");
    gtk_window_set_default_size(GTK_WINDOW(window), 940, 780);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

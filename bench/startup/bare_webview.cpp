// One window with one web view and nothing else, loading the URL given on the command line until it is
// closed. Its web view keeps WebKit's defaults, or takes the application's settings (--app-tuning), and
// any one setting can be set on top:
//   bench_bare_webview [--app-tuning] [--cache-model=viewer|browser] [--acceleration=never|always]
//                      [--page-cache=0|1] [--memory-limit=MIB] URL
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

#include "platform/linux/web_tuning.hpp"

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    corvane::platform::WebTuning tuning;
    const char* url = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            const std::string prefix = std::string(name) + "=";
            return arg.starts_with(prefix) ? argv[i] + prefix.size() : nullptr;
        };
        if (arg == "--app-tuning")
            tuning = corvane::platform::app_web_tuning();
        else if (const char* v = value("--cache-model"))
            tuning.cache_model = std::string(v) == "viewer" ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER
                                                            : WEBKIT_CACHE_MODEL_WEB_BROWSER;
        else if (const char* v = value("--acceleration"))
            tuning.acceleration = std::string(v) == "never" ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                            : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
        else if (const char* v = value("--page-cache"))
            tuning.page_cache = std::string(v) == "1";
        else if (const char* v = value("--memory-limit"))
            tuning.memory_limit_mib = static_cast<unsigned>(std::atoi(v));
        else
            url = argv[i];
    }
    if (!url) {
        g_printerr("usage: %s [--app-tuning] [--SETTING=VALUE] URL\n", argv[0]);
        return 2;
    }
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(nullptr);
    WebKitWebContext* context = corvane::platform::new_tuned_web_context(manager, tuning);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1400, 1024);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    corvane::platform::tune_web_view(view, tuning);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(view, url);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

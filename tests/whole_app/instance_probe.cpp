// A first instance for the single-instance tests: the program's own second-start handling on the
// framework's single-instance and deep-link plugins, reporting on its standard output that it is
// the first ("first", then "args" and its arguments as JSON), what the page would see
// ("event <payload>"), when the main window takes the focus ("focus"), when it begins to exit
// ("ending") and when the loop has ended ("exit"). With "--restart" it asks for one restart once it
// runs; SIGUSR1 makes it exit, and with "--slow-exit" its exit then takes 3 s, as stopping a core may.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "framework/plugins/deep_link/deep_link.hpp"
#include "framework/plugins/single_instance/single_instance.hpp"
#include "src/app/packaged_config.hpp"
#include "src/app/second_instance.hpp"

namespace {

GtkWidget* decoy = nullptr;
std::optional<corvane::fw::AppHandle> running;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Gives the focus back to another window, so the next focus request shows up again.
gboolean refocus_decoy(gpointer) {
    gtk_window_present(GTK_WINDOW(decoy));
    return G_SOURCE_REMOVE;
}

gboolean on_focus(GtkWidget*, GdkEvent*, gpointer) {
    say("focus");
    g_timeout_add(100, refocus_decoy, nullptr);
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace corvane;
    auto context = parse_packaged_config(packaged_config_text());
    if (!context) return 2;
    // The probe carries only the deep-link plugin of the page-facing ones.
    context->capability.permissions = {"core:default", "deep-link:default"};
    std::vector<std::string> args(argv, argv + argc);
    const bool restart = std::erase(args, "--restart") > 0;
    const bool slow_exit = std::erase(args, "--slow-exit") > 0;
    fw::Builder builder;
    builder.options({.args = args});
    builder.plugin(fw::plugins::single_instance(on_second_instance)).plugin(fw::plugins::deep_link());
    builder.setup([restart](const fw::AppHandle& app) -> std::expected<void, std::string> {
        app.listen("deep-link://new-url", [](const Json& payload) { say("event " + payload.dump()); });
        auto window = app.create_window(
            {.label = "main", .title = "probe", .width = 300, .height = 200, .html = "<p>probe</p>"});
        if (!window) return std::unexpected(window.error());
        decoy = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_move(GTK_WINDOW(decoy), 400, 0);
        gtk_widget_show_all(decoy);
        g_timeout_add(300, refocus_decoy, nullptr);
        g_signal_connect(GTK_WIDGET((*window)->native_window()), "focus-in-event", G_CALLBACK(on_focus),
                         nullptr);
        say("first");
        say("args " + Json(app.args()).dump());
        running = app;
        g_unix_signal_add(
            SIGUSR1,
            [](gpointer) -> gboolean {
                running->exit(0);
                return G_SOURCE_REMOVE;
            },
            nullptr);
        if (restart) app.request_restart();
        return {};
    });
    auto app = builder.build(std::move(*context));
    if (!app) return 3;
    return app->run([slow_exit](const fw::AppHandle&, const fw::RunEvent& event) {
        if (event.kind == fw::RunEventKind::ExitRequested) say("ending");
        if (event.kind != fw::RunEventKind::Exit) return;
        if (slow_exit) std::this_thread::sleep_for(std::chrono::seconds(3));
        say("exit");
    });
}

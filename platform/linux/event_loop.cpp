/*
 * Wraps the GTK main loop and the ways to reach it from signals and other threads. Callbacks
 * travel as heap copies owned by GLib sources, whose destroy functions free them. init_event_loop
 * records the thread that on_main_thread compares with, and run_event_loop removes the signal
 * sources once the loop ends.
 */
#include "platform/event_loop.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace corvane::platform {

namespace {
std::atomic<std::thread::id> g_main_thread;
std::vector<guint> end_request_sources;  // main thread only
}  // namespace

bool init_event_loop(std::string& error) {
    if (gtk_init_check(nullptr, nullptr)) {
        g_main_thread = std::this_thread::get_id();
        return true;
    }
    error = "cannot open the display";
    return false;
}

bool on_main_thread() {
    return g_main_thread.load() == std::this_thread::get_id();
}

void run_event_loop() {
    gtk_main();
    // Removing the last source of a signal gives it back its default action.
    for (guint source : end_request_sources) g_source_remove(source);
    end_request_sources.clear();
}

void on_end_request(std::function<void()> fn) {
    // The three sources share one function; each owns a heap-held shared_ptr, and the function
    // goes with the last of them.
    auto shared = std::make_shared<std::function<void()>>(std::move(fn));
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        end_request_sources.push_back(g_unix_signal_add_full(
            G_PRIORITY_HIGH, signal,
            [](gpointer data) -> gboolean {
                (**static_cast<std::shared_ptr<std::function<void()>>*>(data))();
                // Keeps the source, so a repeated signal calls fn again.
                return G_SOURCE_CONTINUE;
            },
            new std::shared_ptr<std::function<void()>>(shared),
            [](gpointer data) { delete static_cast<std::shared_ptr<std::function<void()>>*>(data); }));
    }
}

void quit_event_loop() {
    // gtk_main_quit needs a running loop; without one this does nothing and does not stop a later
    // run.
    if (gtk_main_level() > 0) gtk_main_quit();
}

void post_to_main(std::function<void()> fn) {
    auto* task = new std::function<void()>(std::move(fn));
    GSource* source = g_idle_source_new();
    // Idle sources start at a lower priority, where busy event handling could hold the task back.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, nullptr);
    // The main context holds its own reference after the attach, so this one is given up.
    g_source_unref(source);
}

}  // namespace corvane::platform

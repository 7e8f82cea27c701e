#pragma once

#include <functional>
#include <string>

namespace corvane::platform {

// Connects to the display; answers the toolkit's reason when it cannot.
bool init_event_loop(std::string& error);
// Whether the caller runs on the thread that initialised the event loop (false before that).
bool on_main_thread();
// Runs the main loop on the calling thread until quit_event_loop().
void run_event_loop();
// Runs fn on the main loop when the system asks the program to end (on Linux SIGTERM, SIGINT
// and SIGHUP: a logout, a service manager, Ctrl+C). Only while the loop runs: once it has
// ended, such a request ends the program at once.
void on_end_request(std::function<void()> fn);
void quit_event_loop();
// Queues fn to run on the main loop's thread; safe from any thread, never runs fn inline.
void post_to_main(std::function<void()> fn);

}  // namespace corvane::platform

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
void quit_event_loop();
// Queues fn to run on the main loop's thread; safe from any thread, never runs fn inline.
void post_to_main(std::function<void()> fn);

}  // namespace corvane::platform

/*
 * Prepares the application once its event loop is ready. setup_app registers the URL scheme, opens
 * the main window on a local URL or on a built-in error page, then emits the channel and starts
 * the update check. Only a window that cannot be created makes it fail; nothing after that step
 * runs then.
 */
#include "src/app/setup.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "framework/plugins/deep_link/deep_link.hpp"
#include "src/app/localhost_plugin.hpp"

namespace corvane {
namespace {

// Works byte by byte; UTF-8 sequences pass through unchanged, since their bytes never equal the
// four ASCII characters replaced here.
std::string html_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::uint64_t millis_since_epoch(std::chrono::system_clock::time_point time) {
    const auto since = time.time_since_epoch();
    // Without this, a time 5 ms before the epoch would wrap to a number near 2^64 in the unsigned
    // cast.
    if (since.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::string main_window_url(std::uint16_t port, std::uint64_t millis) {
    return fmt::format("http://localhost:{}/?_cb={}", port, millis);
}

std::string server_error_page(const std::string& error) {
    return fmt::format(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Corvane IX</title></head>"
        "<body style=\"font-family:sans-serif;margin:3em\"><h1>Corvane IX could not start its local "
        "server</h1>"
        "<p>{}</p><p>Close the program that uses the port and start Corvane IX again.</p></body></html>",
        html_escape(error));
}

std::expected<void, std::string> setup_app(const fw::AppHandle& app, SetupParams params,
                                           const SetupSteps& steps) {
    if (auto* deep_link = app.plugin<fw::plugins::DeepLink>()) {
        // A failed registration is only printed: the window still opens.
        if (auto registered = deep_link->register_schemes(app); !registered) {
            std::fprintf(stderr, "Failed to register deep link scheme: %s\n", registered.error().c_str());
            std::fflush(stderr);
        }
    }

    fw::WindowOptions window{.label = kMainWindow, .title = "Corvane IX", .width = 1400.0, .height = 1024.0};
    window.url = main_window_url(params.port, millis_since_epoch(steps.now()));
    if (auto* server = app.plugin<Localhost>(); server && server->bind_error())
        window.html = server_error_page(*server->bind_error());
    if (auto created = app.create_window(window); !created) return std::unexpected(created.error());

    app.emit("update-channel", params.channel);
    // Calling an empty std::function would throw, so a caller may leave this step out.
    if (steps.start_update_check) steps.start_update_check(app);
    return {};
}

}  // namespace corvane

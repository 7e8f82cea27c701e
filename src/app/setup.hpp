#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "framework/core/app.hpp"

namespace corvane {

// The label of the one window; the packaged capability covers it.
inline constexpr const char* kMainWindow = "main";

struct SetupParams {
    std::string channel;
    std::uint16_t port = 5173;
};

using Clock = std::function<std::chrono::system_clock::time_point()>;

// Milliseconds since 1970-01-01 00:00 UTC; 0 for a time before that.
std::uint64_t millis_since_epoch(std::chrono::system_clock::time_point time);
std::string main_window_url(std::uint16_t port, std::uint64_t millis);

// The page shown instead of the UI when the asset server could not bind: it carries no bridge,
// so nothing else that answers on the port is loaded with the commands reachable.
std::string server_error_page(const std::string& error);

struct SetupSteps {
    Clock now = std::chrono::system_clock::now;
    std::function<void(const fw::AppHandle&)> start_update_check;
};

// Runs once when the event loop is ready: registers the URL scheme, opens the window "main",
// tells the page the channel and starts the background update check.
std::expected<void, std::string> setup_app(const fw::AppHandle& app, SetupParams params,
                                           const SetupSteps& steps);

}  // namespace corvane

#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "framework/core/app.hpp"

namespace corvane {

// The bodies that live in other modules; the table itself decides names, arguments, threads and
// the encoding of answers.
struct CommandBodies {
    std::function<std::expected<void, std::string>(const fw::AppHandle&, std::uint16_t port)> spawn_core;
    std::function<Json(const fw::AppHandle&)> core_exit_status;
    std::function<Json(const fw::AppHandle&)> get_update_status;
    std::function<std::expected<std::optional<std::string>, std::string>(const fw::AppHandle&)>
        check_for_update;
    // Returns only when the install failed; after a successful one the program restarts unanswered.
    std::function<std::expected<void, std::string>(const fw::AppHandle&)> install_update;
};

// The bodies of this program: the core process, the updater.
CommandBodies app_command_bodies();

// The dispatcher of the nine commands; answers false for any other name.
fw::InvokeHandler make_invoke_handler(CommandBodies bodies);

}  // namespace corvane

/*
 * Refuses the page's open command with a fixed reason and returns true, since a rejection is also
 * an answer; any other command, spawn and execute included, gets false and no answer here.
 */
#include "framework/plugins/shell/shell.hpp"

namespace corvane::fw::plugins {

PermissionSets Shell::permission_sets() const {
    return {{"default", {"open"}},
            {"allow-open", {"open"}},
            {"allow-spawn", {"spawn"}},
            {"allow-execute", {"execute"}}};
}

bool Shell::on_command(const AppHandle&, std::string_view command, const Invocation& invocation) {
    if (command != "open") return false;
    invocation.reject("Not allowed to open this address: the shell has no open rule");
    return true;
}

std::unique_ptr<Plugin> shell() {
    return std::make_unique<Shell>();
}

}  // namespace corvane::fw::plugins

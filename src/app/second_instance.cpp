/*
 * Passes a later start's arguments to the deep link plugin, then focuses the main window; a
 * missing plugin or window skips that step.
 */
#include "src/app/second_instance.hpp"

#include "framework/plugins/deep_link/deep_link.hpp"
#include "src/app/setup.hpp"

namespace corvane {

void on_second_instance(const fw::AppHandle& app, std::vector<std::string> args, std::string) {
    if (auto* deep_link = app.plugin<fw::plugins::DeepLink>()) deep_link->handle_cli_arguments(app, args);
    if (auto* window = app.window(kMainWindow)) window->set_focus();
}

}  // namespace corvane

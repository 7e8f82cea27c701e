#include "framework/plugins/single_instance/single_instance.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace corvane::fw::plugins {

std::expected<void, std::string> SingleInstance::setup(const AppHandle& app) {
    auto folder = platform::instance_place(app.context().identifier);
    if (!folder) {
        std::fprintf(stderr, "Single instance unavailable: %s\n", folder.error().c_str());
        return {};
    }
    auto on_message = [app, on_second = on_second_](platform::InstanceMessage message) {
        app.run_on_main_thread([app, on_second, message = std::move(message)]() mutable {
            on_second(app, std::move(message.args), std::move(message.cwd));
        });
    };
    auto claimed = platform::claim_first_instance(*folder, on_message);
    if (!claimed) {
        std::fprintf(stderr, "Single instance unavailable: %s\n", claimed.error().c_str());
        return {};
    }
    if (*claimed) {
        guard_ = std::move(*claimed);
        return {};
    }
    std::error_code error;
    platform::InstanceMessage message{std::filesystem::current_path(error).string(), app.args()};
    // Whether or not the first instance could be reached, this start ends here, before anything
    // else is set up; the failure says nothing of the forwarded arguments.
    if (auto sent = platform::forward_to_first_instance(*folder, message); !sent)
        std::fprintf(stderr, "Could not hand this start to the running instance: %s\n", sent.error().c_str());
    std::fflush(nullptr);
    std::_Exit(0);
}

std::unique_ptr<Plugin> single_instance(SecondInstanceHandler on_second) {
    return std::make_unique<SingleInstance>(std::move(on_second));
}

}  // namespace corvane::fw::plugins

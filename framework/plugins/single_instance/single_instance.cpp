#include "framework/plugins/single_instance/single_instance.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace corvane::fw::plugins {
namespace {

// How long one hand-over may take before the running instance counts as frozen.
constexpr auto kHandOverWait = std::chrono::seconds(3);
// How long a start made while the running instance ends waits for it to be gone (stopping the core
// alone may take some 25 s) before it runs on its own.
constexpr auto kEndingWait = std::chrono::seconds(40);

[[noreturn]] void end_this_start() {
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

std::expected<void, std::string> SingleInstance::setup(const AppHandle& app) {
    auto place = platform::instance_place(app.context().identifier);
    if (!place) {
        std::fprintf(stderr, "Single instance unavailable: %s\n", place.error().c_str());
        return {};
    }
    auto on_message = [app, on_second = on_second_](platform::InstanceMessage message) {
        app.run_on_main_thread([app, on_second, message = std::move(message)]() mutable {
            on_second(app, std::move(message.args), std::move(message.cwd));
        });
    };
    std::error_code error;
    const platform::InstanceMessage message{std::filesystem::current_path(error).string(), app.args()};
    const auto deadline = std::chrono::steady_clock::now() + kEndingWait;
    // A start made while the running instance ends waits for it to be gone and then is the first.
    for (;;) {
        auto claimed = platform::claim_first_instance(*place, on_message);
        if (!claimed) {
            std::fprintf(stderr, "Single instance unavailable: %s\n", claimed.error().c_str());
            return {};
        }
        if (*claimed) {
            guard_ = std::move(*claimed);
            return {};
        }
        // From here this start ends before anything else is set up, unless it runs on its own.
        auto sent = platform::forward_to_first_instance(*place, message, kHandOverWait);
        if (sent) end_this_start();
        using Kind = platform::ForwardFailure::Kind;
        const auto& failure = sent.error();
        if (failure.kind == Kind::failed) {
            // The failure says nothing of the forwarded arguments.
            std::fprintf(stderr, "Could not hand this start to the running instance: %s\n",
                         failure.text.c_str());
            end_this_start();
        }
        if (failure.kind == Kind::taken || std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "Single instance unavailable: %s; this start runs on its own\n",
                         failure.text.c_str());
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void SingleInstance::on_run_event(const AppHandle&, const RunEvent& event) {
    if (guard_ && (event.kind == RunEventKind::ExitRequested || event.kind == RunEventKind::Exit))
        guard_->refuse_later_starts();
}

std::unique_ptr<Plugin> single_instance(SecondInstanceHandler on_second) {
    return std::make_unique<SingleInstance>(std::move(on_second));
}

}  // namespace corvane::fw::plugins

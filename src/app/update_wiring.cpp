#include "src/app/update_wiring.hpp"

#include <cstdio>
#include <cstdlib>

#include "framework/plugins/updater/updater.hpp"
#include "src/core_process/core_process.hpp"

namespace corvane {

updater::UpdaterContext updater_context(const fw::AppHandle& app) {
    updater::UpdaterSettings settings;
    if (const auto* plugin = app.plugin<fw::plugins::Updater>()) {
        const auto& packaged = plugin->settings();
        if (!packaged.endpoints.empty()) settings.endpoint_template = packaged.endpoints.front();
        settings.public_key = packaged.pubkey;
        settings.installer_args = packaged.installer_args;
    }
    return updater::UpdaterContext{
        .pending_update = app.state<PendingUpdate>(),
        .last_check_error = app.state<LastCheckError>(),
        .channel = app.state<UpdateChannelState>().channel,
        .current_version = app.context().version,
        .settings = std::move(settings),
        .emit = [app](std::string_view event, const Json& payload) { app.emit(std::string(event), payload); },
        .before_exit = before_exit_stop_core([app]() -> CoreProcess& { return app.state<CoreProcess>(); }),
        // The installer relaunches the application itself; ours must end now, without its exit handling,
        // so nothing of the old version (window state, core) is written or started after the installer.
        .exit =
            [](int code) {
                std::fflush(nullptr);
                std::_Exit(code);
            },
    };
}

}  // namespace corvane

/*
 * Assembles the application and runs it to its end. It registers plugins, shared state, the
 * command handler and the setup step on a builder, then parses the context on a separate thread
 * with a large stack. The context is moved into the build, and the event loop's result becomes the
 * exit status. The update channel is resolved once at the start and handed both to the managed
 * state and to setup.
 */
#include "src/app/run.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

#include "framework/plugins/deep_link/deep_link.hpp"
#include "framework/plugins/dialog/dialog.hpp"
#include "framework/plugins/opener/opener.hpp"
#include "framework/plugins/shell/shell.hpp"
#include "framework/plugins/single_instance/single_instance.hpp"
#include "framework/plugins/updater/updater.hpp"
#include "framework/plugins/window_state/window_state.hpp"
#include "platform/descriptors.hpp"
#include "platform/stack_thread.hpp"
#include "src/app/commands.hpp"
#include "src/app/localhost_plugin.hpp"
#include "src/app/packaged_config.hpp"
#include "src/app/second_instance.hpp"
#include "src/app/setup.hpp"
#include "src/app/update_channel.hpp"
#include "src/app/update_wiring.hpp"
#include "src/asset_server/asset_table.hpp"
#include "src/core_process/core_process.hpp"
#include "src/permissions/external_link.hpp"
#include "src/updater/update_state.hpp"

namespace corvane {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// Builds the context on its own thread; nothing when building it failed.
std::optional<fw::Context> build_context_thread() {
    // The thread fills this local through a reference, so the code relies on the thread having
    // finished when the call returns.
    std::optional<fw::Context> context;
    auto started = platform::run_on_thread_with_stack(kContextStack, [&context] {
        try {
            // Assigned only if build_context returns. When it throws, the handler prints the
            // reason and the optional stays empty, which the caller sees as failure.
            context = build_context();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "The application context failed while it was being created: %s\n",
                         error.what());
        }
    });
    if (!started) {
        std::fprintf(stderr, "fatal: unable to create thread with 8MiB stack: %s\n", started.error().c_str());
        // abort does not promise to flush open streams, so the message is pushed out first.
        std::fflush(stderr);
        std::abort();
    }
    return context;
}

}  // namespace

// Stops the core process when the application exits, so it does not outlive the program; other
// events are ignored.
void on_run_event(const fw::AppHandle& app, const fw::RunEvent& event) {
    if (event.kind == fw::RunEventKind::Exit) stop_core(app.state<CoreProcess>());
}

int run(std::vector<std::string> args) {
    platform::raise_open_file_limit();
    const std::string channel = resolve_update_channel();

    fw::Builder builder;
    const bool automation = std::ranges::find(args, "--automation") != args.end();
    // The arguments are copied because both the flag search and the options use them. Automation
    // is on only if an argument equals "--automation" exactly.
    builder.options({.args = args, .automation = automation, .automation_window = kMainWindow});

    builder.plugin(fw::plugins::single_instance(on_second_instance))
        .plugin(build_localhost_plugin(kAssetServerPort, embedded_assets()))
        .plugin(fw::plugins::window_state())
        .plugin(fw::plugins::updater())
        .plugin(fw::plugins::shell())
        .plugin(fw::plugins::opener({.open_links_on_click = true,
                                     .allows = permissions::external_url_allowed,
                                     .link_prefixes = {permissions::kExternalUrlPrefixes.begin(),
                                                       permissions::kExternalUrlPrefixes.end()}}))
        .plugin(fw::plugins::deep_link())
        .plugin(fw::plugins::dialog());

    // These states are registered before the build because commands and events fetch them by type:
    // on_run_event and the core commands ask for CoreProcess.
    builder.manage<UpdateChannelState>(UpdateChannelState{channel})
        .manage<PendingUpdate>()
        .manage<LastCheckError>()
        .manage<CoreProcess>();

    builder.invoke_handler(make_invoke_handler(app_command_bodies()));
    builder.setup([params = SetupParams{channel, kAssetServerPort}](const fw::AppHandle& app) {
        SetupSteps steps;
        steps.start_update_check = [](const fw::AppHandle& handle) {
            // The update check runs as a spawned task, so setup does not wait for it. The handle
            // is captured by value because the task can outlast this call.
            handle.spawn([handle] { updater::startup_update_check(updater_context(handle)); });
        };
        return setup_app(app, params, steps);
    });

    auto context = build_context_thread();
    // The reason was already printed by the context thread, so only a status is returned. It
    // differs from the 1 of a failed build, which lets a caller tell the two apart.
    if (!context) return 101;

    auto app = builder.build(std::move(*context));
    if (!app) {
        std::fprintf(stderr, "error while building the application: %s\n", app.error().c_str());
        return 1;
    }
    return app->run(on_run_event);
}

}  // namespace corvane

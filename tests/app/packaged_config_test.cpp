/*
 * Builds an app from the packaged configuration text with six plugins registered, then reads the
 * resolved capability back through the app's handle, so a grant added or lost in the text or in a
 * plugin's declared sets shows up here.
 */
#include "src/app/packaged_config.hpp"

#include <gtest/gtest.h>

#include "framework/plugins/deep_link/deep_link.hpp"
#include "framework/plugins/dialog/dialog.hpp"
#include "framework/plugins/opener/opener.hpp"
#include "framework/plugins/shell/shell.hpp"
#include "framework/plugins/updater/updater.hpp"
#include "framework/plugins/window_state/window_state.hpp"

namespace corvane {
namespace {

// The packaged capability resolves against the sets the plugins declare; the pages get the opener,
// the file picker and the current deep link, and nothing of the updater or the window state.
TEST(PackagedConfig, TheCapabilityGrantsThePagesOnlyWhatThePluginsDeclareForThem) {
    auto context = parse_packaged_config(packaged_config_text());
    ASSERT_TRUE(context) << context.error();
    fw::Builder builder;
    builder.plugin(fw::plugins::window_state())
        .plugin(fw::plugins::updater())
        .plugin(fw::plugins::shell())
        .plugin(fw::plugins::opener({}))
        .plugin(fw::plugins::deep_link())
        .plugin(fw::plugins::dialog());
    // The context is moved into the app, so from here on the capability is read from the app and
    // not from the local.
    auto app = builder.build(std::move(*context));
    ASSERT_TRUE(app) << app.error();
    const auto& capability = app->handle().context().capability;
    EXPECT_EQ(capability.windows, std::vector<std::string>{"main"});
    EXPECT_EQ(capability.remote_origins, std::vector<std::string>{"http://localhost:5173"});
    for (const std::string command :
         {"plugin:app|version", "plugin:event|listen", "plugin:opener|open_url", "plugin:dialog|open",
          "plugin:deep-link|get_current", "plugin:shell|open"})
        EXPECT_TRUE(capability.allows(command)) << command;
    // Walking the resolved list by prefix also catches an updater or window-state command that
    // this test does not name.
    for (const auto& command : capability.commands) {
        EXPECT_FALSE(command.starts_with("plugin:updater|")) << command;
        EXPECT_FALSE(command.starts_with("plugin:window-state|")) << command;
    }
    // The dialog grant is partial: open is allowed above, while these two stay refused.
    EXPECT_FALSE(capability.allows("plugin:dialog|message"));
    EXPECT_FALSE(capability.allows("plugin:dialog|confirm"));
}

}  // namespace
}  // namespace corvane

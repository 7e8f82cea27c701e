#pragma once

#include "framework/core/app.hpp"
#include "src/updater/updater.hpp"

namespace corvane {

// The updater's view of the application: the update states, the channel, the packaged settings,
// events to the page, the core's stop before an installer runs and the restart after it.
updater::UpdaterContext updater_context(const fw::AppHandle& app);

}  // namespace corvane

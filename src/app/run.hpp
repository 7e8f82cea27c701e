#pragma once

#include <string>
#include <vector>

#include "framework/core/app.hpp"

namespace corvane {

inline constexpr std::uint16_t kAssetServerPort = 5173;

// Puts the application together and runs its event loop; answers the process's exit code.
// args are the start's arguments, program path first; "--automation" lets a WebDriver session
// drive the main window.
int run(std::vector<std::string> args);

// At the loop's exit the core is stopped before the framework cleans up.
void on_run_event(const fw::AppHandle& app, const fw::RunEvent& event);

}  // namespace corvane

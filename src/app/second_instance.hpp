#pragma once

#include <string>
#include <vector>

#include "framework/core/app.hpp"

namespace corvane {

// A later start of the program handed its arguments (program path first) to this one: a deep
// link among them goes to the page, and the main window takes the focus. The directory is unused.
void on_second_instance(const fw::AppHandle& app, std::vector<std::string> args, std::string cwd);

}  // namespace corvane

#pragma once

#include <string>
#include <vector>

namespace corvane::platform {

// Starts the running executable anew with args (the program first), inheriting nothing of this
// process: on Linux the image is replaced in place, on Windows a new process starts and this one
// ends with 0. Returns only when that failed, with the system's reason.
std::string restart_current_process(const std::vector<std::string>& args);

}  // namespace corvane::platform

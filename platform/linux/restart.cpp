#include "platform/restart.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/descriptors.hpp"

namespace corvane::platform {

std::string restart_current_process(const std::vector<std::string>& args) {
    std::fflush(nullptr);
    // Nothing of this process (the asset server's socket, pipes) may outlive it in the new image.
    keep_open_descriptors_from_children();
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    return std::strerror(errno);
}

}  // namespace corvane::platform

/*
 * Changes descriptor settings for the whole process; a failed system call is not reported to the
 * caller.
 */
#include "platform/descriptors.hpp"

#include <sys/resource.h>
#include <unistd.h>

namespace corvane::platform {

void keep_open_descriptors_from_children() {
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

void raise_open_file_limit() {
    rlimit limit{};
    // Equal limits leave nothing to raise.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace corvane::platform

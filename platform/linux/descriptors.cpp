#include "platform/descriptors.hpp"

#include <unistd.h>

namespace corvane::platform {

void keep_open_descriptors_from_children() {
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

}  // namespace corvane::platform

#include "platform/descriptors.hpp"

namespace corvane::platform {

// Nothing to do here: every program this side starts is given an explicit list of the handles it
// may inherit (or none at all), so handles left inheritable elsewhere never reach it.
void keep_open_descriptors_from_children() {}

// Windows sockets and handles have no per-process limit of the kind.
void raise_open_file_limit() {}

}  // namespace corvane::platform

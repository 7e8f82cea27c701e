#pragma once

namespace corvane::platform {

// Marks every descriptor open now (beyond the standard streams) close-on-exec, so no program
// this process starts later inherits it.
void keep_open_descriptors_from_children();

}  // namespace corvane::platform

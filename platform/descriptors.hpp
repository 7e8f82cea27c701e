#pragma once

namespace corvane::platform {

// Marks every descriptor open now (beyond the standard streams) close-on-exec, so no program
// this process starts later inherits it.
void keep_open_descriptors_from_children();

// Raises this process's soft limit of open files to its hard limit, so a flood of connections
// from the network cannot use up the few a common default (1024) allows. Nothing where there is no
// such limit.
void raise_open_file_limit();

}  // namespace corvane::platform

#pragma once

namespace corvane::fw {

enum class RunEventKind {
    Ready,          // the loop runs; the setup step has just run
    ExitRequested,  // the last window closed or an exit was asked for
    Exit,           // the loop has ended; the framework cleans up after this
};

struct RunEvent {
    RunEventKind kind;
    int exit_code = 0;
};

}  // namespace corvane::fw

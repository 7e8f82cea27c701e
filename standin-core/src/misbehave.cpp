/*
 * Produces awkward output and deliberate crashes on request. The startup crash prints and exits
 * directly; the later one waits for a readiness state and then for a timer, so it must be armed
 * before the walk starts.
 */
#include "misbehave.hpp"

#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>

namespace standin {

void print_invalid_utf8_line() {
    // C3 opens a two-byte sequence that 28 cannot continue, and FF and FE never occur in UTF-8.
    // The blank before `end` keeps its `e` out of the hex escape.
    std::fputs("INFO bytes that are not UTF-8: \xC3\x28 \xFF\xFE end\n", stdout);
    std::fflush(stdout);
}

void crash_on_start(int code, int lines, bool invalid_utf8) {
    for (int k = 1; k <= lines; ++k) {
        std::string line;
        if (k == 1)
            line = "\x1b[0m";
        else if (k == 2)
            line = "<b>boom</b> & co";
        else if (k == lines)
            line = fmt::format("\x1b[31mFATAL\x1b[0m crash on start (exit code {})", code);
        else
            line = fmt::format("\x1b[33mWARN\x1b[0m crash line {}  ", k);
        // With three lines, two go to stdout and the FATAL one to stderr. With two, the markup
        // line is the last and goes to stderr.
        std::FILE* out = k == lines ? stderr : stdout;
        std::fputs((line + "\r\n").c_str(), out);
        std::fflush(out);
        if (k == 2 && invalid_utf8) print_invalid_utf8_line();
    }
    std::_Exit(code);
}

void arm_crash_at(Ctx& ctx, const std::vector<Phase>& phases) {
    if (ctx.options.crash_at_state.empty()) return;
    int wait_ms = 500;
    for (const auto& p : phases)
        if (p.state == ctx.options.crash_at_state && p.ms)
            wait_ms = *p.ms * 3 / 4;  // before the walk moves on
    // Shared, so copies of the callback see the same flag and the timer is set once.
    auto armed = std::make_shared<bool>(false);
    ctx.readiness.on_change([&ctx, armed, wait_ms](const CoreReadiness& r) {
        if (*armed || r.state != ctx.options.crash_at_state) return;
        *armed = true;
        ctx.after(wait_ms, [&ctx] {
            std::fprintf(stderr, "fatal: crash requested in state %s\n", ctx.options.crash_at_state.c_str());
            std::fflush(stderr);
            std::fflush(stdout);
            std::_Exit(ctx.options.crash_at_code);
        });
    });
}

}  // namespace standin

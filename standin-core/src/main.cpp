/*
 * Starts the core from its command line and runs it on one io_context until it exits. Options are
 * parsed first, and the modes that end early branch off before the store is loaded. Then the
 * context is filled, the callbacks are hooked up and the server starts listening, at once or after
 * a delay. The readiness walk begins only when the port is open, so its listeners must be
 * registered before that.
 */
#include <fmt/core.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core.hpp"
#include "log.hpp"
#include "misbehave.hpp"
#include "routes.hpp"
#include "server.hpp"
#include "shutdown.hpp"

using namespace standin;

namespace {

// Returns the phases to walk, or ends the process with code 2 and the usage text when an option is
// bad. A never_ready state hands the parsed phases to stop_at; an empty one leaves them as they
// are.
std::vector<Phase> timeline_of(const Options& options) {
    auto phases = parse_timeline(options.timeline);
    if (!phases) {
        std::fprintf(stderr, "error: --timeline: %s\n%s", phases.error().c_str(), usage().c_str());
        std::exit(2);
    }
    if (!options.never_ready.empty()) {
        if (!is_core_state(options.never_ready)) {
            std::fprintf(stderr, "error: --never-ready: unknown state '%s'\n%s", options.never_ready.c_str(),
                         usage().c_str());
            std::exit(2);
        }
        return stop_at(*phases, options.never_ready);
    }
    return *phases;
}

// Type `missing` with name `A` gets the message `missing A`.
void seed_startup_errors(Ctx& ctx) {
    for (const auto& [type, name] : ctx.options.startup_errors)
        ctx.store["startup_errors"].push_back(
            {{"error_type", type}, {"secret_name", name}, {"message", type + " " + name}});
}

// The port option must hold a value by now. The port that start_server returns is the one stored
// and printed, not the requested one.
void listen_and_walk(Ctx& ctx, const std::vector<Phase>& phases) {
    const std::string host = ctx.options.listen_host();
    auto port = start_server(ctx, host, *ctx.options.port);
    if (!port) {
        std::fprintf(stderr, "error: cannot listen on %s:%d: %s\n", host.c_str(), *ctx.options.port,
                     port.error().c_str());
        std::fflush(stderr);
        // _Exit does not flush the streams, hence the fflush before it.
        std::_Exit(3);
    }
    // Set before the walk starts, because the ready line printed by the readiness callback uses
    // it.
    ctx.port = *port;
    std::printf("STANDIN_CORE_PORT=%d\n", *port);
    std::fflush(stdout);
    log_info(fmt::format("listening on {}:{}", host, *port));
    ctx.readiness.start(phases);
}

}  // namespace

// setvbuf has to come before any output on the stream, so it stands ahead of the option parsing
// and its messages.
int main(int argc, char** argv) {
    // Line by line through the native side's pipe, so the last lines survive a crash (the Windows
    // runtime buffers a line-buffered stream fully, so there it is not buffered at all).
#ifdef _WIN32
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A reader that went away must not kill us mid-answer; writes then just fail.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = parse_options(args, process_env);
    if (!parsed) {
        std::fprintf(stderr, "error: %s\n%s", parsed.error().c_str(), usage().c_str());
        return 2;
    }
    Options options = *parsed;
    set_log_color(options.color);

    if (options.list_routes) {
        Router router;
        register_routes(router);
        std::printf("%s\n", route_list(router).dump(2).c_str());
        return 0;
    }
    // crash_on_start does not return, so the line below it runs only without a crash and the
    // invalid line is not printed twice.
    if (options.crash_on_start)
        crash_on_start(*options.crash_on_start, options.crash_lines, options.invalid_utf8);
    if (options.invalid_utf8) print_invalid_utf8_line();

    std::vector<Phase> phases = timeline_of(options);
    auto store = Store::load(options.fixture);
    if (!store) {
        std::fprintf(stderr, "error: %s\n", store.error().c_str());
        return 2;
    }

    boost::asio::io_context io;
    Ctx ctx(io, options, std::move(*store));
    register_routes(ctx.router);
    seed_startup_errors(ctx);
    // Comes after the seeding, so the startup errors are already in the store.
    ctx.store.rebase();
    // The sockets are closed first and the exit waits 50 ms, which leaves the loop time to work on
    // the closes.
    ctx.exit_process = [&ctx](int code) {
        ctx.ws.close_all(1001);
        ctx.audio.close_all(1001);
        ctx.after(50, [code] {
            log_info(fmt::format("exit {}", code));
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(code);
        });
    };
    ctx.readiness.on_change([&ctx](const CoreReadiness& r) {
        // Static, so it outlives each call. Changes that keep the state are still pushed to
        // clients but not logged again.
        static std::string last_state;
        if (r.state != last_state) log_info("state: " + r.state);
        if (r.state == "ready" && last_state != "ready")
            std::printf("Core ready on %s:%d\n", ctx.options.listen_host().c_str(), ctx.port);
        last_state = r.state;
        ctx.push(core_state_message(r));
    });
    arm_crash_at(ctx, phases);

    boost::asio::signal_set signals(io, SIGTERM, SIGINT);
    signals.async_wait([&ctx](const boost::system::error_code& ec, int) {
        // An error here means the wait was cancelled, not that a signal came.
        if (!ec) begin_shutdown(ctx, 200);
    });

    boost::asio::steady_timer delay(io);
    if (options.listen_delay_ms > 0) {
        log_info(fmt::format("listening in {}ms", options.listen_delay_ms));
        delay.expires_after(std::chrono::milliseconds(options.listen_delay_ms));
        // Capturing by reference works because ctx and phases live in main, which also runs the
        // loop.
        delay.async_wait([&](const boost::system::error_code& ec) {
            if (!ec) listen_and_walk(ctx, phases);
        });
    } else {
        listen_and_walk(ctx, phases);
    }
    // An exception from a handler leaves run(), which may be called again without a restart. A
    // normal return means no work is left.
    for (;;) {
        try {
            io.run();
            return 0;
        } catch (const std::exception& e) {
            // A timer step that met a record of an unexpected shape; the core carries on.
            log_error(std::string("unexpected error: ") + e.what());
        }
    }
}
